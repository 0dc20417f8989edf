/*
 * Drives the real TMainFrm window, shown off screen, by calling its button and menu handlers, then
 * checks the experiment core, the chart and what the window asked. Open builds the window with a
 * ScriptedPrompts that answers questions and file dialogs from queued lists and records each
 * request. Open then stops the window's timer, so each test calls TimerTimer itself and each call
 * adds one sample while recording. WriteRecording writes experiment files holding a known ramp, so
 * loaded data and scroll positions can be checked by value. One QTemporaryDir per test object
 * holds all files, and the Enabling table fixes which controls are usable while stopped and while
 * recording.
 */
#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "ExperimentCore.h"
#include "ExperimentFile.h"
#include "ScopeDisplay.h"
#include "TavrelMain.h"
#include "TavrelVersion.h"
#include "TestFiles.h"
#include "ValidatedEdit.h"

using tavrel::TExperimentCore;
using tavrel::TMainFrm;
using tavrel::TPrompts;
using Answer = tavrel::TPrompts::Answer;
using SaveChoice = tavrel::TPrompts::SaveChoice;

namespace {

// Gives the answers it was handed, in order, and records every question and dialog.
class ScriptedPrompts : public TPrompts {
public:
    QList<Answer> answers; // when none are left: No
    // Every AskYesNo text in the order asked, recorded even when no answer was queued.
    QStringList questions;
    QStringList warnings;
    QStringList files;   // chosen in file dialogs, in order; when none are left: cancelled
    QStringList dialogs; // "title|filter|suffix"

