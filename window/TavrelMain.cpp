// TMainFrm: construction, start-up (FormShow), the chart's set-up, the close query and the menu
// commands (new experiment, load, save, exit).
#include "TavrelMain.h"

#include "About.h"
#include "ClassSession.h"

#include "ChartOutput.h"

#include "ExperimentCore.h"
#include "HelpWindow.h"
#include "OutcomeText.h"
#include "ProtocolsPage.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"
#include "TavrelVersion.h"
#include "Translations.h"
#include "ValidatedEdit.h"
#include "WindowPlacement.h"
#include "WindowSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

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
    FDecimalSeparator = LocaleDecimalSeparator();
    setObjectName(QStringLiteral("MainFrm"));
    CreateControls();
    CreateResponsesPage();
    CreateProtocolsPage();
    CreateMenu();
    UpdateTitle();
    ConnectHandlers();
    ConnectCore();
    // The wheel over the chart and the End key browse the recording.
    scDisplay->installEventFilter(this);
    sbDisplay->installEventFilter(this);
    // Enter presses a focused button as Space does.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->installEventFilter(this);

    // The client area is designed at 887 x 575, between the menu and the status bar, centred
    // on the desktop.
    resize(kClientWidth,
           kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // A window over an experiment run elsewhere is only grabbed as a picture: it keeps the
    // designed size whatever the screen, and it neither reads nor writes the user's settings.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && FOwnExperiment)
        PlaceOnScreen(screen->availableGeometry());
    if (FOwnExperiment) {
        setAcceptDrops(true);
        // Where the user left the window last time; showEvent keeps it on the screen.
        if (const QByteArray geometry = TWindowSettings::Geometry(); !geometry.isEmpty())
            restoreGeometry(geometry);
        FPrompts->SetStartFolder(TWindowSettings::LastFolder());
        UpdateRecentMenu();
        if (!TWindowSettings::Usable())
            statusBar()->showMessage(
                tr("The settings file %1 is not a regular file: the defaults are used and no "
                   "settings are kept.")
                    .arg(QDir::toNativeSeparators(TWindowSettings::FileName())));
    }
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
    const QString folder = FPrompts ? FPrompts->StartFolder() : QString();
    FPrompts = prompts ? std::move(prompts) : std::make_unique<TQtPrompts>(this);
    FPrompts->SetStartFolder(folder);
}

QString TMainFrm::RecordingTitle() const {
    return FCurrentFile.isEmpty() ? tr("Untitled recording") : QFileInfo(FCurrentFile).fileName();
}

void TMainFrm::UpdateTitle() {
    // The file, the unsaved mark, then the program's caption.
    if (const auto& session = FCore->ClassSession())
        setWindowTitle(tr("%1[*] - %2 - %3")
                           .arg(RecordingTitle(), classroom::SessionTitle(*session),
                                QString::fromLatin1(kCaption)));
    else
        setWindowTitle(tr("%1[*] - %2").arg(RecordingTitle(), QString::fromLatin1(kCaption)));
    FTitleModified = FCore->UnsavedData();
    setWindowModified(FTitleModified);
}

void TMainFrm::UpdateRecentMenu() {
    mnRecent->clear();
    const QStringList files = FOwnExperiment ? TWindowSettings::RecentFiles() : QStringList();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QString name = QFileInfo(file).fileName();
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = mnRecent->addAction(tr("&%1 %2").arg(i + 1).arg(name));
        a->setToolTip(QDir::toNativeSeparators(file));
        a->setStatusTip(QDir::toNativeSeparators(file));
        a->setData(file);
        connect(a, &QAction::triggered, this, [this, file] { LoadAfterConfirmation(file); });
    }
    mnRecent->setEnabled(!files.isEmpty());
}

void TMainFrm::RememberFile(const QString& fileName) {
    FCurrentFile = QFileInfo(fileName).absoluteFilePath();
    const QString folder = QFileInfo(FCurrentFile).absolutePath();
    FPrompts->SetStartFolder(folder);
    if (FOwnExperiment) {
        TWindowSettings::AddRecentFile(FCurrentFile);
        TWindowSettings::SetLastFolder(folder);
        UpdateRecentMenu();
    }
    UpdateTitle();
}

void TMainFrm::ShowLimited(const QString& quantity, const QString& shown) {
    statusBar()->showMessage(tr("%1 limited to %2").arg(quantity, shown.trimmed()), 8000);
}

