// TMainFrm: construction, start-up (FormShow), the chart's set-up, the close query and the menu
// commands (new experiment, load, save, exit).
#include "TavrelMain.h"

#include "ChartOutput.h"

#include "ExperimentCore.h"
#include "HelpWindow.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"
#include "TavrelVersion.h"
#include "ValidatedEdit.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace tavrel {

namespace {

const char* const kCaption = TAVREL_CAPTION;
const int kClientWidth = 887;
const int kClientHeight = 575;

} // namespace

TMainFrm::TMainFrm(const QString& commandLineFile, std::unique_ptr<TPrompts> prompts,
                   QWidget* parent)
    : TMainFrm(std::make_unique<TExperimentCore>(), nullptr, commandLineFile, std::move(prompts),
               parent) {}

TMainFrm::TMainFrm(TExperimentCore& core, std::unique_ptr<TPrompts> prompts, QWidget* parent)
    : TMainFrm(nullptr, &core, QString(), std::move(prompts), parent) {}

TMainFrm::TMainFrm(std::unique_ptr<TExperimentCore> owned, TExperimentCore* core,
                   const QString& commandLineFile, std::unique_ptr<TPrompts> prompts,
                   QWidget* parent)
    : QMainWindow(parent), FOwnedCore(std::move(owned)), FCore(core ? core : FOwnedCore.get()),
      FPrompts(std::move(prompts)), FCommandLineFile(commandLineFile),
      FHelpSearchFolders(HelpSearchFolders()), FOwnExperiment(core == nullptr) {
    if (!FPrompts)
        FPrompts = std::make_unique<TQtPrompts>(this);
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        FDecimalSeparator = point.at(0).toLatin1();
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    CreateControls();
    CreateResponsesPage();
    CreateMenu();
    ConnectHandlers();
    ConnectCore();
    // The wheel over the chart and the End key browse the recording.
    scDisplay->installEventFilter(this);
    sbDisplay->installEventFilter(this);

    // The client area is designed at 887 x 575, below the menu, centred on the desktop.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // A window over an experiment run elsewhere is only grabbed as a picture: it keeps the
    // designed size whatever the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && FOwnExperiment)
        PlaceOnScreen(screen->availableGeometry());
}

void TMainFrm::PlaceOnScreen(const QRect& available) {
    const QMargins frame = frameGeometry() != geometry()
                               ? QMargins(geometry().left() - frameGeometry().left(),
                                          geometry().top() - frameGeometry().top(),
                                          frameGeometry().right() - geometry().right(),
                                          frameGeometry().bottom() - geometry().bottom())
                               : ExpectedWindowFrame();
    QRect wanted(QPoint(0, 0), size().grownBy(frame));
    wanted.moveCenter(available.center());
    const QRect placed = ClampIntoScreen(wanted, available);
    // At display scale 2 the designed size may not fit: the window shrinks (not below its
    // minimum) and the left column scrolls.
    resize(placed.size().shrunkBy(frame).expandedTo(minimumSizeHint()));
    move(placed.topLeft()); // a top-level window's position is its frame's
}

TMainFrm::~TMainFrm() {
    // The chart points into the experiment's buffer; let it go before the buffer does.
    if (scDisplay)
        scDisplay->SetDataBuf(nullptr, 0);
}

void TMainFrm::SetPrompts(std::unique_ptr<TPrompts> prompts) {
    FPrompts = prompts ? std::move(prompts) : std::make_unique<TQtPrompts>(this);
}

