// Builds the window's controls: parents, places, sizes, captions, fonts, hints, tab order and the
// menu. Positions are absolute, as designed; FormResize moves what follows the window's size.
#include "TavrelMain.h"

#include "ChartOutput.h"
#include "ScopeDisplay.h"
#include "Translations.h"
#include "ValidatedEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTimer>

namespace tavrel {

// Creates the renderer as a child of the box, so it is deleted with the box. The file name may be
// a Qt resource path, as the apparatus picture's is.
TPictureBox::TPictureBox(const QString& fileName, QWidget* parent)
    : QWidget(parent), FRenderer(new QSvgRenderer(fileName, this)) {}

// The picture is never enlarged. For example, a 560×513 drawing in a 400×400 box is scaled to
// 400×366: the width limits it, and the height follows as 400·513/560 with the fraction dropped.
// The same drawing in a 600×600 box keeps its 560×513.
QSize TPictureBox::PictureSize() const {
    const QSize natural = FRenderer->defaultSize();
    // An empty default size, as from a file that did not load, gives an empty size, so paintEvent
    // draws into an empty rectangle and nothing shows.
    if (natural.isEmpty())
        return {};
    if (natural.width() <= width() && natural.height() <= height())
        return natural;
    return natural.scaled(size(), Qt::KeepAspectRatio);
}

void TPictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn from the top-left corner at PictureSize, so whatever is left of the box to the right
    // or below stays blank rather than the drawing being centred or stretched.
    FRenderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(PictureSize())));
}

namespace {

// The window's base font, with a pixel size rather than a point size, so the designed absolute
// positions keep fitting their text whatever the screen's DPI setting.
QFont WindowFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

// The bold caption font. The default 13 px matches WindowFont; the salt-solution labels ask for
// 15.
QFont BoldFont(int pixelSize = 13) {
    QFont font = WindowFont();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// Returns its argument with its type kept, so construction, placement and assignment fit in one
// expression.
template <class W> W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

// Every helper below sets the Qt object name from `name`, which is how tests find the controls.
QGroupBox* Group(const char* name, const QString& caption, QWidget* parent, int left, int top,
                 int width, int height) {
    auto* g = Place(new QGroupBox(caption, parent), left, top, width, height);
    g->setObjectName(QLatin1String(name));
    return g;
}

QPushButton* Button(const char* name, const QString& caption, const QString& hint, QWidget* parent,
                    int left, int top, int width, int height) {
    auto* b = Place(new QPushButton(caption, parent), left, top, width, height);
    b->setObjectName(QLatin1String(name));
    b->setFont(BoldFont());
    b->setToolTip(hint);
    // Keeps a focused button from becoming the one that Enter presses.
    b->setAutoDefault(false);
    return b;
}

// Labels size themselves to their text from the designed top-left corner.
QLabel* Label(const char* name, const QString& caption, QWidget* parent, int left, int top,
              const QFont& font = WindowFont()) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    // Sized to the caption (and its font) before the move, so the label's top-left corner is the
    // designed one and its width follows the translation.
    l->adjustSize();
    l->move(left, top);
    return l;
}

TValidatedEdit* Edit(const char* name, const QString& hint, QWidget* parent, int left, int top,
                     int width, int height) {
    auto* e = Place(new TValidatedEdit(parent), left, top, width, height);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    // The boxes read and show numbers with the locale's decimal separator, the same one the marker
    // texts use.
    e->SetDecimalSeparator(LocaleDecimalSeparator());
    return e;
}

// In the order a stored design assigns them: Value before the limits exist.
void Configure(TValidatedEdit* e, const TEntryBoxSpec& entry) {
    // Every limit, scale, unit and format comes from the entry's spec, so a box's range and
    // default are changed in kEntryBoxes, not here.
    e->SetValue(entry.Default);
    e->SetScale(entry.Scale);
    e->SetUnits(QString::fromUtf8(entry.Units));
    e->SetNumberFormat(QString::fromLatin1(entry.Format));
    e->SetLoLimit(entry.Lo);
    e->SetHiLimit(entry.Hi);
}

} // namespace

QKeySequence TMainFrm::QuitKeys() {
    // Some platforms bind nothing to Quit; the usual Ctrl+Q then.
    const QKeySequence quit(QKeySequence::Quit);
    return quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit;
}

