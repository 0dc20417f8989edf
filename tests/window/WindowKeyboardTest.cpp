// The window from the keyboard and the wheel: where the focus goes after each button, browsing
// a stopped recording, the standard shortcuts, marker texts as typed, and what assistive
// technology is told about every control.
#include "WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <functional>

#include "ExperimentCore.h"
#include "HelpWindow.h"
#include "ScopeDisplay.h"
#include "ValidatedEdit.h"

using tavrel::TMainFrm;
using testing::Click;
using testing::OpenWindow;
using testing::Ticks;
using testing::TWindowWidgets;
using testing::Widget;

namespace {

void Press(QPushButton* b, bool byMouse) {
    if (byMouse) {
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
    }
}

QString FocusName(const TMainFrm& w) {
    return w.focusWidget() ? w.focusWidget()->objectName() : QStringLiteral("<none>");
}

void Wheel(QWidget* target, int notches) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

} // namespace

class WindowKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void focusAfterButtons_data();
    void focusAfterButtons();
    void browsingKeys_data();
    void browsingKeys();
    void wheelAndTroughBrowse();
    void shortcuts_data();
    void shortcuts();
    void markerAsTyped();
    void practicalFromKeyboard();
    void accessibleWalk();
};

void WindowKeyboardTest::focusAfterButtons_data() {
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("keyboard") << false;
    QTest::newRow("mouse") << true;
}

// A disabled button's focus used to fall to the next control in the chain, often an edit box
// with its text selected, so the next keystroke replaced a value.
void WindowKeyboardTest::focusAfterButtons() {
    QFETCH(bool, byMouse);
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.frm.get()));

    Press(ui.bRecord, byMouse);
    QVERIFY(w->Recording());
    QCOMPARE(FocusName(*w), QStringLiteral("bStop"));
    Ticks(*w, 2);

    Press(ui.bStimulusOn, byMouse);
    QCOMPARE(FocusName(*w), QStringLiteral("bStimulusOff"));
    // The single pulse (1.5 ms, 0.12 ms a tick) ends: ready for the next one.
    Ticks(*w, 20);
    QVERIFY(ui.bStimulusOn->isEnabled());
    QCOMPARE(FocusName(*w), QStringLiteral("bStimulusOn"));

    // Repeated pulses, stopped with the stimulator's Stop.
    Widget<QRadioButton>(*w, "rbRepeatedStimulus")->click();
    Press(ui.bStimulusOn, byMouse);
    Ticks(*w, 3);
    QCOMPARE(FocusName(*w), QStringLiteral("bStimulusOff"));
    Press(ui.bStimulusOff, byMouse);
    QCOMPARE(FocusName(*w), QStringLiteral("bStimulusOn"));

    Press(ui.bStop, byMouse);
    QVERIFY(!w->Recording());
    QCOMPARE(FocusName(*w), QStringLiteral("bRecord"));

    // The stimulator's button loses its enabling when the recorder stops under it.
    Press(ui.bRecord, byMouse);
    ui.bStimulusOn->setFocus();
    Click(ui.bStop);
    QCOMPARE(FocusName(*w), QStringLiteral("bRecord"));
}

void WindowKeyboardTest::browsingKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    // A 5000-sample recording, 1000 points a window.
    QTest::newRow("PageDown a page") << int(Qt::Key_PageDown) << 0 << 1000;
    QTest::newRow("PageUp a page") << int(Qt::Key_PageUp) << 2500 << 1500;
    QTest::newRow("PageUp stops at the start") << int(Qt::Key_PageUp) << 300 << 0;
    QTest::newRow("Right a tenth") << int(Qt::Key_Right) << 0 << 100;
    QTest::newRow("Left a tenth") << int(Qt::Key_Left) << 500 << 400;
    QTest::newRow("Home to the start") << int(Qt::Key_Home) << 2500 << 0;
    QTest::newRow("End to the last window") << int(Qt::Key_End) << 0 << 4000;
}