void TMainFrm::ConnectHandlers() {
    connect(Timer, &QTimer::timeout, this, &TMainFrm::TimerTimer);
    connect(bRecord, &QPushButton::clicked, this, &TMainFrm::bRecordClick);
    connect(bStop, &QPushButton::clicked, this, &TMainFrm::bStopClick);
    connect(bStimulusOn, &QPushButton::clicked, this, &TMainFrm::bStimulusOnClick);
    connect(bStimulusOff, &QPushButton::clicked, this, &TMainFrm::bStimulusOffClick);
    connect(rbSingleStimulus, &QRadioButton::clicked, this, &TMainFrm::rbSingleStimulusClick);
    connect(rbRepeatedStimulus, &QRadioButton::clicked, this, &TMainFrm::rbRepeatedStimulusClick);
    connect(bNewSaltSoln, &QPushButton::clicked, this, &TMainFrm::bNewSaltSolnClick);
    connect(bStandardSaltSoln, &QPushButton::clicked, this, &TMainFrm::bStandardSaltSolnClick);
    connect(bAddDrug, &QPushButton::clicked, this, &TMainFrm::bAddDrugClick);
    connect(Button2, &QPushButton::clicked, this, &TMainFrm::Button2Click);
    connect(bNewExperiment, &QPushButton::clicked, this, &TMainFrm::bNewExperimentClick);
    connect(mnLoadExperiment, &QAction::triggered, this, &TMainFrm::mnLoadExperimentClick);
    connect(mnSaveExperiment, &QAction::triggered, this, &TMainFrm::mnSaveExperimentClick);
    connect(mnExit, &QAction::triggered, this, &TMainFrm::mnExitClick);
    connect(mnPrint, &QAction::triggered, this, &TMainFrm::mnPrintClick);
    connect(mnPrinterSetup, &QAction::triggered, this, &TMainFrm::mnPrinterSetupClick);
    connect(mnCopyData, &QAction::triggered, this, &TMainFrm::mnCopyDataClick);
    connect(mnCopyImage, &QAction::triggered, this, &TMainFrm::mnCopyImageClick);
    connect(mnContents, &QAction::triggered, this, &TMainFrm::mnContentsClick);
    // The page that becomes visible is laid out again (the notebook sizes only that one).
    connect(DisplayPage, &QTabWidget::currentChanged, this, [this] { FormResize(); });
}

void TMainFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        // Now the real frame is known: keep the title bar on screen.
        if (const QScreen* s = screen(); s && FOwnExperiment) {
            const QRect available = s->availableGeometry();
            if (!available.contains(frameGeometry()))
                PlaceOnScreen(available);
        }
        FormShow();
    }
    FormResize();
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scDisplay && event->type() == QEvent::Wheel) {
        // The wheel over the chart moves through the recording as over its scroll bar (which
        // ignores it while recording, being disabled).
        if (sbDisplay->isEnabled())
            QCoreApplication::sendEvent(sbDisplay, event);
        return true;
    }
    if (watched == sbDisplay && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_End:
            // The scroll range runs past the recording; End shows its last points, not an
            // empty chart.
            BrowseToEnd();
            return true;
        // Qt's scroll bar inverts its arrow keys (right for the wheel and the page keys, which
        // it shares them with, wrong across): Left goes back in time, Right on.
        case Qt::Key_Left:
            sbDisplay->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return true;
        case Qt::Key_Right:
            sbDisplay->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainFrm::BrowseToEnd() {
    sbDisplay->setValue(std::max(0, FCore->NumPointsInBuf() - scDisplay->MaxPoints()));
}

void TMainFrm::SetScrollSteps() {
    // A page is the chart's width, a line a tenth of it: browsing by keys, by the wheel and by
    // clicks on the arrows and the trough moves by useful amounts, not by single samples.
    sbDisplay->setPageStep(std::max(1, scDisplay->MaxPoints()));
    sbDisplay->setSingleStep(std::max(1, scDisplay->MaxPoints() / 10));
}

void TMainFrm::HandFocus(QWidget* from, QWidget* to) {
    if (focusWidget() == from && to->isEnabled())
        to->setFocus(Qt::OtherFocusReason);
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainFrm::FormShow() {
    // 1. The help file goes to the temporary folder; a missing one shows only when asked for.
    FHelpFile = PrepareHelpFile(FHelpSearchFolders);
    // 2. The marker list lives in the experiment core, empty from its creation.
    // 3. The chart.
    ConfigureChart();
    if (!FOwnExperiment) {
        // Over an experiment that runs elsewhere: show it as it stands.
        ShowCoreState();
        return;
    }
    // 4. A fresh preparation, recorder stopped.
    InitialiseExperiment();
    // 5. The file named on the command line, when it is an experiment file.
    const QString& P = FCommandLineFile;
    if (!P.isEmpty() && QFileInfo(P).suffix().toLower() == QStringLiteral("tvl") &&
        QFileInfo::exists(P))
        LoadExperimentFromFile(P);
    // 6. From here on the recorder ticks.
    Timer->start();
}

void TMainFrm::ConfigureChart() {
    ConfigureRecordingChart(*scDisplay);
    scDisplay->SetDisplayGrid(true);
    scDisplay->ClearHorizontalCursors();
    scDisplay->AddHorizontalCursor(0, tavrel::scope::clRed, true, QString());
    scDisplay->SetHorCursor(0, 0);
    scDisplay->ClearVerticalCursors();
    scDisplay->AddVerticalCursor(-1, tavrel::scope::RGBColor(0, 128, 0), QStringLiteral("?t?y"));
    scDisplay->SetVertCursor(0, scDisplay->MaxPoints() / 2);
    SetScrollSteps();
}

bool TMainFrm::FormCloseQuery() {
    return FPrompts->AskYesNo(tr("Stop Tavrel Program! Are you sure?")) == TPrompts::Answer::Yes;
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        Timer->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainFrm::mnExitClick() {
    close();
}

void TMainFrm::bNewExperimentClick() {
    if (FCore->UnsavedData() &&
        FPrompts->AskYesNo(tr("Existing experiment will be erased! Are you sure?")) !=
            TPrompts::Answer::Yes)
        return;
    InitialiseExperiment();
}

void TMainFrm::mnLoadExperimentClick() {
    // Only an explicit No stops here.
    if (FCore->UnsavedData() &&
        FPrompts->AskYesNo(tr("Existing experiment will be overwritten! Are you sure?")) ==
            TPrompts::Answer::No)
        return;
    const QString fileName = FPrompts->ChooseOpenFile(
        tr("Load Experiment "), tr(" Nerve Expt. (*.TVL)"), QStringLiteral("TVL"));
    if (!fileName.isEmpty())
        LoadExperimentFromFile(fileName);
}

void TMainFrm::mnSaveExperimentClick() {
    const QString fileName = FPrompts->ChooseSaveFile(
        tr("Save Experiment"), tr("  Nerve Expt. (*.TVL)"), QStringLiteral("TVL"));
    if (!fileName.isEmpty())
        SaveExperimentToFile(fileName);
}

bool TMainFrm::LoadExperimentFromFile(const QString& fileName) {
    // A file that cannot be read changes nothing; the user is told which and why.
    QStringList warnings;
    const Outcome r = FCore->LoadExperimentFromFile(fileName, &warnings);
    if (!r) {
        FPrompts->Warn(tr("The experiment could not be loaded from %1.\n%2")
                           .arg(QDir::toNativeSeparators(fileName), OutcomeText(r)));
        return false;
    }
    if (!warnings.isEmpty())
        FPrompts->Warn(
            QStringLiteral("%1:\n%2").arg(QDir::toNativeSeparators(fileName), warnings.join('\n')));
    // Different from the scroll bar's 0, so the next tick shows the recording from its start.
    scDisplay->SetXOffset(-1);
    sbDisplay->setValue(0);
    sbDisplay->setMaximum(FCore->NumPointsInBuf() < 2 ? 1 : FCore->NumPointsInBuf());
    scDisplay->Invalidate();
    RefreshResponses();
    return true;
}

bool TMainFrm::SaveExperimentToFile(const QString& fileName) {
    const Outcome r =
        FCore->SaveExperimentToFile(fileName, [this] { FPrompts->Warn(tr(" Array Full ")); });
    if (!r) {
        FPrompts->Warn(tr("The experiment could not be saved to %1.\n%2")
                           .arg(QDir::toNativeSeparators(fileName), OutcomeText(r)));
        return false;
    }
    return true;
}

// Wired by the chart output and help.
QPrinter& TMainFrm::Printer() {
    // Made on first use: looking for installed printers costs time the start-up need not spend.
    if (!FPrinter)
        FPrinter = MakeChartPrinter();
    return *FPrinter;
}

void TMainFrm::ReportOutput(const Outcome& result) {
    if (!result && !result.Reason.empty())
        FPrompts->Warn(OutcomeText(result));
}

void TMainFrm::mnPrintClick() {
    if (ResponsesShown())
        return ResponsesPage->PrintClick();
    ReportOutput(PrintChart(*scDisplay, Printer(), *FPrompts));
}
void TMainFrm::mnPrinterSetupClick() {
    ShowPrinterSetup(this, Printer());
}
void TMainFrm::mnCopyDataClick() {
    if (ResponsesShown())
        return ResponsesPage->CopyRows();
    ReportOutput(CopyChartData(*scDisplay));
}
void TMainFrm::mnCopyImageClick() {
    if (ResponsesShown())
        return ResponsesPage->CopyImageClick();
    ReportOutput(CopyChartImage(*scDisplay));
}
void TMainFrm::mnContentsClick() {
    // The help opens beside the window, and at least not over the column of controls.
    ShowHelpContents(this, FHelpFile,
                     QRect(ControlsScroll->mapToGlobal(QPoint(0, 0)), ControlsScroll->size()));
}

} // namespace tavrel