    Answer AskYesNo(const QString& question) override {
        questions << question;
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    // A plain warning still appends an empty detail, so details stays index-aligned with warnings
    // for WarnWithDetails checks.
    void Warn(const QString& text) override {
        warnings << text;
        details << QString();
    }
    QStringList details; // of each warning, "" for those without
    void WarnWithDetails(const QString& text, const QString& detail) override {
        warnings << text;
        details << detail;
    }
    QList<SaveChoice> saveChoices; // when none are left: Cancel
    QStringList saveQuestions;
    SaveChoice AskSaveChanges(const QString& question) override {
        saveQuestions << question;
        return saveChoices.isEmpty() ? SaveChoice::Cancel : saveChoices.takeFirst();
    }
    // Printer Setup: accepted with the PDF printer writing this file; cancelled when empty.
    QString printerSetupFile;
    // Instead of showing a dialog, this makes the printer write a PDF to the given file. Returning
    // false plays the user cancelling.
    bool SetUpPrinter(QPrinter& printer) override {
        if (printerSetupFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printerSetupFile);
        return true;
    }
    QString ChooseOpenFile(const QString& title, const QString& filter,
                           const QString& suffix) override {
        return Choose(title, filter, suffix);
    }
    QString ChooseSaveFile(const QString& title, const QString& filter,
                           const QString& suffix) override {
        return Choose(title, filter, suffix);
    }
    // The PDF chooser is logged with filter and suffix both "pdf", so it appears in dialogs as
    // "title|pdf|pdf".
    QString ChoosePdfFile(const QString& title) override { return Choose(title, "pdf", "pdf"); }

private:
    // All three file dialogs take from the one files queue, so tests queue paths in the order the
    // window asks. An empty result plays a cancelled dialog.
    QString Choose(const QString& title, const QString& filter, const QString& suffix) {
        dialogs << title + "|" + filter + "|" + suffix;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

// prompts points into the ScriptedPrompts handed to the window, so it is only usable while frm
// lives.
struct Fixture {
    ScriptedPrompts* prompts = nullptr;
    // Whether the window started its own timer, read before Open stops it.
    bool timerStarted = false;
    std::unique_ptr<TMainFrm> frm;
};

// The real window, shown off screen; ticks come from the test, not the timer.
Fixture Open(const QString& commandLineFile = QString()) {
    auto prompts = std::make_unique<ScriptedPrompts>();
    Fixture f;
    f.prompts = prompts.get();
    // The unique_ptr is moved into the window, so the raw pointer kept above is the test's only
    // way to queue answers and read requests.
    f.frm = std::make_unique<TMainFrm>(commandLineFile, std::move(prompts));
    f.frm->show();
    // A window that is never reported exposed only warns, so the tests still run.
    if (!QTest::qWaitForWindowExposed(f.frm.get()))
        qWarning("window not exposed");
    f.timerStarted = f.frm->Timer->isActive();
    // With the timer stopped, no real tick can add samples between checks; tests step with
    // TimerTimer or Ticks instead.
    f.frm->Timer->stop();
    return f;
}

// Calls the timer handler n times in a row, as if the timer had fired n times.
void Ticks(TMainFrm& w, int n) {
    for (int i = 0; i < n; ++i)
        w.TimerTimer();
}

// An experiment file of `n` samples (sample i = i % 1000) and the given markers.
QString WriteRecording(const QTemporaryDir& dir, const QString& name, int n,
                       const std::vector<tavrel::TMarker>& markers = {}) {
    // With sample i = i % 1000, sample 999 holds 999 and sample 1000 holds 0, so a test can tell
    // which part of a file ended up in the buffer.
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(i % 1000);
    const QString path = dir.filePath(name);
    // A failed write only warns and still returns the path, so the test then fails on its load
    // checks.
    const auto r = tavrel::files::WriteExperimentFile(QFile::encodeName(path).toStdString(),
                                                      samples.data(), n, markers, {});
    if (!r.Ok)
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Expected enabled state of the controls that change between stopped and recording.
struct Enabling {
    bool record, stop, scroll, newExperiment, tissue, stimOn, stimOff;
};

// A failing QCOMPARE returns from this helper only; the calling test goes on but is already marked
// failed.
void CheckEnabling(const TMainFrm& w, const Enabling& e) {
    QCOMPARE(w.bRecord->isEnabled(), e.record);
    QCOMPARE(w.bStop->isEnabled(), e.stop);
    QCOMPARE(w.sbDisplay->isEnabled(), e.scroll);
    QCOMPARE(w.bNewExperiment->isEnabled(), e.newExperiment);
    QCOMPARE(w.TissueGrp->isEnabled(), e.tissue);
    QCOMPARE(w.bStimulusOn->isEnabled(), e.stimOn);
    QCOMPARE(w.bStimulusOff->isEnabled(), e.stimOff);
    // Bath, drugs, stimulus settings and menus stay usable in both states.
    QVERIFY(w.GroupBox5->isEnabled());
    QVERIFY(w.AntagonistGrp->isEnabled());
    QVERIFY(w.edStimulusCurrent->isEnabled());
}

// Stopped: Record, scrolling, New Experiment and the tissue group are usable; Stop and both
// stimulus buttons are not.
const Enabling kStopped{true, false, true, true, true, false, false};
// Recording: of these, only Stop and Stimulus On are usable; scrolling and New Experiment are
// locked.
const Enabling kRecording{false, true, false, false, false, true, false};

// Largest sample in [from, to). The caller needs from < to within the stored samples, or the end
// iterator is dereferenced.
int MaxSample(const TExperimentCore& core, int from, int to) {
    return *std::max_element(core.ADC() + from, core.ADC() + to);
}

} // namespace

class TavrelMainTest : public QObject {
    Q_OBJECT
private slots:
    // Keeps the application running when closeQuery hides its window, so the rest of the tests
    // still run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void startUp();
    void startsWithoutHelpFile();
    void commandLineFile_data();
    void commandLineFile();
    void recordStopEnabling();
    void firstRecordPaging();
    void recordAfterLoadClampsToLoadedSamples();
    void browsing();
    void markersInWindow();
    void outputMenuCommands();
    void stimulusEvokesActionPotential();
    void bathChangesLeaveMarkers();
    void saveThroughMenu();
    void fullHeaderKeepsEveryMarker();
    void loadConfirmation_data();
    void loadConfirmation();
    void failedLoadAndSaveAreReported();
    void pipesAreRefused();
    void samplesDoNotFollowTheChartScale();
    void newExperiment_data();
    void newExperiment();
    void closeQuery();
    void resizeFloors();
    void bufferFullStopsRecorder();
    void windowOverExistingExperiment();

private:
    // One directory for every test in this object. Tests use distinct file names, or remove the
    // file first as loadConfirmation does.
    QTemporaryDir dir;
};

void TavrelMainTest::startUp() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    // [*] is Qt's placeholder for the modified marker, shown only while isWindowModified is true.
    QCOMPARE(w.windowTitle(), "Untitled recording[*] - " + QString(TAVREL_CAPTION));
    QVERIFY(!w.isWindowModified());
    QVERIFY(f.timerStarted);
    QCOMPARE(w.Timer->interval(), 50);
    CheckEnabling(w, kStopped);
    QCOMPARE(w.cbDrug->count(), 3);
    QCOMPARE(w.cbDrug->itemText(0), QString("Tetrodotoxin"));
    QCOMPARE(w.cbDrug->itemText(1), QString("3,4 diaminopyridine"));
    QCOMPARE(w.cbDrug->itemText(2), QString("Lidocaine"));
    // The item data of the last drug is its index, 2.
    QCOMPARE(w.cbDrug->itemData(2).toInt(), 2);
    QCOMPARE(w.cbDrug->currentIndex(), 0);
    // The edits show a leading space and their unit, so their text is compared exactly.
    QCOMPARE(w.edNaConc->text(), QString(" 120 mM"));
    QCOMPARE(w.edKConc->text(), QString(" 5 mM"));
    QCOMPARE(w.edDrugConc->text(), QString(" 1E-006 M"));
    QCOMPARE(w.edStimulusCurrent->text(), QString(" 6 nA"));
    QCOMPARE(w.edStimulusDuration->text(), QString(" 1.500 ms"));
    QCOMPARE(w.edStimulusRate->text(), QString(" 100 Hz"));
    QVERIFY(w.rbSingleStimulus->isChecked());
    QVERIFY(w.RatePanel->isHidden());
    QCOMPARE(w.DisplayPage->currentWidget(), w.ChartPage);
    QCOMPARE(w.DisplayPage->tabText(1), QString("Experimental Setup"));
    QCOMPARE(w.font().pixelSize(), 13);
    for (QWidget* c : {(QWidget*)w.edNaConc, (QWidget*)w.GroupBox6, (QWidget*)w.cbDrug})
        QCOMPARE(QFontInfo(c->font()).pixelSize(), 13);
    QCOMPARE(w.GroupBox6->font().family(), QString("Arial"));
    QVERIFY(w.bRecord->font().bold());
    QCOMPARE(w.Label2->font().pixelSize(), 15);

    // The chart as start-up configures it.
    QCOMPARE(w.scDisplay->MaxPoints(), 1000);
    // A window of 1000 points on x 0..999, with a time scale of 0.12 in ms.
    QCOMPARE(w.scDisplay->XMax(), 999);
    QCOMPARE(w.scDisplay->GetChanName(0), QString("Vm"));
    QCOMPARE(w.scDisplay->GetChanUnits(0), QString("mV"));
    QCOMPARE(w.scDisplay->TUnits(), QString("ms"));
    QCOMPARE(w.scDisplay->TScale(), 0.12f);
    QCOMPARE(w.scDisplay->GetVertCursor(0), 500);
    // Even with nothing recorded, the scroll range already reaches 1000.
    QCOMPARE(w.sbDisplay->maximum(), 1000);
    QCOMPARE(w.sbDisplay->value(), 0);

    // The help is shown from the program's resources, not from a copy.
    QCOMPARE(w.HelpFile(), QString(":/tavrel.html"));
    QVERIFY(f.prompts->questions.isEmpty());
    QVERIFY(f.prompts->warnings.isEmpty());

    // The menu with its access keys; the output commands wait for their wiring.
    QCOMPARE(w.File1->title(), QString("&File"));
    QCOMPARE(w.mnLoadExperiment->text(), QString("&Load Experiment"));
    QCOMPARE(w.mnPrinterSetup->text(), QString("P&rinter Setup"));
    QVERIFY(w.mnExit->isEnabled());

    // Tab order runs down the left column, then the chart page.
    QWidget* next = w.edNaConc->nextInFocusChain();
    // Skips widgets that take no focus, so the comparison is with the next focusable control.
    while (next && next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    QCOMPARE(next, w.bNewSaltSoln);
}

void TavrelMainTest::startsWithoutHelpFile() {
    auto prompts = std::make_unique<ScriptedPrompts>();
    ScriptedPrompts* asked = prompts.get();
    TMainFrm w(QString(), std::move(prompts));
    // The only search folder does not exist, so no help file is found.
    w.SetHelpSearchFolders({dir.filePath("no help here")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Timer->isActive());
    QVERIFY(w.HelpFile().isEmpty()); // Help > Contents then says it is missing
    // A missing help file is not warned about at start-up.
    QVERIFY(asked->warnings.isEmpty());
    CheckEnabling(w, kStopped);
}

void TavrelMainTest::commandLineFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("loaded");
    QTest::newRow("capital .TVL") << "start.TVL" << true << 1500;
    QTest::newRow("lower .tvl") << "start.tvl" << true << 1500;
    // A file is opened by what it holds, whatever its name; a missing one is said.
    QTest::newRow("a recording named .txt") << "start.txt" << true << 1500;
    QTest::newRow("missing .tvl reported") << "absent.tvl" << false << 0;
}

void TavrelMainTest::commandLineFile() {
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(int, loaded);
    // Rows with create false pass only the path, giving the window a name that does not exist.
    const QString path = create ? WriteRecording(dir, name, 1500) : dir.filePath(name);
    Fixture f = Open(path);
    TMainFrm& w = *f.frm;
    // Loaded before the first tick, which then shows it from its start.
    QCOMPARE(w.Core().NumPointsInBuf(), loaded);
    // The scroll range equals the loaded sample count, or 1000 when nothing loaded; absent.tvl
    // gives 0 samples.
    QCOMPARE(w.sbDisplay->maximum(), loaded ? loaded : 1000);
    QCOMPARE(f.prompts->warnings,
             create ? QStringList() : QStringList{"The file " + name + " could not be found."});
    w.TimerTimer();
    QCOMPARE(w.scDisplay->XOffset(), 0);
    // With 1500 samples and offset 0, the first tick fills the whole 1000-point window; with none
    // loaded, it shows nothing.
    QCOMPARE(w.scDisplay->NumPoints(), loaded ? 1000 : 0);
    // Sample 999 holds 999 from the i % 1000 ramp, so the file's own data was loaded.
    if (loaded)
        QCOMPARE(int(w.Core().ADC()[999]), 999);
}

void TavrelMainTest::recordStopEnabling() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    // Record alone marks the data unsaved, before any tick has stored a sample.
    w.bRecordClick();
    CheckEnabling(w, kRecording);
    QVERIFY(w.Core().UnsavedData());
    w.bStimulusOnClick();
    QVERIFY(!w.bStimulusOn->isEnabled());
    QVERIFY(w.bStimulusOff->isEnabled());
    w.bStimulusOffClick();
    QVERIFY(w.bStimulusOn->isEnabled());
    QVERIFY(!w.bStimulusOff->isEnabled());
    w.bStopClick();
    CheckEnabling(w, kStopped);
    // Stopping leaves the unsaved flag set.
    QVERIFY(w.Core().UnsavedData());
    // Only repeated stimulation shows the rate panel; choosing single stimulation hides it again.
    w.rbRepeatedStimulus->click();
    QVERIFY(!w.RatePanel->isHidden());
    w.rbSingleStimulus->click();
    QVERIFY(w.RatePanel->isHidden());
}

void TavrelMainTest::firstRecordPaging() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    const TExperimentCore& core = w.Core();
    // The first Record on an empty buffer starts the view at offset 1, with a scroll range of
    // 2000.
    w.bRecordClick();
    QCOMPARE(w.sbDisplay->value(), 1);
    QCOMPARE(w.scDisplay->XOffset(), 1);
    QCOMPARE(w.sbDisplay->maximum(), 2000);
    w.TimerTimer();
    QCOMPARE(core.NumPointsInBuf(), 1);
    QVERIFY(core.ADC()[0] < -500); // resting near -80 mV
    // The only sample is at index 0, left of offset 1, so the chart shows nothing until the next
    // tick's sample at index 1.
    QCOMPARE(w.scDisplay->NumPoints(), 0);
    w.TimerTimer();
    QCOMPARE(w.scDisplay->NumPoints(), 1);
    // After 1 + 1 + 998 = 1000 ticks the buffer holds indices 0..999, and 1..999 are shown: 999
    // points.
    Ticks(w, 998);
    QCOMPARE(w.scDisplay->NumPoints(), 999);
    QCOMPARE(w.scDisplay->XOffset(), 1);
    // The 1001st sample turns the page, keeping 100 points.
    w.TimerTimer();
    QCOMPARE(core.NumPointsInBuf(), 1001);
    // 901 = 1001 - 100, so the last 100 samples (901..1000) stay in view on the new page, and the
    // scroll range grows by 1000.
    QCOMPARE(w.scDisplay->XOffset(), 901);
    QCOMPARE(w.sbDisplay->value(), 901);
    QCOMPARE(w.scDisplay->NumPoints(), 100);
    QCOMPARE(w.sbDisplay->maximum(), 3000);
    // From then on every 900 samples.
    Ticks(w, 899);
    // Another 899 ticks make 1900 samples, filling the page again to 999 points.
    QCOMPARE(w.scDisplay->NumPoints(), 999);
    w.TimerTimer();
    // One more sample makes 1901, and 1901 - 100 = 1801.
    QCOMPARE(w.scDisplay->XOffset(), 1801);
    QCOMPARE(w.scDisplay->NumPoints(), 100);
    // Stop and Record at once: the window restarts just past the recording.
    w.bStopClick();
    w.bRecordClick();
    // Record after Stop puts the view one past the stored samples; here that is 1901 + 1 = 1902.
    QCOMPARE(w.scDisplay->XOffset(), core.NumPointsInBuf() + 1);
}

void TavrelMainTest::recordAfterLoadClampsToLoadedSamples() {
    const QString path = WriteRecording(dir, "clamp.tvl", 1500);
    Fixture f = Open(path);
    TMainFrm& w = *f.frm;
    // A tick first shows the loaded file. Record then sets the offset to 1500, the loaded count,
    // which the next tick's sample fills.
    w.TimerTimer();
    w.bRecordClick();
    QCOMPARE(w.sbDisplay->value(), 1500);
    QCOMPARE(w.scDisplay->XOffset(), 1500);
    w.TimerTimer();
    // The new sample lands at index 1500, the window's first point, and the buffer grows to 1501.
    QCOMPARE(w.scDisplay->NumPoints(), 1);
    QCOMPARE(w.Core().NumPointsInBuf(), 1501);
}

void TavrelMainTest::browsing() {
    const QString path = WriteRecording(dir, "browse.tvl", 5000);
    Fixture f = Open(path);
    TMainFrm& w = *f.frm;
    QScrollBar& sb = *w.sbDisplay;
    // At the maximum the offset equals the sample count of 5000, so nothing is left to show.
    sb.setValue(sb.maximum());
    w.TimerTimer();
    QCOMPARE(w.scDisplay->XOffset(), 5000);
    QCOMPARE(w.scDisplay->NumPoints(), 0);
    // Offset 4990 leaves 5000 - 4990 = 10 samples in view.
    sb.setValue(4990);
    w.TimerTimer();
    QCOMPARE(w.scDisplay->NumPoints(), 10);
    sb.setValue(2000);
    w.TimerTimer();
    // From 2000 there are more than 1000 samples ahead, so the window is full.
    QCOMPARE(w.scDisplay->NumPoints(), 1000);
    // The scroll bar clamps, and the clamped value is used.
    sb.setValue(99999);
    // QScrollBar clamps the value to its maximum of 5000.
    QCOMPARE(sb.value(), 5000);
    // The zero cursor goes back to 0 on every tick.
    w.scDisplay->SetHorCursor(0, 300);
    w.TimerTimer();
    QCOMPARE(w.scDisplay->GetHorCursor(0), 0);
}

void TavrelMainTest::markersInWindow() {
    // The markers are given out of index order, so the window must place each one by its own
    // index.
    const QString path = WriteRecording(
        dir, "markers.tvl", 3000,
        {{"first point", 500}, {"last point", 1499}, {"past the window", 1500}, {"inside", 700}});
    Fixture f = Open(path);
    TMainFrm& w = *f.frm;
    QCOMPARE(w.Core().MarkerList().size(), 4);
    // At offset 500 the window holds indices 500..1499, putting the markers at 0, 999, 1000 and
    // 200.
    w.sbDisplay->setValue(500);
    w.TimerTimer();
    // Positions 0 and 1000 are outside the window; 999 and 200 are shown.
    QCOMPARE(w.scDisplay->MarkerCount(), 2);
    w.sbDisplay->setValue(501);
    w.TimerTimer();
    // At offset 501 the markers move to -1, 998, 999 and 199, and three of them count. So a marker
    // at position 0 is not shown, while one at 999 is.
    QCOMPARE(w.scDisplay->MarkerCount(), 3);
}

void TavrelMainTest::stimulusEvokesActionPotential() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    const TExperimentCore& core = w.Core();
    w.bRecordClick();
    // Ticks alone, with no stimulus, give the resting baseline.
    Ticks(w, 200); // settle at rest
    // Samples 100..199 form the settled baseline; staying below -400 there means no spike has
    // fired yet.
    QVERIFY(MaxSample(core, 100, 200) < -400);
    w.bStimulusOnClick();
    Ticks(w, 150);
    // The spike overshoots 0 mV, and the single pulse gave the button back.
    QVERIFY2(MaxSample(core, 200, 350) > 0, "no action potential");
    QVERIFY(w.bStimulusOn->isEnabled());
    QVERIFY(!w.bStimulusOff->isEnabled());

