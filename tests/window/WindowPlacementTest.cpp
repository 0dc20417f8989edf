// Where the windows open: the clamp into a screen's available area and the help window beside
// the experiment window, as tables of rectangles, and the real window on a small screen that
// does not start at the origin (the offscreen platform is given such a screen, with frames).
#include "WindowFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HelpWindow.h"
#include "WindowPlacement.h"

using tavrel::ClampIntoScreen;
using tavrel::PlaceBeside;
using testing::Trigger;
using testing::Widget;

namespace {

// The test screen: 800 x 500 logical pixels, its top-left corner at (300, 200).
const QRect kScreen(300, 200, 800, 500);

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    // Closing the last window of one test must not make the application quit while later tests
    // still open windows.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void clampIntoScreen_data();
    void clampIntoScreen();
    void placeBeside_data();
    void placeBeside();
    void windowOpensOnSmallOffsetScreen();
    void helpOpensBesideNotOverControls();
};

void WindowPlacementTest::clampIntoScreen_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect desk(0, 0, 1920, 1040);
    // Each row gives the wanted frame, the screen's available area and the rectangle
    // ClampIntoScreen must return; a window that already fits is returned unchanged.
    QTest::newRow("inside stays") << QRect(100, 100, 895, 630) << desk << QRect(100, 100, 895, 630);
    // Display scale 2 on a 1920 x 1080 screen: centred, the window started at (-87, -74).
    QTest::newRow("scale 2, larger than the screen")
        << QRect(-87, -74, 895, 630) << QRect(0, 0, 960, 510) << QRect(0, 0, 895, 510);
    // Only the position moves: x −50 and y −20 are raised to the area's corner at (0, 0), and the
    // size is kept.
    QTest::newRow("off the left and top")
        << QRect(-50, -20, 400, 300) << desk << QRect(0, 0, 400, 300);
    // The frame is pulled back to the far edges: 1920 − 400 = 1520 and 1040 − 300 = 740.
    QTest::newRow("off the right and bottom")
        << QRect(1800, 1000, 400, 300) << desk << QRect(1520, 740, 400, 300);
    // The clamp works in the screen's own coordinates, so (0, 0) is moved to that screen's corner
    // at (1920, 24), not to the origin.
    QTest::newRow("offset screen")
        << QRect(0, 0, 400, 300) << QRect(1920, 24, 1280, 1000) << QRect(1920, 24, 400, 300);
    // A frame larger than the area both ways shrinks to exactly the area, here one that lies left
    // of the origin.
    QTest::newRow("wider and taller than the screen")
        << QRect(10, 10, 3000, 2000) << QRect(-1280, 0, 1280, 1024) << QRect(-1280, 0, 1280, 1024);
    // An empty available rectangle leaves the wanted frame as it is, even partly off-screen.
    QTest::newRow("no screen known")
        << QRect(-87, -74, 895, 630) << QRect() << QRect(-87, -74, 895, 630);
}

void WindowPlacementTest::clampIntoScreen() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(ClampIntoScreen(wanted, available), expected);
}

void WindowPlacementTest::placeBeside_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QRect>("newest"); // the chart's newest part, kept clear when it can be
    const QRect desk(0, 0, 1920, 1040);
    const QRect none;
    // The owner's right edge is 100 + 895 = 995, and 995 + 728 = 1723 still fits in 1920, so the
    // help keeps its full size at x 995.
    QTest::newRow("room on the right")
        << QRect(100, 50, 895, 630) << QSize(728, 676) << desk << none << QRect(995, 50, 728, 676) << QRect();
    // On the right, 1795 + 728 would pass 1920, so the help goes to the owner's left: 900 − 728 =
    // 172.
    QTest::newRow("room on the left only")
        << QRect(900, 50, 895, 630) << QSize(728, 676) << desk << none << QRect(172, 50, 728, 676) << QRect();
    // Neither side fits (512 − 728 < 0), so the help is pushed against the right edge at 1920 −
    // 728 = 1192, which stays clear of the controls ending at 753.
    QTest::newRow("no room: against the right edge, over the chart")
        << QRect(512, 205, 895, 630) << QSize(728, 676) << desk << QRect(520, 205, 233, 620)
        << QRect(1192, 205, 728, 676) << QRect();
    // The owner's top of 600 would carry the 676-high help past 1040, so y becomes 1040 − 676 =
    // 364.
    QTest::newRow("kept inside at the bottom")
        << QRect(0, 600, 895, 430) << QSize(728, 676) << desk << none << QRect(895, 364, 728, 676) << QRect();
    // The controls end at 308 + 233 = 541, so the help starts there and is narrowed to the
    // screen's remaining 1100 − 541 = 559.
    QTest::newRow("small screen: narrowed to leave the controls clear")
        << QRect(300, 200, 800, 500) << QSize(728, 676) << kScreen << QRect(308, 200, 233, 490)
        << QRect(541, 200, 559, 500) << QRect();
    // The controls end at 908, which leaves only 192 pixels, so the help takes a width of 320 at
    // the right edge, 1100 − 320 = 780, and covers part of the controls.
    QTest::newRow("too small to leave them clear: the narrowest help")
        << QRect(300, 200, 800, 500) << QSize(728, 676) << kScreen << QRect(308, 200, 600, 490)
        << QRect(780, 200, 320, 500) << QRect();
    // The help starts at the controls' right edge, 241, and ends at 969, before the newest part
    // begins at 1100.
    QTest::newRow("full screen: over the chart's older part, clear of its newest")
        << QRect(0, 0, 1920, 1040) << QSize(728, 676) << desk << QRect(8, 40, 233, 990)
        << QRect(241, 0, 728, 676) << QRect(1100, 40, 800, 900);
    // Only 400 − 241 = 159 pixels lie between the controls and the newest part, so the help takes
    // a width of 320 at 241 and covers some of the newest part.
    QTest::newRow("full screen, a narrow chart: clear of the controls at least")
        << QRect(0, 0, 1920, 1040) << QSize(728, 676) << desk << QRect(8, 40, 233, 990)
        << QRect(241, 0, 320, 676) << QRect(400, 40, 800, 900);
    // With room beside the owner, the newest rectangle does not change the placement.
    QTest::newRow("newest part given, room on the right: beside as ever")
        << QRect(100, 50, 895, 630) << QSize(728, 676) << desk << QRect()
        << QRect(995, 50, 728, 676) << QRect(600, 50, 300, 600);
}