void WindowKeyboardTest::browsingKeys() {
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, expected);
    QTemporaryDir dir;
    auto w = OpenWindow(testing::WriteRecording(dir, QStringLiteral("five.tvl"), 5000));
    const TWindowWidgets ui(*w);
    QCOMPARE(w->Core().NumPointsInBuf(), 5000);
    QCOMPARE(ui.sbDisplay->focusPolicy(), Qt::StrongFocus);
    ui.sbDisplay->setValue(from);
    Ticks(*w, 1);
    ui.sbDisplay->setFocus();
    QTest::keyClick(ui.sbDisplay, Qt::Key(key));
    QCOMPARE(ui.sbDisplay->value(), expected);
    Ticks(*w, 1);
    QCOMPARE(ui.scDisplay->XOffset(), expected);
    QCOMPARE(ui.scDisplay->NumPoints(), std::min(1000, 5000 - expected));
}

void WindowKeyboardTest::wheelAndTroughBrowse() {
    QTemporaryDir dir;
    auto w = OpenWindow(testing::WriteRecording(dir, QStringLiteral("five.tvl"), 5000));
    const TWindowWidgets ui(*w);
    const int notch = QApplication::wheelScrollLines() * ui.sbDisplay->singleStep();
    QCOMPARE(ui.sbDisplay->singleStep(), 100);
    QCOMPARE(ui.sbDisplay->pageStep(), 1000);

    // Wheel towards you (down) goes on through the recording, away from you goes back.
    Wheel(ui.scDisplay, -1);
    QCOMPARE(ui.sbDisplay->value(), notch);
    Wheel(ui.scDisplay, -2);
    QCOMPARE(ui.sbDisplay->value(), std::min(3 * notch, notch + 1000));
    Wheel(ui.scDisplay, 1);
    const int back = ui.sbDisplay->value();
    QVERIFY(back < std::min(3 * notch, notch + 1000));
    Ticks(*w, 1);
    QCOMPARE(ui.scDisplay->XOffset(), back);

    // A click in the trough beyond the handle moves a page.
    ui.sbDisplay->setValue(0);
    QTest::mouseClick(ui.sbDisplay, Qt::LeftButton, {},
                      QPoint(ui.sbDisplay->width() - 40, ui.sbDisplay->height() / 2));
    QCOMPARE(ui.sbDisplay->value(), 1000);

    // While recording the wheel leaves the chart alone.
    Click(ui.bRecord);
    const int recording = ui.sbDisplay->value();
    Wheel(ui.scDisplay, -1);
    QCOMPARE(ui.sbDisplay->value(), recording);
}

void WindowKeyboardTest::shortcuts_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("standardKey");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Open loads") << "mnLoadExperiment" << int(QKeySequence::Open)
                                << "dialog:Load Experiment ";
    QTest::newRow("Save") << "mnSaveExperiment" << int(QKeySequence::Save)
                          << "dialog:Save Experiment";
    QTest::newRow("Print") << "mnPrint" << int(QKeySequence::Print) << "dialog:Print to PDF File";
    QTest::newRow("Quit asks") << "mnExit" << -1 << "question:Stop Tavrel Program! Are you sure?";
    QTest::newRow("F1 help") << "mnContents" << int(QKeySequence::HelpContents) << "help";
    QTest::newRow("Copy copies data") << "mnCopyData" << int(QKeySequence::Copy) << "clipboard";
}