    // A train keeps the stimulator busy until stopped.
    w.rbRepeatedStimulus->click();
    // In repeated mode the stimulator stays busy for all 300 ticks, keeping Stimulus On disabled
    // until Off is clicked.
    w.bStimulusOnClick();
    Ticks(w, 300);
    QVERIFY(!w.bStimulusOn->isEnabled());
    w.bStimulusOffClick();
    QVERIFY(w.bStimulusOn->isEnabled());
}

void TavrelMainTest::bathChangesLeaveMarkers() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    const TExperimentCore& core = w.Core();
    w.bRecordClick();
    // All four changes come after 50 ticks, so every marker lands at index 50. The last two happen
    // after Stop, with no new samples.
    Ticks(w, 50);
    const int chartMarkers = w.scDisplay->MarkerCount();
    // New Salt Solution records the edited 145 and 20 mM. Standard Salt Solution then marks 120
    // and 5 mM and resets the edits to those values.
    w.edNaConc->SetValue(145.0f);
    w.edKConc->SetValue(20.0f);
    w.bNewSaltSolnClick();
    w.bStandardSaltSolnClick();
    QCOMPARE(w.edNaConc->text(), QString(" 120 mM"));
    w.cbDrug->setCurrentIndex(0);
    w.bAddDrugClick();
    w.bStopClick();
    w.Button2Click();
    // The expected list holds a single "TTX=0 M" marker, from the first removal only.
    w.Button2Click(); // nothing left to remove: no marker
    const QList<tavrel::TChartMarker> expected = {{"[Na]=145, [K]= 20 mM", 50},
                                                  {"[Na]=120, [K]=  5 mM", 50},
                                                  {"TTX= 1E-6 M", 50},
                                                  {"TTX=0 M", 50}};
    QCOMPARE(core.MarkerList(), expected);
    QCOMPARE(w.scDisplay->MarkerCount(), chartMarkers + 4);
    // After the standard solution, the final outside Na concentration is back at 120.
    QCOMPARE(core.Preparation().Cell.Na.FinalCOut, 120.0f);
}