void WindowPlacementTest::placeBeside() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QRect, keepClear);
    QFETCH(QRect, expected);
    QFETCH(QRect, newest);
    QCOMPARE(PlaceBeside(owner, size, available, keepClear, newest), expected);
}

void WindowPlacementTest::windowOpensOnSmallOffsetScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The test screen exists only under the offscreen platform that main configures, so on any
    // other screen the test skips instead of failing.
    if (screen->availableGeometry() != kScreen)
        QSKIP("the offscreen platform was not given the test screen");
    auto w = testing::OpenWindow();
    auto* const ControlsScroll = Widget<QScrollArea>(*w, "ControlsScroll");
    auto* const bRemoveDrugs = Widget<QPushButton>(*w, "bRemoveDrugs");
    // The whole window, title bar and menu included, is on the screen.
    QVERIFY2(kScreen.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())));
    QVERIFY(w->frameGeometry().top() >= kScreen.top());
    // Lower than the left column: it scrolls, and every control can be reached.
    QVERIFY(ControlsScroll->height() < Widget<QGroupBox>(*w, "ControlsGrp")->height());
    ControlsScroll->ensureWidgetVisible(bRemoveDrugs);
    // The button's whole size is visible only if scrolling brought it fully inside the viewport.
    QVERIFY(bRemoveDrugs->visibleRegion().boundingRect().size() == bRemoveDrugs->size());
}

void WindowPlacementTest::helpOpensBesideNotOverControls() {
    auto w = testing::OpenWindow();
    auto* const ControlsScroll = Widget<QScrollArea>(*w, "ControlsScroll");
    // Trigger stops the run if the menu item is disabled, so a help item that cannot be chosen
    // fails loudly.
    Trigger(Widget<QAction>(*w, "mnContents"));
    auto* help = w->findChild<tavrel::HelpWindow*>();
    QVERIFY(help && help->isVisible());
    // The help's frame geometry is checked only after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(help->frameGeometry()));
    // The left column of controls stays uncovered.
    const QRect controls(ControlsScroll->mapToGlobal(QPoint(0, 0)), ControlsScroll->size());
    QVERIFY(!help->frameGeometry().intersects(controls));
}

// The offscreen platform is handed a small screen away from the origin, with window frames,
// before the application starts.
int main(int argc, char** argv) {
    const std::string config =
        std::string(TAVREL_BINARY_DIR) + "/tests/window/placement-screen.json";
    // If the file cannot be opened, nothing is written, and the same platform argument is passed
    // anyway.
    if (FILE* f = std::fopen(config.c_str(), "w")) {
        // Frame margins give windows a frame beyond their client area, and the screen matches
        // kScreen with a device pixel ratio of 1, so logical and device pixels agree.
        std::fprintf(f, "{ \"windowFrameMargins\": true, \"screens\": [ { \"name\": \"small\","
                        " \"x\": 300, \"y\": 200, \"width\": 800, \"height\": 500,"
                        " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n");
        std::fclose(f);
    }
    const std::string platform = "offscreen:configfile=" + config;
    // The arguments are copied so that the platform option can be added without changing argv.
    std::vector<char*> args(argv, argv + argc);
    args.push_back(const_cast<char*>("-platform"));
    args.push_back(const_cast<char*>(platform.c_str()));
    // n counts the real arguments and leaves out the null terminator that follows them; n, args
    // and platform all outlive the application.
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(n, args.data());
    WindowPlacementTest test;
    // Qt Test reads only the arguments it was started with.
    return QTest::qExec(&test, argc, argv);
}

#include "WindowPlacementTest.moc"