// Maps each of the six enumerators to its box. Any other value reaches the end and gives nullptr.
TValidatedEdit* TMainFrm::EntryEdit(TEntryBox box) const {
    switch (box) {
    case TEntryBox::NaConc:
        return edNaConc;
    case TEntryBox::KConc:
        return edKConc;
    case TEntryBox::DrugConc:
        return edDrugConc;
    case TEntryBox::StimulusCurrent:
        return edStimulusCurrent;
    case TEntryBox::StimulusDuration:
        return edStimulusDuration;
    case TEntryBox::StimulusRate:
        return edStimulusRate;
    }
    return nullptr;
}

// Call once, before CreateMenu and ConnectHandlers use the controls. All positions are in pixels
// relative to each control's parent group.
void TMainFrm::CreateControls() {
    setFont(WindowFont());
    // Group captions sit on the frame's top line, so controls placed just below the caption
    // clear the frame as designed.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px; }"));
    // The central widget carries both columns. Their coordinates are relative to it, below the
    // menu bar.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    // Left column: new experiment, stimulator, salt solution, drugs. It scrolls when the window
    // is too low for it (a small screen, or display scale 2), so every control stays reachable
    // on screens where a minimum height of the whole column would push the window off screen.
    ControlsScroll = Place(new QScrollArea(client), 8, 0, 233, 569);
    // A fixed 233 px column: the horizontal bar is off and the group's width equals the area's, so
    // only vertical scrolling occurs.
    ControlsScroll->setObjectName(QStringLiteral("ControlsScroll"));
    ControlsScroll->setFrameShape(QFrame::NoFrame);
    ControlsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ControlsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not resizable, so ControlsGrp keeps its designed 233×569. When the window is lower than
    // that, the area scrolls rather than squeezing the groups together.
    ControlsScroll->setWidgetResizable(false);
    ControlsScroll->setFocusPolicy(Qt::NoFocus); // no tab stop of its own
    // Created without a parent; setWidget makes the scroll area's viewport its parent.
    ControlsGrp = Group("ControlsGrp", QString(), nullptr, 0, 0, 233, 569);
    ControlsScroll->setWidget(ControlsGrp);
    // Without this the viewport would paint in the base colour, and the column would stand out
    // from the window's background.
    ControlsScroll->viewport()->setBackgroundRole(QPalette::Window);

    TissueGrp = Group("TissueGrp", QString(), ControlsGrp, 8, 8, 209, 49);
    bNewExperiment = Button("bNewExperiment", tr("New Experiment"),
                            tr("Clear chart recording and start new experiment with new tissue"),
                            TissueGrp, 8, 13, 193, 28);

    GroupBox6 = Group("GroupBox6", tr(" Stimulator "), ControlsGrp, 8, 64, 209, 193);
    bStimulusOn = Button("bStimulusOn", tr("Stimulate Nerve"), tr("Stimulate nerve"), GroupBox6, 8,
                         20, 137, 25);
    bStimulusOff = Button("bStimulusOff", tr("Stop"), tr("Stop repeated stimulation of nerve"),
                          GroupBox6, 152, 20, 49, 25);
    GroupBox1 = Group("GroupBox1", tr(" Stimulus "), GroupBox6, 8, 48, 193, 65);
    Label5 = Label("Label5", tr("Amplitude"), GroupBox1, 8, 13);
    Label3 = Label("Label3", tr("Duration"), GroupBox1, 96, 13);
    edStimulusCurrent =
        Edit("edStimulusCurrent", tr("Nerve stimulus current"), GroupBox1, 8, 30, 73, 24);
    edStimulusDuration =
        Edit("edStimulusDuration", tr("Nerve stimulus duration"), GroupBox1, 96, 30, 89, 24);
    StimulusModeGrp = Group("StimulusModeGrp", QString(), GroupBox6, 8, 112, 193, 73);
    rbSingleStimulus = Place(new QRadioButton(tr("Single"), StimulusModeGrp), 8, 20, 65, 17);
    rbSingleStimulus->setObjectName(QStringLiteral("rbSingleStimulus"));
    rbSingleStimulus->setFont(BoldFont());
    rbSingleStimulus->setToolTip(tr("Single nerve stimulus"));
    // Single is the starting mode. The two radio buttons share StimulusModeGrp as parent, which
    // makes them exclusive.
    rbSingleStimulus->setChecked(true);
    rbRepeatedStimulus = Place(new QRadioButton(tr("Repeated"), StimulusModeGrp), 8, 40, 89, 17);
    rbRepeatedStimulus->setObjectName(QStringLiteral("rbRepeatedStimulus"));
    rbRepeatedStimulus->setFont(BoldFont());
    rbRepeatedStimulus->setToolTip(tr("Repeated nerve stimulus"));
    RatePanel = Place(new QWidget(StimulusModeGrp), 98, 16, 87, 50);
    RatePanel->setObjectName(QStringLiteral("RatePanel"));
    // Hidden to match Single being checked; the mode handlers show and hide it.
    RatePanel->hide();
    Label1 = Label("Label1", tr("Rate"), RatePanel, 2, 1);
    edStimulusRate = Edit("edStimulusRate", tr("Stimulus repeat rate"), RatePanel, 2, 17, 81, 24);

    // One hint serves both bath boxes; their accessible descriptions are set separately, per ion.
    const QString bathHint = tr("Concentration in the new salt solution (mM)");
    GroupBox5 = Group("GroupBox5", tr(" Salt Solution  "), ControlsGrp, 8, 264, 209, 145);
    Label2 = Label("Label2", tr("Sodium (Na)"), GroupBox5, 43, 24, BoldFont(15));
    edNaConc = Edit("edNaConc", bathHint, GroupBox5, 136, 24, 65, 24);
    Label6 = Label("Label6", tr("Potassium (K)"), GroupBox5, 31, 56, BoldFont(15));
    edKConc = Edit("edKConc", bathHint, GroupBox5, 136, 56, 65, 24);
    bNewSaltSoln = Button("bNewSaltSoln", tr("New Salt Solution"),
                          tr("Flush bath with new salt solution "), GroupBox5, 8, 88, 193, 20);
    bStandardSaltSoln =
        Button("bStandardSaltSoln", tr("Standard Salt Solution"),
               tr("Flush bath with standard salt solution"), GroupBox5, 8, 112, 193, 20);

    AntagonistGrp = Group("AntagonistGrp", tr(" Drugs "), ControlsGrp, 8, 416, 209, 137);
    cbDrug = Place(new QComboBox(AntagonistGrp), 8, 20, 193, 24);
    cbDrug->setObjectName(QStringLiteral("cbDrug"));
    cbDrug->setEditable(false);
    cbDrug->setToolTip(tr("Select drug to add to bath"));
    Label4 = Label("Label4", tr("Concentration"), AntagonistGrp, 36, 48);
    edDrugConc = Edit("edDrugConc", tr("Select concentration of drug to be added to bath"),
                      AntagonistGrp, 120, 48, 81, 24);
    bAddDrug = Button("bAddDrug", tr("Add Drug to Bath"), tr("Add drug to bath"), AntagonistGrp, 8,
                      80, 193, 20);
    Button2 = Button("Button2", tr("Remove All Drugs "),
                     tr("Flush bath with clean salt solution, removing all drugs"), AntagonistGrp,
                     8, 104, 193, 20);

    // Relies on kEntryBoxes listing the boxes in TEntryBox's order, from 0 to kNumEntryBoxes - 1,
    // since the index is turned back into the enumerator that EntryEdit maps to a box.
    for (std::size_t i = 0; i < kNumEntryBoxes; ++i)
        Configure(EntryEdit(static_cast<TEntryBox>(i)), kEntryBoxes[i]);

    // Right column: the chart recorder and the picture of the apparatus.
    DisplayGrp = Group("DisplayGrp", QString(), client, 248, 0, 601, 569);
    DisplayPage = Place(new QTabWidget(DisplayGrp), 8, 16, 585, 545);
    DisplayPage->setObjectName(QStringLiteral("DisplayPage"));
    // Pages are made without a parent; addTab gives them to the tab widget.
    ChartPage = new QWidget;
    ChartPage->setObjectName(QStringLiteral("ChartPage"));
    ExperimentPage = new QWidget;
    ExperimentPage->setObjectName(QStringLiteral("ExperimentPage"));
    DisplayPage->addTab(ChartPage, tr("Chart"));
    DisplayPage->addTab(ExperimentPage, tr("Experimental Setup"));
    // The chart page is the one shown first, whatever order the tabs were added in.
    DisplayPage->setCurrentWidget(ChartPage);

    scDisplay = Place(new TScopeDisplay(ChartPage), 8, 8, kRecordingChartSize.width(),
                      kRecordingChartSize.height());
    scDisplay->setObjectName(QStringLiteral("scDisplay"));
    // Design settings; FormShow overrides several of them.
    scDisplay->SetNumChannels(1);
    scDisplay->SetNumPoints(0);
    // With XMin 0 and XMax 1023, the design window shows all 1024 points that MaxPoints allows.
    scDisplay->SetMaxPoints(1024);
    scDisplay->SetXMin(0);
    scDisplay->SetXMax(1023);
    scDisplay->SetXOffset(0);
    scDisplay->SetCursorsEnabled(true);
    scDisplay->SetTScale(1.0f);
    scDisplay->SetTUnits(QStringLiteral("s"));
    scDisplay->SetTCalBar(-1.0f);
    scDisplay->SetStorageMode(false);
    scDisplay->SetRecordNumber(-1);
    scDisplay->SetDisplayGrid(true);
    // The sample range and the 2-byte sample size are set together, so the chart's vertical
    // scaling spans the full signed 16-bit range.
    scDisplay->SetMaxADCValue(32768);
    scDisplay->SetMinADCValue(-32768);
    scDisplay->SetNumBytesPerSample(2);
    scDisplay->SetFixZeroLevels(false);
    scDisplay->SetFontSize(8);

    sbDisplay = Place(new QScrollBar(Qt::Horizontal, ChartPage), 4, 408, 537, 17);
    sbDisplay->setObjectName(QStringLiteral("sbDisplay"));
    sbDisplay->setRange(0, 100);
    // Steps follow the chart's width (ConfigureChart); the keyboard browses the recording too.
    sbDisplay->setFocusPolicy(Qt::StrongFocus);
    bRecord = Button("bRecord", tr("Record"), tr("Start chart recorder running"), ChartPage, 4, 440,
                     65, 25);
    // Red text is set for the Active and Inactive groups only, so Record stays red when the window
    // loses focus but still greys out when disabled.
    QPalette red = bRecord->palette();
    red.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::red);
    bRecord->setPalette(red);
    bStop =
        Button("bStop", tr("Stop"), tr("Stop chart recorder running"), ChartPage, 72, 440, 41, 25);
    bFullView = Button("bFullView", tr("Full View"),
                       tr("Undo the chart's zoom: the whole page and the full voltage range (0)"),
                       ChartPage, 116, 440, 70, 25);
    // Widened to its size hint, but never below the designed 70 px, so a longer translated caption
    // is not cut off.
    bFullView->resize(std::max(70, bFullView->sizeHint().width()), 25);
    // The chart takes the keyboard: + and - zoom, 0 the full view, the arrows move the cursor.
    scDisplay->setFocusPolicy(Qt::StrongFocus);

    // The apparatus drawing comes from the program's Qt resources, not from a file beside it.
    ExptSetup =
        Place(new TPictureBox(QStringLiteral(":/apparatus.svg"), ExperimentPage), 8, 0, 560, 513);
    ExptSetup->setObjectName(QStringLiteral("ExptSetup"));
    // Placed under the picture by FormResize.
    AnaestheticGrp =
        Group("AnaestheticGrp", tr(" Local anaesthetic block "), ExperimentPage, 8, 466, 540, 42);
    rbClassicBlock =
        Place(new QRadioButton(tr("at rest only (classic)"), AnaestheticGrp), 8, 20, 250, 17);
    rbClassicBlock->setObjectName(QStringLiteral("rbClassicBlock"));
    rbClassicBlock->setToolTip(
        tr("Lidocaine blocks as much at every pulse as at rest: 1 / (1 + C / EC50)"));
    // Classic block is the starting choice; the two block buttons are exclusive within
    // AnaestheticGrp.
    rbClassicBlock->setChecked(true);
    rbUseDependentBlock =
        Place(new QRadioButton(tr("use-dependent"), AnaestheticGrp), 240, 20, 250, 17);
    rbUseDependentBlock->setObjectName(QStringLiteral("rbUseDependentBlock"));
    rbUseDependentBlock->setToolTip(
        tr("Lidocaine binds to open and inactivated sodium channels: each pulse of a train adds "
           "block, which wears off at rest within a second or two"));

    // Keyboard order: down the left column group by group, then the chart page.
    const QList<QWidget*> order = {bNewExperiment,    edNaConc,
                                   bNewSaltSoln,      edKConc,
                                   bStandardSaltSoln, cbDrug,
                                   edDrugConc,        bAddDrug,
                                   Button2,           bStimulusOn,
                                   edStimulusCurrent, edStimulusDuration,
                                   rbSingleStimulus,  rbRepeatedStimulus,
                                   edStimulusRate,    bStimulusOff,
                                   DisplayPage,       scDisplay,
                                   sbDisplay,         bRecord,
                                   bStop,             bFullView,
                                   rbClassicBlock,    rbUseDependentBlock};
    // Links each widget to the one after it, starting from the second: 24 widgets make 23
    // setTabOrder calls, one chain from bNewExperiment to rbUseDependentBlock.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every control carries the window's font itself: a style sheet stops fonts propagating.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(WindowFont());

    // The smallest client area that keeps the chart, its scroll bar and buttons usable; the left
    // column scrolls below its own height.
    client->setMinimumSize(kMinClientWidth, kMinClientHeight);

    // Runs after every control it names exists and after the tooltips are set, since most
    // descriptions are read from the tooltips.
    SetAccessibleTexts();

    // Only created and given its interval here; nothing starts it in this function.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(50);
}