void TavrelMainTest::saveThroughMenu() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    w.bRecordClick();
    Ticks(w, 30);
    // This adds a marker at index 30, between the two runs of ticks.
    w.bStandardSaltSolnClick();
    Ticks(w, 20);
    const QString path = dir.filePath("saved.tvl");
    f.prompts->files << path;
    w.mnSaveExperiment->trigger();
    // The save dialog is logged as title|filter|suffix, and the filter is compared with its
    // leading spaces.
    QCOMPARE(f.prompts->dialogs, QStringList{"Save Experiment|  Nerve Expt. (*.TVL)|TVL"});
    QVERIFY(f.prompts->questions.isEmpty());
    // 8192 + 2 * 50: the file up to the trailer grows by two bytes for each 16-bit sample.
    QCOMPARE(testing::SizeBeforeTrailer(path), 8192 + 2 * 50);
    QVERIFY(!w.Core().UnsavedData());
    // Cancelling the dialog writes nothing.
    w.mnSaveExperiment->trigger();
    // No file is queued this time, so Choose returns empty and the save acts as cancelled.
    QCOMPARE(f.prompts->dialogs.size(), 2);
    QVERIFY(f.prompts->warnings.isEmpty());

    // Loading it back gives the same samples and marker.
    std::vector<int16_t> before(w.Core().ADC(), w.Core().ADC() + 50);
    // The first 50 samples were copied before the load replaces the buffer, so they can be
    // compared afterwards.
    QVERIFY(w.LoadExperimentFromFile(path));
    QCOMPARE(w.Core().NumPointsInBuf(), 50);
    QVERIFY(std::equal(before.begin(), before.end(), w.Core().ADC()));
    QCOMPARE(w.Core().MarkerList().size(), 1);
    QCOMPARE(w.Core().MarkerList().at(0).Index, 30);
    QCOMPARE(w.sbDisplay->maximum(), 50);
    // Right after a load, the scroll range equals the 50 loaded samples and the chart offset reads
    // -1 until the next tick.
    QCOMPARE(w.scDisplay->XOffset(), -1);
}