void TMainFrm::ConnectHandlers() {
    connect(Timer, &QTimer::timeout, this, &TMainFrm::TimerTimer);
    connect(bRecord, &QPushButton::clicked, this, &TMainFrm::bRecordClick);
    connect(bStop, &QPushButton::clicked, this, &TMainFrm::bStopClick);
    connect(bFullView, &QPushButton::clicked, this, &TMainFrm::bFullViewClick);
    connect(bStimulusOn, &QPushButton::clicked, this, &TMainFrm::bStimulusOnClick);
    connect(bStimulusOff, &QPushButton::clicked, this, &TMainFrm::bStimulusOffClick);
    connect(rbSingleStimulus, &QRadioButton::clicked, this, &TMainFrm::rbSingleStimulusClick);
    connect(rbRepeatedStimulus, &QRadioButton::clicked, this, &TMainFrm::rbRepeatedStimulusClick);
    connect(rbClassicBlock, &QRadioButton::clicked, this, &TMainFrm::rbClassicBlockClick);
    connect(rbUseDependentBlock, &QRadioButton::clicked, this,
            &TMainFrm::rbUseDependentBlockClick);
    connect(bNewSaltSoln, &QPushButton::clicked, this, &TMainFrm::bNewSaltSolnClick);
    connect(bStandardSaltSoln, &QPushButton::clicked, this, &TMainFrm::bStandardSaltSolnClick);
    connect(bAddDrug, &QPushButton::clicked, this, &TMainFrm::bAddDrugClick);
    connect(Button2, &QPushButton::clicked, this, &TMainFrm::Button2Click);
    connect(bNewExperiment, &QPushButton::clicked, this, &TMainFrm::bNewExperimentClick);
    connect(mnLoadExperiment, &QAction::triggered, this, &TMainFrm::mnLoadExperimentClick);
    connect(mnSaveExperiment, &QAction::triggered, this, &TMainFrm::mnSaveExperimentClick);
    connect(mnExit, &QAction::triggered, this, &TMainFrm::mnExitClick);
    connect(mnNewClass, &QAction::triggered, this, &TMainFrm::mnNewClassClick);
    connect(mnOpenClass, &QAction::triggered, this, &TMainFrm::mnOpenClassClick);
    connect(mnPrint, &QAction::triggered, this, &TMainFrm::mnPrintClick);
    connect(mnPrinterSetup, &QAction::triggered, this, &TMainFrm::mnPrinterSetupClick);
    connect(mnCopyData, &QAction::triggered, this, &TMainFrm::mnCopyDataClick);
    connect(mnCopyImage, &QAction::triggered, this, &TMainFrm::mnCopyImageClick);
    connect(mnContents, &QAction::triggered, this, &TMainFrm::mnContentsClick);
    connect(mnAbout, &QAction::triggered, this, &TMainFrm::mnAboutClick);
    // The page that becomes visible is laid out again (the notebook sizes only that one).
    connect(DisplayPage, &QTabWidget::currentChanged, this, [this] { FormResize(); });

    // A limited value is said, not passed over silently.
    const std::array<std::pair<TValidatedEdit*, QString>, kNumEntryBoxes> quantities{{
        {edNaConc, tr("Sodium")},
        {edKConc, tr("Potassium")},
        {edDrugConc, tr("Concentration")},
        {edStimulusCurrent, tr("Amplitude")},
        {edStimulusDuration, tr("Duration")},
        {edStimulusRate, tr("Rate")},
    }};
    for (const auto& [box, quantity] : quantities)
        connect(box, &TValidatedEdit::ValueLimited, this,
                [this, quantity](const QString& shown) { ShowLimited(quantity, shown); });
    // Doses are small: 1 uM is easier to type than 1e-6.
    edDrugConc->SetUnitSuffixes(MolarSuffixes());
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
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        if (watched == scDisplay && ChartKey(key->key(), key->modifiers()))
            return true;
    }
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

bool TMainFrm::ChartKey(int key, Qt::KeyboardModifiers modifiers) {
    const int window = scDisplay->XMax() - scDisplay->XMin();
    const int step = std::max(1, window / 100) * (modifiers & Qt::ShiftModifier ? 10 : 1);
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        scDisplay->XZoom(-50.0f);
        break;
    case Qt::Key_Minus:
        scDisplay->XZoom(100.0f);
        break;
    case Qt::Key_0:
        bFullViewClick();
        return true;
    case Qt::Key_Left:
        scDisplay->MoveActiveVerticalCursor(-step);
        return true;
    case Qt::Key_Right:
        scDisplay->MoveActiveVerticalCursor(step);
        return true;
    default:
        return false;
    }
    // The zoomed window keeps the newest point in view while recording.
    if (Recording())
        scDisplay->KeepPointInView(FCore->NumPointsInBuf() - 1 - scDisplay->XOffset());
    scDisplay->Invalidate();
    return true;
}

