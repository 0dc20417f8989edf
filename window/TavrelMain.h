// TMainFrm, the experiment window: the left column of experiment controls (new experiment,
// stimulator, salt solution, drugs), the chart recorder page and the apparatus page, the menu,
// and the 50 ms recorder tick. It drives an ExperimentCore, the same object the script runner
// drives, so a click does exactly what a script line does. Depends on every layer below.
#pragma once

#include "EntryBoxes.h"
#include "Outcome.h"
#include "Prompts.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;

namespace tavrel::student {
struct TClassInfo;
}
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSvgRenderer;
class QTabWidget;
class QTimer;
class TScopeDisplay;

namespace tavrel {

class TExperimentCore;
class TResponsesPage;
class TProtocolsPage;
struct TChartMarker;
class TValidatedEdit;

// A picture box for an SVG drawing: drawn at its natural size from the top-left corner, scaled
// down proportionally when the box is smaller.
class TPictureBox : public QWidget {
    Q_OBJECT
public:
    TPictureBox(const QString& fileName, QWidget* parent);
    // Size the picture is drawn at in the box's present size.
    QSize PictureSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* FRenderer;
};

class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    // A window with an experiment of its own. `commandLineFile` is opened at start-up when it
    // ends in ".tvl" (any case) and exists. Prompts default to modal Qt boxes.
    explicit TMainFrm(const QString& commandLineFile = QString(),
                      std::unique_ptr<TPrompts> prompts = nullptr, QWidget* parent = nullptr);
    // A window over an existing experiment (the script runner's screenshot): start-up shows the
    // experiment as it is, without resetting it, loading a file or starting the timer.
    explicit TMainFrm(TExperimentCore& core, std::unique_ptr<TPrompts> prompts = nullptr,
                      QWidget* parent = nullptr);
    ~TMainFrm() override;

    TExperimentCore& Core() { return *FCore; }
    TPrompts& Prompts() { return *FPrompts; }
    void SetPrompts(std::unique_ptr<TPrompts> prompts);
    // The help file shown by Help > Contents, straight from the program's resources; set by
    // FormShow.
    QString HelpFile() const { return FHelpFile; }
    // The printer that Print and Printer Setup use; the PDF printer where none is installed.
    QPrinter& Printer();
    // Where start-up looks for the help file; set before the window is first shown.
    void SetHelpSearchFolders(const QStringList& folders) { FHelpSearchFolders = folders; }
    bool Recording() const;
    // The file the recording was last loaded from or saved to; empty for a new recording.
    QString CurrentFile() const { return FCurrentFile; }
    // The name the title, the printed page and pictures give the recording: the file's name,
    // or "Untitled recording".
    QString RecordingTitle() const;
    // Works in a class from now on: every New Experiment is the student's own nerve, and the
    // title shows the class and the ID. Asks for the ID when `studentId` is empty, and first
    // offers an unsaved recording for saving. False when cancelled or the ID is not valid.
    bool OpenClass(const student::TClassInfo& info, const QString& studentId = QString());
    // File > Exit's keys: the platform's Quit, or Ctrl+Q where the platform has none.
    static QKeySequence QuitKeys();
    // The edit box of one of the six entry boxes.
    TValidatedEdit* EntryEdit(TEntryBox box) const;

    // The stimulus mode, as clicking Single or Repeated sets it (a script's screenshot shows
    // the mode the script chose).
    void SetRepeatedStimulus(bool repeated);

    // Start-up and layout.
    void FormShow();
    void FormResize();

    // The smallest client area the window can be given.
    static constexpr int kMinClientWidth = 520;
    static constexpr int kMinClientHeight = 260;

    // One tick of the recorder's 50 ms timer; tests call it directly.
    void TimerTimer();

    // Loading and saving with the outcome reported to the user; true on success.
    bool LoadExperimentFromFile(const QString& fileName);
    bool SaveExperimentToFile(const QString& fileName);