void TavrelMainTest::fullHeaderKeepsEveryMarker() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    // 300 New Salt Solution clicks with no recording give 300 markers and no samples.
    for (int i = 0; i < 300; ++i)
        w.bNewSaltSolnClick();
    QCOMPARE(w.Core().MarkerList().size(), 300);
    const QString path = dir.filePath("many-markers.tvl");
    QVERIFY(w.SaveExperimentToFile(path));
    // The header cannot hold 300 markers; the trailer keeps them all, so nothing is lost and
    // nothing is said.
    QVERIFY(f.prompts->warnings.isEmpty());
    // With no samples, the file up to the trailer is just the 8192-byte part.
    QCOMPARE(testing::SizeBeforeTrailer(path), 8192);
    tavrel::files::ExperimentFileReader header;
    QVERIFY(header.Open(tavrel::NativePath(path)));
    // The header alone holds fewer than 300 markers, so the reload must take the rest from the
    // trailer.
    QVERIFY(header.Header().Markers.size() < 300);
    const QList<tavrel::TChartMarker> markers = w.Core().MarkerList();
    QVERIFY(w.LoadExperimentFromFile(path));
    // Whole-list comparison: same texts, same indices, same order.
    QCOMPARE(w.Core().MarkerList(), markers);
}

void TavrelMainTest::loadConfirmation_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("loads");
    QTest::newRow("Discard goes on") << int(SaveChoice::Discard) << false << true;
    QTest::newRow("Cancel stops") << int(SaveChoice::Cancel) << false << false;
    QTest::newRow("Save, then goes on") << int(SaveChoice::Save) << false << true;
    // Saving into a folder that does not exist fails, and that failure must stop the load.
    QTest::newRow("failed Save stops") << int(SaveChoice::Save) << true << false;
}

void TavrelMainTest::loadConfirmation() {
    QFETCH(int, choice);
    QFETCH(bool, saveFails);
    QFETCH(bool, loads);
    const QString path = WriteRecording(dir, "confirm.tvl", 1200);
    // saveFails picks a path inside a missing folder so the save cannot be written.
    const QString saved = dir.filePath(saveFails ? "no such folder/kept.tvl" : "kept.tvl");
    // dir is shared across rows, so an earlier row's kept.tvl is removed first.
    QFile::remove(saved);
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    w.bRecordClick();
    Ticks(w, 10);
    w.bStopClick();
    // Queue order matters: when Save is chosen, the save dialog takes the first file and the load
    // dialog the next.
    f.prompts->saveChoices << SaveChoice(choice);
    if (SaveChoice(choice) == SaveChoice::Save)
        f.prompts->files << saved;
    f.prompts->files << path;
    w.mnLoadExperiment->trigger();
    // Only the three-way save question is asked, never the plain yes/no one.
    QVERIFY(f.prompts->questions.isEmpty());
    QCOMPARE(f.prompts->saveQuestions,
             QStringList{"The recording has not been saved. Save it before loading another?"});
    // If the load went on, the file's 1200 samples are in the buffer; otherwise the 10 recorded
    // samples remain.
    QCOMPARE(w.Core().NumPointsInBuf(), loads ? 1200 : 10);
    QCOMPARE(f.prompts->dialogs.contains("Load Experiment | Nerve Expt. (*.TVL)|TVL"), loads);
    if (SaveChoice(choice) == SaveChoice::Save) {
        // A failed save leaves no file, so the size is 0, and it gives exactly one warning.
        QCOMPARE(testing::SizeBeforeTrailer(saved), saveFails ? 0 : 8192 + 2 * 10);
        QCOMPARE(f.prompts->warnings.size(), saveFails ? 1 : 0);
    }
    // A completed load leaves nothing unsaved; a stopped load leaves the recording unsaved.
    QCOMPARE(w.Core().UnsavedData(), !loads);
    if (loads)
        CheckEnabling(w, kStopped);

    // Without unsaved data nothing is asked.
    f.prompts->saveQuestions.clear();
    f.prompts->files = QStringList{path};
    // With the flag cleared by hand, the next load goes ahead with no question.
    w.Core().SetUnsavedData(false);
    w.mnLoadExperiment->trigger();
    QVERIFY(f.prompts->questions.isEmpty());
    QVERIFY(f.prompts->saveQuestions.isEmpty());
    QCOMPARE(w.Core().NumPointsInBuf(), 1200);
}