void TMainFrm::bFullViewClick() {
    scDisplay->ResetZoom(RecordingChartSettings());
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
    // 1. The help is shown from where it is found (the program's resources); nothing is copied.
    // A missing one shows only when asked for.
    FHelpFile = FindHelpFile(FHelpSearchFolders);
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
    // 5. The file named on the command line, whatever its name: a recording is known by its
    // content, and a file that is none (or is missing) is refused with a plain message.
    const QString& P = FCommandLineFile;
    if (!P.isEmpty())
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

bool TMainFrm::MayReplaceRecording(const QString& unsavedQuestion, const QString& question,
                                   bool stopOnlyOnNo) {
    if (FCore->UnsavedData()) {
        switch (FPrompts->AskSaveChanges(unsavedQuestion)) {
        case TPrompts::SaveChoice::Save:
            return SaveWithDialog();
        case TPrompts::SaveChoice::Discard:
            return true;
        case TPrompts::SaveChoice::Cancel:
            return false;
        }
        return false;
    }
    if (question.isEmpty())
        return true;
    const TPrompts::Answer a = FPrompts->AskYesNo(question);
    return stopOnlyOnNo ? a != TPrompts::Answer::No : a == TPrompts::Answer::Yes;
}

bool TMainFrm::FormCloseQuery() {
    // An unsaved recording is offered for saving: one slip must not lose a practical's work.
    return MayReplaceRecording(
        tr("The recording has not been saved. Save it before closing Tavrel?"),
        tr("Stop Tavrel Program! Are you sure?"), false);
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        Timer->stop();
        if (FOwnExperiment)
            TWindowSettings::SetGeometry(saveGeometry());
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainFrm::mnExitClick() {
    close();
}

void TMainFrm::bNewExperimentClick() {
    // Nothing unsaved: no question, as before.
    if (!MayReplaceRecording(
            tr("The recording has not been saved. Save it before starting a new experiment?"),
            QString(), false))
        return;
    InitialiseExperiment();
}

void TMainFrm::LoadAfterConfirmation(const QString& fileName) {
    if (!MayReplaceRecording(
            tr("The recording has not been saved. Save it before loading another?"), QString(),
            true))
        return;
    LoadExperimentFromFile(fileName);
}

void TMainFrm::mnLoadExperimentClick() {
    if (!MayReplaceRecording(
            tr("The recording has not been saved. Save it before loading another?"), QString(),
            true))
        return;
    const QString fileName = FPrompts->ChooseOpenFile(
        tr("Load Experiment "), tr(" Nerve Expt. (*.TVL)"), QStringLiteral("TVL"));
    if (!fileName.isEmpty())
        LoadExperimentFromFile(fileName);
}

bool TMainFrm::SaveWithDialog() {
    const QString fileName =
        FPrompts->ChooseSaveFile(tr("Save Experiment"),
                                 tr("  Nerve Expt. (*.TVL)"), QStringLiteral("TVL"));
    return !fileName.isEmpty() && SaveExperimentToFile(fileName);
}

void TMainFrm::mnSaveExperimentClick() {
    SaveWithDialog();
}

namespace {

// The first local file among dropped URLs that begins as a recording does, whatever its name
// (a recording is known by its content); empty when there is none.
QString DroppedRecording(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        const QString file = url.toLocalFile();
        // Only a regular file is opened: a pipe would block.
        if (!url.isLocalFile() || !QFileInfo(file).isFile())
            continue;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray start = f.read(64);
            if (files::BeginsLikeRecording(start.constData(), static_cast<size_t>(start.size())))
                return file;
        }
    }
    return {};
}

} // namespace