void WindowKeyboardTest::shortcuts() {
    QFETCH(QString, action);
    QFETCH(int, standardKey);
    QFETCH(QString, effect);
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.frm.get()));
    // Printing goes to a PDF file, whose name the scripted prompt does not give.
    w->Printer().setOutputFormat(QPrinter::PdfFormat);
    QApplication::clipboard()->clear();
    // Something recorded, for Copy Data to copy.
    Click(ui.bRecord);
    Ticks(*w, 20);
    Click(ui.bStop);
    w->Core().SetUnsavedData(false); // no question before the command

    auto* a = w->findChild<QAction*>(action);
    QVERIFY(a);
    const QKeySequence keys =
        standardKey < 0 ? TMainFrm::QuitKeys()
                        : QKeySequence(static_cast<QKeySequence::StandardKey>(standardKey));
    QVERIFY(!keys.isEmpty());
    QCOMPARE(a->shortcut(), keys);
    // Shown in the menu beside the item.
    QVERIFY(!a->shortcut().toString(QKeySequence::NativeText).isEmpty());

    ui.bRecord->setFocus();
    QSignalSpy triggered(a, &QAction::triggered);
    QTest::keySequence(w.frm.get(), keys);
    QCOMPARE(triggered.count(), 1);
    if (effect.startsWith("dialog:"))
        QCOMPARE(w.prompts->dialogs, QStringList{effect.mid(7)});
    else if (effect.startsWith("question:"))
        QCOMPARE(w.prompts->questions, QStringList{effect.mid(9)});
    else if (effect == "help")
        QVERIFY(w->findChild<tavrel::HelpWindow*>() &&
                w->findChild<tavrel::HelpWindow*>()->isVisible());
    else if (effect == "clipboard")
        QVERIFY(!QApplication::clipboard()->text().isEmpty());
    QVERIFY(w->isVisible()); // Quit was answered No
}

// A Na of 12.7 mM typed in the box is written as typed on the chart and in the file.
void WindowKeyboardTest::markerAsTyped() {
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    auto* const bNewSaltSoln = Widget<QPushButton>(*w, "bNewSaltSoln");
    ui.edNaConc->setFocus();
    ui.edNaConc->selectAll();
    QTest::keyClicks(ui.edNaConc, QStringLiteral("12.7"));
    QTest::keyClick(ui.edNaConc, Qt::Key_Return);
    QCOMPARE(ui.edNaConc->Value(), 12.7f);
    bNewSaltSoln->setFocus();
    QTest::keyClick(bNewSaltSoln, Qt::Key_Space);
    const QString expected = QStringLiteral("[Na]=12.7, [K]=  5 mM");
    QCOMPARE(w->Core().MarkerList().size(), 1);
    QCOMPARE(w->Core().MarkerList().constLast().Text, expected);
    QCOMPARE(ui.scDisplay->MarkerCount(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marked.tvl"));
    QVERIFY(w->SaveExperimentToFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(8192).contains("MKTEXT0=" + expected.toLatin1()));
}

// Tab through the controls, type in the boxes with Enter, press buttons with Space: a whole
// practical, the keyboard alone.
void WindowKeyboardTest::practicalFromKeyboard() {
    auto w = OpenWindow();
    const TWindowWidgets ui(*w);
    auto* const bNewSaltSoln = Widget<QPushButton>(*w, "bNewSaltSoln");
    auto* const bAddDrug = Widget<QPushButton>(*w, "bAddDrug");
    auto* const edStimulusCurrent = Widget<tavrel::TValidatedEdit>(*w, "edStimulusCurrent");
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.frm.get()));
    ui.bNewExperiment->setFocus(Qt::TabFocusReason);
    auto tabTo = [&](QWidget* target) {
        for (int i = 0; i < 40 && w->focusWidget() != target; ++i)
            QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        return w->focusWidget() == target;
    };
    auto type = [&](tavrel::TValidatedEdit* e, const QString& text) {
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    };
    // Every stop of the chain in turn: the scroll bar is one of them.
    QVERIFY(tabTo(ui.sbDisplay));
    QVERIFY(tabTo(ui.bRecord));
    QTest::keyClick(ui.bRecord, Qt::Key_Space);
    QVERIFY(w->Recording());
    QCOMPARE(w->focusWidget(), ui.bStop);
    Ticks(*w, 10);

    QVERIFY(tabTo(edStimulusCurrent));
    type(edStimulusCurrent, QStringLiteral("10"));
    QCOMPARE(edStimulusCurrent->Value(), 1e-8f);
    QVERIFY(tabTo(ui.bStimulusOn));
    QTest::keyClick(ui.bStimulusOn, Qt::Key_Space);
    QCOMPARE(w->focusWidget(), ui.bStimulusOff);
    Ticks(*w, 40);

    QVERIFY(tabTo(ui.edNaConc));
    type(ui.edNaConc, QStringLiteral("12.7"));
    QVERIFY(tabTo(bNewSaltSoln));
    QTest::keyClick(bNewSaltSoln, Qt::Key_Space);
    QVERIFY(tabTo(ui.cbDrug));
    QTest::keyClick(ui.cbDrug, Qt::Key_Down);
    QVERIFY(tabTo(bAddDrug));
    QTest::keyClick(bAddDrug, Qt::Key_Space);
    QCOMPARE(w->Core().MarkerList().size(), 2);
    QCOMPARE(w->Core().MarkerList().at(0).Text, QStringLiteral("[Na]=12.7, [K]=  5 mM"));

    QVERIFY(tabTo(ui.bStop));
    QTest::keyClick(ui.bStop, Qt::Key_Space);
    QVERIFY(!w->Recording());
    QCOMPARE(w->focusWidget(), ui.bRecord);
    // Shift+Tab back to the scroll bar, then browse.
    QTest::keyClick(ui.bRecord, Qt::Key_Backtab);
    QCOMPARE(w->focusWidget(), ui.sbDisplay);
    QTest::keyClick(ui.sbDisplay, Qt::Key_Home);
    Ticks(*w, 1);
    QCOMPARE(ui.scDisplay->XOffset(), 0);
}