void TavrelMainTest::failedLoadAndSaveAreReported() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    w.bRecordClick();
    Ticks(w, 20);
    w.bStandardSaltSolnClick();
    w.bStopClick();
    // Shorter than a header: not an experiment file; nothing changes.
    const QString shortFile = dir.filePath("short.tvl");
    {
        QFile file(shortFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only a few bytes, far below the 8192 that the detail reports.
        file.write("NPOINTS=5\r\n");
    }
    // The direct load call returns false and leaves the samples, the marker and the unsaved flag
    // as they were.
    QVERIFY(!w.LoadExperimentFromFile(shortFile));
    QCOMPARE(f.prompts->warnings.size(), 1);
    // One plain sentence; the file and the sizes under Details.
    QCOMPARE(f.prompts->warnings.at(0),
             QString("short.tvl is not a Tavrel recording: it is too short."));
    QVERIFY(f.prompts->details.at(0).contains(QDir::toNativeSeparators(shortFile)));
    QVERIFY2(f.prompts->details.at(0).contains("8192"), qPrintable(f.prompts->details.at(0)));
    QCOMPARE(w.Core().NumPointsInBuf(), 20);
    QCOMPARE(w.Core().MarkerList().size(), 1);
    QVERIFY(w.Core().UnsavedData());

    // The save dialog returns a path in a missing folder, so the write fails.
    const QString badPath = dir.filePath("no such folder/x.tvl");
    f.prompts->files << badPath;
    w.mnSaveExperiment->trigger();
    QCOMPARE(f.prompts->warnings.size(), 2);
    QCOMPARE(f.prompts->warnings.at(1), QString("The recording could not be saved as x.tvl."));
    QVERIFY(f.prompts->details.at(1).contains(QDir::toNativeSeparators(badPath)));
    // A failed save leaves the unsaved flag set.
    QVERIFY(w.Core().UnsavedData());
}

void TavrelMainTest::pipesAreRefused() {
    // A pipe named like an experiment file: nobody writes to it, so opening it would hang.
    const QString pipe = dir.filePath("pipe.tvl");
    // The mode 0600 makes the FIFO readable and writable by the test user only.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Fixture f = Open(pipe); // on the command line
    TMainFrm& w = *f.frm;
    // One warning at start-up, with the pipe's path in its detail, and nothing loaded.
    QCOMPARE(f.prompts->warnings.size(), 1);
    QVERIFY(f.prompts->details.at(0).contains(QDir::toNativeSeparators(pipe)));
    QCOMPARE(w.Core().NumPointsInBuf(), 0);

    f.prompts->files << pipe; // the Load dialog
    w.mnLoadExperiment->trigger();
    // The Load menu refuses the pipe the same way, giving a second warning.
    QCOMPARE(f.prompts->warnings.size(), 2);

    w.bRecordClick();
    Ticks(w, 10);
    w.bStopClick();
    f.prompts->files << pipe; // the Save dialog: the pipe stays a pipe
    w.mnSaveExperiment->trigger();
    QCOMPARE(f.prompts->warnings.size(), 3);
    QVERIFY(w.Core().UnsavedData());
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(pipe).constData(), &st), 0);
    // The path is still a FIFO, so the save did not replace it with a regular file.
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TavrelMainTest::samplesDoNotFollowTheChartScale() {
    // Whatever scale the chart shows with, the stored samples are the experiment's own.
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    // The window's core is seeded 7 and then reset by New Experiment, after which its samples must
    // match a fresh core seeded 7, tick for tick.
    w.Core().SeedRandom(7);
    w.bNewExperimentClick();
    // Changing the chart's scale must change only the drawing, not the stored samples.
    w.scDisplay->SetChanScale(0, 1.0f);
    w.bRecordClick();
    Ticks(w, 200);
    TExperimentCore direct(7);
    direct.StartRecording();
    for (int i = 0; i < 200; ++i)
        direct.RecordTick();
    QCOMPARE(w.Core().NumPointsInBuf(), 200);
    // Each of the 200 samples must be equal, not merely close.
    QVERIFY(std::equal(direct.ADC(), direct.ADC() + 200, w.Core().ADC()));
}

void TavrelMainTest::newExperiment_data() {
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("saveAs"); // chosen in the save dialog
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("reset");
    // Cancel is queued but never taken, because no question is asked when nothing is unsaved.
    QTest::newRow("nothing unsaved") << false << int(SaveChoice::Cancel) << "" << false << true;
    QTest::newRow("unsaved, Discard") << true << int(SaveChoice::Discard) << "" << true << true;
    QTest::newRow("unsaved, Cancel") << true << int(SaveChoice::Cancel) << "" << true << false;
    QTest::newRow("unsaved, Save") << true << int(SaveChoice::Save) << "new.tvl" << true << true;
    // Save is chosen but no file is queued, so the save dialog is cancelled and the reset is
    // abandoned.
    QTest::newRow("unsaved, Save cancelled")
        << true << int(SaveChoice::Save) << "" << true << false;
}