void TMainFrm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedRecording(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainFrm::dropEvent(QDropEvent* event) {
    const QString file = DroppedRecording(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // Loaded once the drop has finished, so the question box does not hold up the dragging
    // program.
    QTimer::singleShot(0, this, [this, file] { LoadAfterConfirmation(file); });
}

bool TMainFrm::LoadExperimentFromFile(const QString& fileName) {
    // A file that cannot be read changes nothing; the user is told which and why.
    QStringList warnings;
    int32_t samplesRead = 0;
    const Outcome r = FCore->LoadExperimentFromFile(fileName, &warnings, &samplesRead);
    const QString details = [&] {
        QStringList lines{QDir::toNativeSeparators(fileName)};
        if (!r)
            lines << QString::fromStdString(r.Reason);
        return (lines + warnings).join(u'\n');
    }();
    if (!r) {
        FPrompts->WarnWithDetails(OutcomeSentence(r, QFileInfo(fileName).fileName()), details);
        // A file that is gone, or is no recording, leaves the recent files.
        const bool noRecording =
            r.Kind == OutcomeKind::NotFound || r.Kind == OutcomeKind::NotARecording ||
            r.Kind == OutcomeKind::TooShort || r.Kind == OutcomeKind::NotRegularFile;
        if (FOwnExperiment && (noRecording || !QFileInfo::exists(fileName)))
            TWindowSettings::RemoveRecentFile(fileName);
        UpdateRecentMenu();
        return false;
    }
    const int32_t n = FCore->NumPointsInBuf();
    if (samplesRead < n)
        FPrompts->WarnWithDetails(
            tr("The file %1 was cut short: only %2 of its %3 samples could be read, and the "
               "missing %4 are shown as 0 mV.")
                .arg(QFileInfo(fileName).fileName())
                .arg(samplesRead)
                .arg(n)
                .arg(n - samplesRead),
            details);
    else if (!warnings.isEmpty())
        FPrompts->WarnWithDetails(
            tr("Parts of the file %1 could not be read as they stand; the recording was loaded "
               "as far as it could be.")
                .arg(QFileInfo(fileName).fileName()),
            details);
    RememberFile(fileName);
    // Different from the scroll bar's 0, so the next tick shows the recording from its start.
    scDisplay->SetXOffset(-1);
    sbDisplay->setValue(0);
    sbDisplay->setMaximum(FCore->NumPointsInBuf() < 2 ? 1 : FCore->NumPointsInBuf());
    scDisplay->Invalidate();
    RefreshResponses();
    return true;
}

bool TMainFrm::SaveExperimentToFile(const QString& fileName) {
    const Outcome r = FCore->SaveExperimentToFile(fileName);
    if (!r) {
        FPrompts->WarnWithDetails(
            tr("The recording could not be saved as %1.").arg(QFileInfo(fileName).fileName()),
            QDir::toNativeSeparators(fileName) + u'\n' + OutcomeText(r, fileName));
        return false;
    }
    RememberFile(fileName);
    return true;
}

// Wired by the chart output and help.
QPrinter& TMainFrm::Printer() {
    // Made on first use: looking for installed printers costs time the start-up need not spend.
    if (!FPrinter)
        FPrinter = MakeChartPrinter();
    return *FPrinter;
}

void TMainFrm::ReportOutput(const Outcome& result, const QString& sentence) {
    if (!result && !result.Reason.empty())
        FPrompts->WarnWithDetails(sentence, OutcomeText(result));
}

void TMainFrm::mnPrintClick() {
    if (ResponsesShown())
        return ResponsesPage->PrintClick();
    if (ProtocolsShown())
        return ProtocolsPage->PrintClick();
    ReportOutput(
        PrintChart(*scDisplay, Printer(), *FPrompts, RecordingTitle(), FPrintFileFromSetup),
        tr("The chart could not be printed."));
}
void TMainFrm::mnPrinterSetupClick() {
    QPrinter& printer = Printer();
    if (!FPrompts->SetUpPrinter(printer))
        return;
    // A PDF file chosen here is where Print goes, without asking again.
    FPrintFileFromSetup =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}
void TMainFrm::mnCopyDataClick() {
    if (ResponsesShown())
        return ResponsesPage->CopyRows();
    if (ProtocolsShown())
        return ProtocolsPage->CopyRows();
    ReportOutput(CopyChartData(*scDisplay), tr("The chart's data could not be copied."));
}
void TMainFrm::mnCopyImageClick() {
    if (ResponsesShown())
        return ResponsesPage->CopyImageClick();
    if (ProtocolsShown())
        return ProtocolsPage->CopyImageClick();
    ReportOutput(CopyChartImage(*scDisplay, RecordingTitle()),
                 tr("The chart's picture could not be copied."));
}
void TMainFrm::mnAboutClick() {
    FPrompts->Inform(tr("About Tavrel"),
                     AboutText(DocumentationFolder(QCoreApplication::applicationDirPath())));
}
void TMainFrm::mnContentsClick() {
    // The help opens beside the window; where there is no room, over the chart's older part,
    // clear of the column of controls and of the right part of the chart, where the recorder
    // fills its page and a stopped recording ends.
    const QSize chart = scDisplay->size();
    ShowHelpContents(this, FHelpFile,
                     QRect(ControlsScroll->mapToGlobal(QPoint(0, 0)), ControlsScroll->size()),
                     QRect(scDisplay->mapToGlobal(QPoint(chart.width() * 3 / 5, 0)),
                           QSize(chart.width() - chart.width() * 3 / 5, chart.height())));
}

} // namespace tavrel