// Every control tells assistive technology its name and what it is for; the chart describes
// its channel, its span and the cursor readout.
void WindowKeyboardTest::accessibleWalk() {
    QTemporaryDir dir;
    auto w = OpenWindow(testing::WriteRecording(dir, QStringLiteral("five.tvl"), 5000));
    const TWindowWidgets ui(*w);
    Ticks(*w, 1);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(w.frm.get());
    QVERIFY(root);
    QStringList missing;
    QString chartDescription;
    int controls = 0;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
        switch (i->role()) {
        case QAccessible::PushButton:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::ScrollBar:
        case QAccessible::Chart:
        case QAccessible::PageTab:
        case QAccessible::Grouping: {
            auto* widget = qobject_cast<QWidget*>(i->object());
            // Hidden parts (the tab bar's scroll arrows) and the scroll area's own bars.
            if (i->state().invisible || (widget && widget->objectName().isEmpty()))
                break;
            ++controls;
            if (i->text(QAccessible::Name).trimmed().isEmpty() ||
                i->text(QAccessible::Description).trimmed().isEmpty())
                missing << i->object()->objectName();
            if (i->role() == QAccessible::Chart)
                chartDescription = i->text(QAccessible::Description);
            break;
        }
        default:
            break;
        }
        for (int c = 0; c < i->childCount(); ++c)
            if (QAccessibleInterface* child = i->child(c))
                walk(child);
    };
    walk(root);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    QVERIFY(controls >= 25);
    // Two buttons read "Stop"; their names tell them apart.
    QVERIFY(QAccessible::queryAccessibleInterface(ui.bStop)->text(QAccessible::Name) !=
            QAccessible::queryAccessibleInterface(ui.bStimulusOff)->text(QAccessible::Name));
    QCOMPARE(QAccessible::queryAccessibleInterface(ui.edNaConc)->text(QAccessible::Name),
             QStringLiteral("Sodium (Na)"));

    QVERIFY2(chartDescription.startsWith(QStringLiteral("Vm (mV), 0 to 120 ms shown")),
             qPrintable(chartDescription));
    QVERIFY2(chartDescription.contains(QStringLiteral("cursor")), qPrintable(chartDescription));
    // It follows the chart.
    ui.sbDisplay->setValue(1000);
    Ticks(*w, 1);
    QVERIFY(QAccessible::queryAccessibleInterface(ui.scDisplay)
                ->text(QAccessible::Description)
                .contains(QStringLiteral("120 to 240 ms shown")));
}

QTEST_MAIN(WindowKeyboardTest)
#include "WindowKeyboardTest.moc"