void TavrelMainTest::newExperiment() {
    QFETCH(bool, recorded);
    QFETCH(int, choice);
    QFETCH(QString, saveAs);
    QFETCH(bool, asked);
    QFETCH(bool, reset);
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    w.bStandardSaltSolnClick(); // a marker, without unsaved data
    if (recorded) {
        w.bRecordClick();
        Ticks(w, 40);
        w.bStopClick();
    }
    f.prompts->saveChoices << SaveChoice(choice);
    if (!saveAs.isEmpty())
        f.prompts->files << dir.filePath(saveAs);
    // click() goes through the button's signal, unlike the direct handler calls used elsewhere.
    w.bNewExperiment->click();
    QVERIFY(f.prompts->questions.isEmpty());
    QCOMPARE(f.prompts->saveQuestions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts->saveQuestions.at(0),
                 QString("The recording has not been saved. Save it before starting a new "
                         "experiment?"));
    if (!saveAs.isEmpty())
        QCOMPARE(testing::SizeBeforeTrailer(dir.filePath(saveAs)), 8192 + 2 * 40);
    // A reset clears the markers, including the one from Standard Salt Solution, and all samples.
    QCOMPARE(w.Core().MarkerList().isEmpty(), reset);
    QCOMPARE(w.Core().NumPointsInBuf(), reset ? 0 : 40);
    // In every row, reset or not, the window ends in the stopped state.
    CheckEnabling(w, kStopped);
}

void TavrelMainTest::closeQuery() {
    // Nothing unsaved: the program's own question, Yes or No.
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    f.prompts->answers << Answer::No;
    // Answering No makes close() return false and keeps the window.
    QVERIFY(!w.close());
    QCOMPARE(f.prompts->questions, QStringList{"Stop Tavrel Program! Are you sure?"});
    f.prompts->questions.clear();
    w.bRecordClick();
    // Recording with the flag cleared still gets the plain yes/no question, not the save question.
    w.Core().SetUnsavedData(false); // recording, but just saved
    f.prompts->answers << Answer::No;
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(f.prompts->questions, QStringList{"Stop Tavrel Program! Are you sure?"});
    w.TimerTimer(); // recording goes on
    // Refusing to close does not stop recording: one more tick stores the first sample.
    QCOMPARE(w.Core().NumPointsInBuf(), 1);
    // A dismissed dialog counts as not closing. The second Exit gets Yes and hides the window.
    f.prompts->answers << Answer::Dismissed << Answer::Yes;
    w.mnExit->trigger();
    QVERIFY(w.isVisible());
    w.mnExit->trigger();
    QVERIFY(!w.isVisible());
    // Three questions: the second close() and the two Exit attempts, counted after the first was
    // cleared.
    QCOMPARE(f.prompts->questions.size(), 3);
}

void TavrelMainTest::resizeFloors() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    // At the designed size the chart fills its page above the scroll bar. (The test screen is
    // smaller than the window, which opens shrunk to fit; give it the designed size.)
    w.resize(887, 575 + w.menuBar()->height() + w.statusBar()->height());
    // The requested height adds the menu and status bars, so the central widget gets exactly 887
    // by 575.
    QCOMPARE(w.centralWidget()->size(), QSize(887, 575));
    const QSize page = w.ChartPage->size();
    // The buttons sit 25 + 5 px up from the page bottom, the scroll bar 17 + 2 px above them, and
    // the chart is inset 8 and 10 px.
    QCOMPARE(w.bRecord->y(), page.height() - 25 - 5);
    QCOMPARE(w.bStop->y(), w.bRecord->y());
    QCOMPARE(w.sbDisplay->y(), w.bRecord->y() - 17 - 2);
    QCOMPARE(w.scDisplay->width(), page.width() - 8 - 10);
    QCOMPARE(w.scDisplay->height(), w.sbDisplay->y() - 8);
    QCOMPARE(w.ControlsScroll->geometry(), QRect(8, 0, 233, 565));
    QCOMPARE(w.ControlsGrp->geometry(), QRect(0, 0, 233, 565));
    QCOMPARE(w.DisplayGrp->x(), 248);
    w.DisplayPage->setCurrentWidget(w.ExperimentPage);
    const QSize setup = w.ExperimentPage->size();
    // The setup picture is centred on a 560 by 513 box, but never placed closer than 4 px to the
    // page corner.
    QCOMPARE(w.ExptSetup->pos(), QPoint(std::max(4, (setup.width() - 560) / 2),
                                        std::max(4, (setup.height() - 513) / 2)));
    QCOMPARE(w.ExptSetup->PictureSize(), QSize(540, 456));

    // At its smallest the window keeps the chart, scroll bar and buttons usable; the left
    // column keeps its controls' height and scrolls, its scroll bar moving the right column over.
    w.resize(100, 100);
    // The window's minimum size turns the 100 by 100 request into kMinClientWidth by
    // kMinClientHeight.
    QCOMPARE(w.centralWidget()->size(),
             QSize(TMainFrm::kMinClientWidth, TMainFrm::kMinClientHeight));
    QCOMPARE(w.ControlsScroll->height(), TMainFrm::kMinClientHeight - 10);
    QVERIFY(w.ControlsScroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(w.scDisplay->width() >= 200 && w.scDisplay->height() >= 100);
    QVERIFY(w.bStop->geometry().right() < w.ChartPage->width());
    QVERIFY(w.bRecord->geometry().bottom() < w.ChartPage->height());

    // Below the minimum (a window manager may insist) the floors of 2 hold.
    w.centralWidget()->setMinimumSize(0, 0);
    // With the minimum removed, resizing the central widget and calling FormResize directly
    // reaches sizes the window would otherwise refuse.
    w.centralWidget()->resize(20, 10);
    w.FormResize();
    QCOMPARE(w.ControlsScroll->height(), 2);
    QCOMPARE(w.ControlsGrp->width(), 233);
    // The controls group keeps its 233 px width and its content height: the drug group's bottom
    // plus 8.
    QCOMPARE(w.ControlsGrp->height(), w.AntagonistGrp->geometry().bottom() + 1 + 8);
    QVERIFY(w.ControlsScroll->width() > 233);
    QCOMPARE(w.DisplayGrp->x(), w.ControlsScroll->geometry().right() + 8);
    // The right-hand parts shrink to their 2 px floor, while the tab page inside reaches 0.
    QCOMPARE(w.DisplayGrp->size(), QSize(2, 2));
    QCOMPARE(w.DisplayPage->size(), QSize(0, 0));
    QCOMPARE(w.sbDisplay->width(), 2);
    QCOMPARE(w.scDisplay->size(), QSize(2, 2));
    // The centred setup picture falls back to its 4,4 minimum.
    QCOMPARE(w.ExptSetup->pos(), QPoint(4, 4));
}