    // Opens the window centred within `available` (a screen's available area), moved and
    // shrunk as needed to lie wholly inside it.
    void PlaceOnScreen(const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls, each with its Qt object name (tests find them by it). The left column
    // scrolls inside ControlsScroll, within ControlsGrp.
    QScrollArea* ControlsScroll = nullptr;
    QGroupBox* ControlsGrp = nullptr;

    // Tissue: a new experiment.
    QGroupBox* TissueGrp = nullptr;
    QPushButton* bNewExperiment = nullptr;

    // Stimulator: on and off, the pulse's amplitude and duration, single or repeated at a rate.
    QGroupBox* StimulatorGrp = nullptr;
    QPushButton* bStimulusOn = nullptr;
    QPushButton* bStimulusOff = nullptr;
    QGroupBox* StimulusGrp = nullptr;
    QLabel* lbStimulusCurrent = nullptr;
    TValidatedEdit* edStimulusCurrent = nullptr;
    QLabel* lbStimulusDuration = nullptr;
    TValidatedEdit* edStimulusDuration = nullptr;
    QGroupBox* StimulusModeGrp = nullptr;
    QRadioButton* rbSingleStimulus = nullptr;
    QRadioButton* rbRepeatedStimulus = nullptr;
    QWidget* RatePanel = nullptr; // shown while Repeated is chosen
    QLabel* lbStimulusRate = nullptr;
    TValidatedEdit* edStimulusRate = nullptr;

    // Salt solution: the new bath's sodium and potassium, or the standard one.
    QGroupBox* SaltSolutionGrp = nullptr;
    QLabel* lbNaConc = nullptr;
    TValidatedEdit* edNaConc = nullptr;
    QLabel* lbKConc = nullptr;
    TValidatedEdit* edKConc = nullptr;
    QPushButton* bNewSaltSoln = nullptr;
    QPushButton* bStandardSaltSoln = nullptr;

    // Drugs: one added at a concentration, or all washed out.
    QGroupBox* DrugsGrp = nullptr;
    QComboBox* cbDrug = nullptr;
    QLabel* lbDrugConc = nullptr;
    TValidatedEdit* edDrugConc = nullptr;
    QPushButton* bAddDrug = nullptr;
    QPushButton* bRemoveDrugs = nullptr;

    // Right column: the pages of the chart, the apparatus, the responses and the protocols.
    QGroupBox* DisplayGrp = nullptr;
    QTabWidget* DisplayPage = nullptr;
    // Chart page: the chart, its scroll bar, Record, Stop and the full view.
    QWidget* ChartPage = nullptr;
    TScopeDisplay* scDisplay = nullptr;
    QScrollBar* sbDisplay = nullptr;
    QPushButton* bRecord = nullptr;
    QPushButton* bStop = nullptr;
    QPushButton* bFullView = nullptr; // undoes the chart's zoom
    // Experimental Setup page: the apparatus, and below it how local anaesthetics block.
    QWidget* ExperimentPage = nullptr;
    TPictureBox* ExptSetup = nullptr;
    QGroupBox* AnaestheticGrp = nullptr;
    QRadioButton* rbClassicBlock = nullptr;
    QRadioButton* rbUseDependentBlock = nullptr;
    // The measured responses, and the protocols.
    TResponsesPage* ResponsesPage = nullptr;
    TProtocolsPage* ProtocolsPage = nullptr;

    // The menu: File, Edit, Help.
    QMenu* mnFile = nullptr;
    QAction* mnLoadExperiment = nullptr;
    QAction* mnSaveExperiment = nullptr;
    QMenu* mnRecent = nullptr;      // the last files loaded or saved
    QAction* mnNewClass = nullptr;  // the teacher makes a class
    QAction* mnOpenClass = nullptr; // a student works in one
    QAction* mnPrint = nullptr;
    QAction* mnPrinterSetup = nullptr;
    QAction* mnExit = nullptr;
    QMenu* mnEdit = nullptr;
    QAction* mnCopyData = nullptr;
    QAction* mnCopyImage = nullptr;
    QMenu* mnHelp = nullptr;
    QAction* mnContents = nullptr;
    QAction* mnAbout = nullptr; // the version, the licence and where the help is

    // The recorder's 50 ms tick.
    QTimer* Timer = nullptr;

private slots:
    // The controls' handlers: tests click the controls instead.
    void bRecordClick();
    void bStopClick();
    // The chart's whole page and full voltage range again, whatever was zoomed.
    void bFullViewClick();
    void bStimulusOnClick();
    void bStimulusOffClick();
    void rbSingleStimulusClick();
    void rbRepeatedStimulusClick();
    // The preparation's local-anaesthetic block: at rest only (classic) or use-dependent.
    void rbClassicBlockClick();
    void rbUseDependentBlockClick();
    void bNewSaltSolnClick();
    void bStandardSaltSolnClick();
    void bAddDrugClick();
    void bRemoveDrugsClick();
    void bNewExperimentClick();
    void mnLoadExperimentClick();
    void mnSaveExperimentClick();
    void mnNewClassClick();
    void mnOpenClassClick();
    void mnExitClick();
    void mnPrintClick();
    void mnPrinterSetupClick();
    void mnCopyDataClick();
    void mnCopyImageClick();
    void mnContentsClick();
    void mnAboutClick();
    // The Responses page: its table measured again (recording stopped, a load), and the Chart
    // page with a sample of the recording in view under the readout cursor.
    void RefreshResponses();
    void ShowRecordingAt(int sample);

private:
    TMainFrm(std::unique_ptr<TExperimentCore> owned, TExperimentCore* core,
             const QString& commandLineFile, std::unique_ptr<TPrompts> prompts, QWidget* parent);
    void CreateControls();
    void CreateMenu();
    // The third page beside the chart and the apparatus.
    void CreateResponsesPage();
    // True while the Responses page is shown: Copy, Copy Image and Print act on it.
    bool ResponsesShown() const;
    // The fourth page: the protocols. Copy, Copy Image and Print act on it while it is shown.
    void CreateProtocolsPage();
    bool ProtocolsShown() const;
    // Accessible names and descriptions of the controls.
    void SetAccessibleTexts();
    // Line and page steps of the scroll bar from the chart's width.
    void SetScrollSteps();
    // Before `from` is disabled: when it has the keyboard focus, hand it to `to`, so the focus
    // does not fall to the next control in the chain (an edit box whose selected text the next
    // keystroke would replace).
    void HandFocus(QWidget* from, QWidget* to);
    // The last full window of the recording.
    void BrowseToEnd();
    // The chart's keys: + and - zoom the time axis, 0 the full view, Left and Right move the
    // readout cursor (with Shift ten times as far). True when the key was the chart's.
    bool ChartKey(int key, Qt::KeyboardModifiers modifiers);
    void ConnectHandlers();
    void ConfigureChart();
    void InitialiseExperiment();
    void FillDrugList();
    void SetTimeScale();
    // Recorder pieces.
    void ConnectCore();
    // Runs the model for one point, stores it and keeps the chart's window in step.
    void AddPointToChart();
    void UpdateDisplayMarkers();
    void AddChartMarker(const QString& Text);
    void ShowNewMarker(const TChartMarker& marker);
    // The window's part of the recorder reset, after the experiment has been reset.
    void ResetRecorder();
    // Over an experiment driven elsewhere: controls and chart as its state says.
    void ShowCoreState();
    // XOffset and the buffer position the chart reads from.
    void SetChartWindow(int XOffset);
    void SetChartData(int first);
    void StopRecorderBufferFull();
    // Mirrors the model's stimulator state on the two buttons.
    void UpdateStimulatorButtons();
    bool FormCloseQuery();
    // Before the recording is replaced or the window closes: true to go on. With unsaved data
    // it offers Save, Discard and Cancel (a failed or cancelled save goes back); otherwise it
    // asks `question` with Yes and No when one is given, going on unless `stopOnlyOnNo` is
    // false and the answer is not Yes.
    bool MayReplaceRecording(const QString& unsavedQuestion, const QString& question,
                             bool stopOnlyOnNo);
    // Save Experiment's dialog and save; true when the recording was saved.
    bool SaveWithDialog();
    // File > Recent, a dropped file: the Load command's confirmation, then the file.
    void LoadAfterConfirmation(const QString& fileName);
    void UpdateTitle();
    void UpdateRecentMenu();
    // Keeps `fileName` as the current and most recent file, its folder as the last used.
    void RememberFile(const QString& fileName);
    // A value a box had to limit, in the status bar.
    void ShowLimited(const QString& quantity, const QString& shown);

    std::unique_ptr<TExperimentCore> FOwnedCore;
    TExperimentCore* FCore;
    std::unique_ptr<TPrompts> FPrompts;
    QString FCommandLineFile;
    QString FHelpFile;
    std::unique_ptr<QPrinter> FPrinter;
    // A failed print or copy: `sentence` for the user, the outcome's text under Details.
    void ReportOutput(const Outcome& result, const QString& sentence);
    QString FCurrentFile;
    // A PDF file named in Printer Setup: where the next Print goes without asking.
    QString FPrintFileFromSetup;
    bool FTitleModified = false;
    QStringList FHelpSearchFolders;
    int FNumPointsDisplayed = 0;  // paging counter
    char FDecimalSeparator = '.'; // of numbers in marker texts and the boxes, the locale's
    bool FShown = false;
    bool FOwnExperiment = true;
};

} // namespace tavrel
