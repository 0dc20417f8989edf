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
using testing::OpenWindow;
using testing::Ticks;

namespace {

// The newest recorded point lies within the chart's window.
// (Right after Record the page starts one past the newest point: nothing of it is on the page.)
bool NewestInView(TMainFrm& w) {
    const int newest = w.Core().NumPointsInBuf() - 1 - w.scDisplay->XOffset();
    return newest < 0 || (w.scDisplay->XMin() <= newest && newest <= w.scDisplay->XMax());
}

bool FullView(TMainFrm& w) {
    const tavrel::scope::TChannelSettings mv = tavrel::MillivoltChannel(QString());
    return w.scDisplay->XMin() == 0 && w.scDisplay->XMax() == w.scDisplay->MaxPoints() - 1 &&
           w.scDisplay->GetYMin(0) == mv.YMin && w.scDisplay->GetYMax(0) == mv.YMax;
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
    w->bRecord->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->bRecord, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(w->Recording());
    // The focus went on to Stop; the same key stops.
    QCOMPARE(QApplication::focusWidget(), w->bStop);
    QTest::keyClick(w->bStop, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!w->Recording());
    // A button on the Responses page too.
    w->DisplayPage->setCurrentIndex(2);
    auto* copy = w->ResponsesPage->findChild<QPushButton*>("bCopy");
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
    TScopeDisplay& c = *w->scDisplay;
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
    w->Core().SetNoiseEnabled(false);
    // A short recording, then one zoom: the window shows the middle of the page.
    w->bRecordClick();
    Ticks(*w, 50);
    w->bStopClick();
    w->scDisplay->XZoom(-50.0f);
    QVERIFY(w->scDisplay->XMin() > 50);
    // Recording again: every tick's newest point is on the chart, across page turns too.
    w->bRecordClick();
    for (int i = 0; i < 2500; ++i) {
        w->TimerTimer();
        QVERIFY2(NewestInView(*w), qPrintable(QString("tick %1: %2 not in %3..%4")
                                                  .arg(i)
                                                  .arg(w->Core().NumPointsInBuf() - 1 -
                                                       w->scDisplay->XOffset())
                                                  .arg(w->scDisplay->XMin())
                                                  .arg(w->scDisplay->XMax())));
    }
    QCOMPARE(w->scDisplay->XMax() - w->scDisplay->XMin(), 499); // still zoomed
}

void ChartKeysTest::newExperimentAndFullViewUndoTheZoom() {
    auto w = OpenWindow();
    TScopeDisplay& c = *w->scDisplay;
    w->bRecordClick();
    Ticks(*w, 20);
    w->bStopClick();
    c.XZoom(-50.0f);
    c.YZoom(0, -50.0f);
    QVERIFY(!FullView(*w));
    // The button is on the chart page, beside Stop.
    QVERIFY(w->bFullView->isVisible());
    QCOMPARE(w->bFullView->y(), w->bStop->y());
    QVERIFY(w->bFullView->x() > w->bStop->geometry().right());
    w->bFullView->click();
    QVERIFY(FullView(*w));

    c.XZoom(-50.0f);
    c.YZoom(0, -50.0f);
    w.prompts->saveChoices = {testing::SaveChoice::Discard};
    w->bNewExperimentClick();
    QVERIFY(FullView(*w));
}

QTEST_MAIN(ChartKeysTest)
#include "ChartKeysTest.moc"