// Builds File, Edit and Help with object names for tests, then binds the platform's standard keys.
void TMainFrm::CreateMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        // The window, not the menu, becomes each action's QObject parent; the action stays in the
        // menu it was added to.
        a->setParent(this);
        return a;
    };
    File1 = bar->addMenu(tr("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    mnLoadExperiment = item(File1, "mnLoadExperiment", tr("&Load Experiment"));
    mnSaveExperiment = item(File1, "mnSaveExperiment", tr("&Save Experiment"));
    // The submenu starts empty; UpdateRecentMenu fills it.
    mnRecent = File1->addMenu(tr("Recent &Files"));
    mnRecent->setObjectName(QStringLiteral("mnRecent"));
    File1->addSeparator()->setObjectName(QStringLiteral("N3"));
    mnNewClass = item(File1, "mnNewClass", tr("New &Class..."));
    mnOpenClass = item(File1, "mnOpenClass", tr("&Open Class..."));
    File1->addSeparator()->setObjectName(QStringLiteral("N2"));
    mnPrint = item(File1, "mnPrint", tr("&Print"));
    mnPrinterSetup = item(File1, "mnPrinterSetup", tr("P&rinter Setup"));
    File1->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnExit = item(File1, "mnExit", tr("Exit"));
    mnEdit = bar->addMenu(tr("&Edit"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnCopyData = item(mnEdit, "mnCopyData", tr("Copy Data"));
    mnCopyImage = item(mnEdit, "mnCopyImage", tr("Copy Image"));
    mnHelp = bar->addMenu(tr("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnContents = item(mnHelp, "mnContents", tr("Contents"));
    mnAbout = item(mnHelp, "mnAbout", tr("About Tavrel"));

    // The platform's usual keys, shown beside the items.
    mnLoadExperiment->setShortcut(QKeySequence::Open);
    mnSaveExperiment->setShortcut(QKeySequence::Save);
    mnPrint->setShortcut(QKeySequence::Print);
    // Uses QuitKeys rather than QKeySequence::Quit directly, so Exit has a key even where the
    // platform binds none.
    mnExit->setShortcut(QuitKeys());
    mnCopyData->setShortcut(QKeySequence::Copy);
    // A standard key that the platform leaves unbound gives the item no shortcut at all.
    mnContents->setShortcut(QKeySequence::HelpContents);
}

} // namespace tavrel