void TavrelMainTest::bufferFullStopsRecorder() {
    // The file is one sample short of capacity, so the first tick after Record fills the buffer.
    const int capacity = TExperimentCore::ADCBufferSize;
    const QString path = WriteRecording(dir, "nearly-full.tvl", capacity - 1);
    Fixture f = Open(path);
    TMainFrm& w = *f.frm;
    QCOMPARE(w.Core().NumPointsInBuf(), capacity - 1);
    w.bRecordClick();
    w.TimerTimer();
    QCOMPARE(w.Core().NumPointsInBuf(), capacity);
    // A full buffer stops recording by itself and warns once.
    CheckEnabling(w, kStopped);
    QCOMPARE(f.prompts->warnings.size(), 1);
    // Recording again stores nothing more and says so.
    w.bRecordClick();
    // Record on a full buffer stores nothing, leaves Record usable and warns a second time.
    w.TimerTimer();
    QCOMPARE(w.Core().NumPointsInBuf(), capacity);
    QVERIFY(w.bRecord->isEnabled());
    QCOMPARE(f.prompts->warnings.size(), 2);
    // Browsing near the end: the scroll range passes the buffer, the window does not.
    QVERIFY(w.sbDisplay->maximum() > capacity);
    // Offset capacity - 500 leaves exactly 500 stored samples to show.
    w.sbDisplay->setValue(capacity - 500);
    w.TimerTimer();
    QCOMPARE(w.scDisplay->NumPoints(), 500);
    w.sbDisplay->setValue(w.sbDisplay->maximum());
    w.TimerTimer();
    QCOMPARE(w.scDisplay->NumPoints(), 0);
    // Paint runs with the offset at the scroll maximum, past the last stored sample; the test only
    // requires that it returns.
    w.scDisplay->Paint();
}

void TavrelMainTest::windowOverExistingExperiment() {
    // A core recorded and marked with no window; the window is then built over this same core.
    TExperimentCore core(7);
    core.StartRecording();
    for (int i = 0; i < 1500; ++i)
        core.RecordTick();
    core.AddChartMarker("[Na]=120, [K]=  5 mM");
    core.StopRecording();
    auto prompts = std::make_unique<ScriptedPrompts>();
    // The checks below read core directly, so the window works on this very object rather than its
    // own.
    TMainFrm w(core, std::move(prompts));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Shown as it stands: nothing reset, no timer.
    QCOMPARE(core.NumPointsInBuf(), 1500);
    QVERIFY(!w.Timer->isActive());
    // Whatever offset the window chose, offset plus points is 1500, so the view ends at the last
    // sample.
    QCOMPARE(w.scDisplay->XOffset() + w.scDisplay->NumPoints(), 1500);
    QCOMPARE(w.scDisplay->MarkerCount(), 1);
    CheckEnabling(w, kStopped);
    // A click does what the script would.
    w.bRecordClick();
    w.TimerTimer();
    QCOMPARE(core.NumPointsInBuf(), 1501);
    // The window's Record and tick drive the outside core, which is now recording with one more
    // sample.
    QVERIFY(core.Recording());
}

// Print, Copy Data, Copy Image and Help Contents reach the chart output from the menu.
void TavrelMainTest::outputMenuCommands() {
    Fixture f = Open();
    TMainFrm& w = *f.frm;
    QVERIFY(w.mnPrint->isEnabled() && w.mnCopyData->isEnabled() && w.mnContents->isEnabled());
    w.bRecordClick();
    // With 50 samples from index 0 and the view starting at index 1, 49 points are shown.
    Ticks(w, 50); // the first Record shows the recording from index 1: 49 points

    QGuiApplication::clipboard()->clear();
    w.mnCopyData->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    // Copied rows are tab-separated and end in CRLF, starting with 0; 49 line ends mean one row
    // per shown point.
    QVERIFY(text.startsWith("0\t"));
    QVERIFY2(text.count("\r\n") == 49,
             qPrintable(QString::number(text.count("\r\n")) + ": " + text.left(120)));

    w.mnCopyImage->trigger();
    // Copy Image puts SVG data on the clipboard.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));

    // Printing is tried only when the default printer writes PDF; otherwise the test is skipped
    // here.
    if (w.Printer().outputFormat() != QPrinter::PdfFormat)
        QSKIP("a real printer is installed; printing is not tried here");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    // ChoosePdfFile takes this queued path.
    f.prompts->files << pdf;
    w.mnPrint->trigger();
    QVERIFY2(f.prompts->warnings.isEmpty(), qPrintable(f.prompts->warnings.join('\n')));
    QVERIFY(QFileInfo(pdf).size() > 1000);
    // Cancelling the file choice prints nothing and says nothing.
    w.mnPrint->trigger();
    QVERIFY(f.prompts->warnings.isEmpty());
    // A PDF that cannot be written is reported with the system's reason.
    f.prompts->files << dir.filePath("no such folder/chart.pdf");
    w.mnPrint->trigger();
    QCOMPARE(f.prompts->warnings.size(), 1);
    QCOMPARE(f.prompts->warnings.at(0), QString("The chart could not be printed."));
    QVERIFY2(f.prompts->details.at(0).contains("chart.pdf") &&
                 f.prompts->details.at(0).contains("No such file or directory"),
             qPrintable(f.prompts->details.at(0)));

    w.mnContents->trigger();
    const auto tops = QApplication::topLevelWidgets();
    // Any other visible top-level window with "Help" in its title counts as the opened help.
    QVERIFY(std::any_of(tops.begin(), tops.end(), [&](QWidget* t) {
        return t != &w && t->isVisible() && t->windowTitle().contains("Help", Qt::CaseInsensitive);
    }));
}

QTEST_MAIN(TavrelMainTest)
#include "TavrelMainTest.moc"
