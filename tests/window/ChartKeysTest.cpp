// The chart and its buttons from the keyboard and while zoomed: Enter and Space press a focused
// button, the chart's own keys zoom and move the cursor, a zoomed chart keeps showing a live
// recording, and a new experiment or Full View undoes the zoom.
#include "WindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"

using tavrel::TMainFrm;
using testing::Click;
using testing::OpenWindow;
using testing::Ticks;
using testing::TWindowWidgets;
using testing::Widget;

namespace {

// The newest recorded point lies within the chart's window.
// (Right after Record the page starts one past the newest point: nothing of it is on the page.)
bool NewestInView(TMainFrm& w) {
    const TWindowWidgets ui(w);
    const int newest = w.Core().NumPointsInBuf() - 1 - ui.scDisplay->XOffset();
    return newest < 0 || (ui.scDisplay->XMin() <= newest && newest <= ui.scDisplay->XMax());
}

bool FullView(TMainFrm& w) {
    const TWindowWidgets ui(w);
    const tavrel::scope::TChannelSettings mv = tavrel::MillivoltChannel(QString());
    return ui.scDisplay->XMin() == 0 && ui.scDisplay->XMax() == ui.scDisplay->MaxPoints() - 1 &&
           ui.scDisplay->GetYMin(0) == mv.YMin && ui.scDisplay->GetYMax(0) == mv.YMax;
}

} // namespace

class ChartKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void enterAndSpacePressAFocusedButton_data();
    void enterAndSpacePressAFocusedButton();
    void chartKeys_data();
    void chartKeys();
    void zoomedChartShowsTheLiveRecording();
    void newExperimentAndFullViewUndoTheZoom();
};

void ChartKeysTest::enterAndSpacePressAFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void ChartKeysTest::enterAndSpacePressAFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    ui.bRecord->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.bRecord, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(w->Recording());
    // The focus went on to Stop; the same key stops.
    QCOMPARE(QApplication::focusWidget(), ui.bStop);
    QTest::keyClick(ui.bStop, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!w->Recording());
    // A button on the Responses page too.
    ui.DisplayPage->setCurrentIndex(2);
    auto* copy = ui.ResponsesPage->findChild<QPushButton*>("bCopy");
    QVERIFY(copy);
    int clicks = 0;
    QObject::connect(copy, &QPushButton::clicked, [&clicks] { ++clicks; });
    copy->setFocus(Qt::TabFocusReason);
    QTest::keyClick(copy, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks, 1);
}

void ChartKeysTest::chartKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("width");  // of the sample window afterwards, XMax - XMin; -1: wider
    QTest::addColumn<int>("cursor"); // the readout cursor's move
    // The chart starts at 0..999 with the cursor at 500; one + halves the window first.
    QTest::newRow("+ zooms in") << int(Qt::Key_Plus) << 0 << 249 << 0;
    QTest::newRow("= (+ unshifted) zooms in") << int(Qt::Key_Equal) << 0 << 249 << 0;
    QTest::newRow("- zooms out") << int(Qt::Key_Minus) << 0 << -1 << 0;
    QTest::newRow("0: the full view") << int(Qt::Key_0) << 0 << 999 << 0;
    QTest::newRow("Right: the cursor on") << int(Qt::Key_Right) << 0 << 499 << 4;
    QTest::newRow("Left: the cursor back") << int(Qt::Key_Left) << 0 << 499 << -4;
    QTest::newRow("Shift+Right: ten times as far")
        << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 499 << 40;
}

void ChartKeysTest::chartKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, width);
    QFETCH(int, cursor);
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    TScopeDisplay& c = *ui.scDisplay;
    QCOMPARE(c.focusPolicy(), Qt::StrongFocus);
    c.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&c, Qt::Key_Plus); // 500 points shown
    QCOMPARE(c.XMax() - c.XMin(), 499);
    const int before = c.GetVertCursor(0);
    QTest::keyClick(&c, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (width < 0)
        QVERIFY(c.XMax() - c.XMin() > 499);
    else
        QCOMPARE(c.XMax() - c.XMin(), width);
    QCOMPARE(c.GetVertCursor(0) - before, cursor);
}

void ChartKeysTest::zoomedChartShowsTheLiveRecording() {
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->Core().SetNoiseEnabled(false);
    // A short recording, then one zoom: the window shows the middle of the page.
    Click(ui.bRecord);
    Ticks(*w, 50);
    Click(ui.bStop);
    ui.scDisplay->XZoom(-50.0f);
    QVERIFY(ui.scDisplay->XMin() > 50);
    // Recording again: every tick's newest point is on the chart, across page turns too.
    Click(ui.bRecord);
    for (int i = 0; i < 2500; ++i) {
        w->TimerTimer();
        QVERIFY2(NewestInView(*w),
                 qPrintable(QString("tick %1: %2 not in %3..%4")
                                .arg(i)
                                .arg(w->Core().NumPointsInBuf() - 1 - ui.scDisplay->XOffset())
                                .arg(ui.scDisplay->XMin())
                                .arg(ui.scDisplay->XMax())));
    }
    QCOMPARE(ui.scDisplay->XMax() - ui.scDisplay->XMin(), 499); // still zoomed
}

void ChartKeysTest::newExperimentAndFullViewUndoTheZoom() {
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    auto* const bFullView = Widget<QPushButton>(*w, "bFullView");
    TScopeDisplay& c = *ui.scDisplay;
    Click(ui.bRecord);
    Ticks(*w, 20);
    Click(ui.bStop);
    c.XZoom(-50.0f);
    c.YZoom(0, -50.0f);
    QVERIFY(!FullView(*w));
    // The button is on the chart page, beside Stop.
    QVERIFY(bFullView->isVisible());
    QCOMPARE(bFullView->y(), ui.bStop->y());
    QVERIFY(bFullView->x() > ui.bStop->geometry().right());
    bFullView->click();
    QVERIFY(FullView(*w));

    c.XZoom(-50.0f);
    c.YZoom(0, -50.0f);
    w.prompts->saveChoices = {testing::SaveChoice::Discard};
    Click(ui.bNewExperiment);
    QVERIFY(FullView(*w));
}

QTEST_MAIN(ChartKeysTest)
#include "ChartKeysTest.moc"
