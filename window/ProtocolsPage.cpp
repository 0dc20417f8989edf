/*
 * Builds and runs the Protocols page. The constructor lays out the controls, connects them and
 * then fills the drug list before the protocol's parameter boxes, because the boxes' defaults read
 * the chosen drug. Choosing a protocol rebuilds the parameter rows from its spec. Choosing a drug,
 * or starting a new experiment, refreshes only the defaults that depend on the drug. Run checks
 * the boxes and hands them to the background runner; its progress reports are batched by a timer,
 * and its result is noted in the core and drawn by ShowResult. ShowResult replaces the table, both
 * charts and the sweep-set boxes on each call, and Copy and Export CSV read the result it stores.
 */
#include "ProtocolsPage.h"

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "NumberEntry.h"
#include "Prompts.h"
#include "ProtocolsPlot.h"
#include "SafeWrite.h"
#include "Translations.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChart>

#include <cmath>

namespace tavrel {

// The constructor ends by calling FillDrugs, ProtocolChanged and ShowResult with an empty result.
// Together these fill the combos and boxes, clear the views and set the buttons' enabled state.
TProtocolsPage::TProtocolsPage(TExperimentCore& core, std::function<TPrompts&()> prompts,
                               std::function<QPrinter&()> printer, int workers, QWidget* parent)
    : QWidget(parent), FCore(core), FPrompts(std::move(prompts)), FPrinter(std::move(printer)),
      FRunner(workers) {
    setObjectName(QStringLiteral("ProtocolsPage"));
    // Every number this page shows, and every number it reads from a box, uses this separator.
    FDecimalSeparator = LocaleDecimalSeparator();

    // Makes a named button with a tooltip, parented to the page so that Qt deletes it with the
    // page.
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    cbProtocol = new QComboBox(this);
    cbProtocol->setObjectName(QStringLiteral("cbProtocol"));
    cbProtocol->setAccessibleName(tr("Protocol"));
    // Each item shows the translated title and holds the registry name as data. ProtocolName and
    // SelectProtocol go by that data, not by the row.
    for (const protocols::TProtocolSpec& proto : protocols::Protocols())
        cbProtocol->addItem(ProtocolText(proto.Title), QString::fromStdString(proto.Name));
    lDrug = new QLabel(tr("Drug:"), this);
    cbDrug = new QComboBox(this);
    cbDrug->setObjectName(QStringLiteral("cbDrug"));
    cbDrug->setAccessibleName(tr("Drug"));
    lDrug->setBuddy(cbDrug);
    bRun = button("bRun", tr("Run"), tr("Run the protocol on a copy of the preparation"));
    bCancel = button("bCancel", tr("Cancel"), tr("Stop the run; what was measured is kept"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(true);
    pbProgress->setFormat(tr("%v of %m trials"));
    pbProgress->setValue(0);
    pbProgress->setAccessibleName(tr("Progress"));
    // Wide enough for its text with four-digit counts, so that "158 of 158 trials" is not cut.
    QString widest = pbProgress->format();
    widest.replace(QLatin1String("%v"), QLatin1String("9999"))
        .replace(QLatin1String("%m"), QLatin1String("9999"));
    const QFontMetrics metrics = pbProgress->fontMetrics();
    pbProgress->setMinimumWidth(metrics.horizontalAdvance(widest) + 2 * metrics.averageCharWidth());
    // What the protocol measures, and how it runs, in small grey type.
    Description = new QLabel(this);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setWordWrap(true);
    QPalette grey = Description->palette();
    grey.setColor(QPalette::WindowText, QColor(80, 80, 80));
    Description->setPalette(grey);
    QFont small = Description->font();
    // The reduced size, 0.85 of the default, is shared by Description, Details, the table and its
    // header.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Description->setFont(small);
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setWordWrap(true);
    // Selectable, so a problem message or a summary can be copied out by hand.
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = Summary->font();
    bold.setBold(true);
    Summary->setFont(bold);

    Details = new QLabel(this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setWordWrap(true);
    Details->setFont(small);
    Details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("Table"));
    // The table is read-only and selects whole rows, matching CopyRows, which copies the whole
    // table.
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->setVisible(false);
    // Each row is the font's height plus 4 pixels, so the small-type table stays compact.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 4);
    Table->setAccessibleName(tr("Protocol table"));
    Table->setFont(small);
    Table->horizontalHeader()->setFont(small);
    PlotView = new QChartView(this);
    PlotView->setObjectName(QStringLiteral("PlotView"));
    PlotView->setRenderHint(QPainter::Antialiasing);
    PlotView->setAccessibleName(tr("Plot"));
    PlotView->setMinimumHeight(150);
    SweepsView = new QChartView(this);
    SweepsView->setObjectName(QStringLiteral("SweepsView"));
    SweepsView->setRenderHint(QPainter::Antialiasing);
    SweepsView->setAccessibleName(tr("Sweeps laid over each other"));
    SweepsView->setMinimumHeight(100);

    bCopy = button("bCopy", tr("Copy"), tr("Copy the table for a spreadsheet"));
    bExportCsv = button("bExportCsv", tr("Export CSV\u2026"), tr("Save the table as a CSV file"));
    bCopyImage =
        button("bCopyImage", tr("Copy Image"), tr("Copy the plot and the sweeps as a picture"));
    bPrint =
        button("bPrint", tr("Print"), tr("Print the summary, the plot, the sweeps and the table"));

    auto* top = new QHBoxLayout;
    auto* lProtocol = new QLabel(tr("Protocol:"), this);
    lProtocol->setBuddy(cbProtocol);
    top->addWidget(lProtocol);
    top->addWidget(cbProtocol);
    top->addWidget(lDrug);
    top->addWidget(cbDrug);
    top->addWidget(bRun);
    top->addWidget(bCancel);
    top->addWidget(pbProgress, 1);
    // Empty here; ProtocolChanged fills it with one row per list parameter and holders for the
    // single values.
    FParamsBox = new QVBoxLayout;
    FParamsBox->setSpacing(2);
    auto* outputs = new QHBoxLayout;
    for (QPushButton* b : {bCopy, bExportCsv, bCopyImage, bPrint})
        outputs->addWidget(b);
    outputs->addStretch(1);

    auto* results = new QSplitter(Qt::Horizontal, this);
    results->addWidget(Table);
    results->addWidget(PlotView);
    results->setStretchFactor(0, 2);
    results->setStretchFactor(1, 3);
    // The starting widths are 230 for the table and 340 for the plot; further resizing follows the
    // 2:3 stretch.
    results->setSizes({230, 340});
    auto* stack = new QSplitter(Qt::Vertical, this);
    stack->addWidget(results);
    auto* sweepsPane = new QWidget(this);
    auto* sweepsLayout = new QVBoxLayout(sweepsPane);
    sweepsLayout->setContentsMargins(0, 0, 0, 0);
    sweepsLayout->setSpacing(1);
    // ShowResult puts the sweep-set check boxes in this row, above the sweeps chart.
    FSweepSetRow = new QHBoxLayout;
    sweepsLayout->addLayout(FSweepSetRow);
    sweepsLayout->addWidget(SweepsView, 1);
    stack->addWidget(sweepsPane);
    stack->setStretchFactor(0, 3);
    stack->setStretchFactor(1, 2);
    stack->setSizes({250, 170});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(top);
    layout->addLayout(FParamsBox);
    layout->addWidget(Description);
    layout->addWidget(Summary);
    layout->addWidget(Details);
    layout->addWidget(stack, 1);
    layout->addLayout(outputs);

    // FillDrugs blocks cbDrug's signals, so refilling the list does not reach DrugChanged.
    connect(cbProtocol, &QComboBox::currentIndexChanged, this, &TProtocolsPage::ProtocolChanged);
    connect(cbDrug, &QComboBox::currentIndexChanged, this, &TProtocolsPage::DrugChanged);
    connect(bRun, &QPushButton::clicked, this, &TProtocolsPage::RunClick);
    connect(bCancel, &QPushButton::clicked, this, &TProtocolsPage::CancelClick);
    connect(bCopy, &QPushButton::clicked, this, &TProtocolsPage::CopyRows);
    connect(bExportCsv, &QPushButton::clicked, this, &TProtocolsPage::ExportCsvClick);
    connect(bCopyImage, &QPushButton::clicked, this, &TProtocolsPage::CopyImageClick);
    connect(bPrint, &QPushButton::clicked, this, &TProtocolsPage::PrintClick);
    // A progress bar repaints at once on every new value: with a report per trial that would
    // keep the event loop busy. The latest report is shown every 50 ms instead.
    FProgressTimer = new QTimer(this);
    // The timer is single-shot and is restarted only when idle, so there is at most one repaint
    // per 50 ms. If 30 reports arrive within that time, one timeout shows the 30th report's done
    // and total.
    FProgressTimer->setSingleShot(true);
    FProgressTimer->setInterval(50);
    connect(FProgressTimer, &QTimer::timeout, this, [this] {
        pbProgress->setRange(0, FProgressTotal);
        pbProgress->setValue(FProgressDone);
    });
    connect(&FRunner, &TProtocolRunner::Progress, this, [this](int done, int total) {
        FProgressDone = done;
        FProgressTotal = total;
        if (!FProgressTimer->isActive())
            FProgressTimer->start();
    });
    // The runner's Finished signal leads to RunnerFinished, which notes the result and shows it.
    connect(&FRunner, &TProtocolRunner::Finished, this, &TProtocolsPage::RunnerFinished);
    // A new experiment draws new potencies: the drugs' default concentrations follow them.
    connect(&FCore, &TExperimentCore::ExperimentReset, this, [this] {
        // FillDrugs keeps the chosen drug if it is still listed. SetDefaults(true) then rewrites
        // only the drug-dependent boxes, so the other values the user typed stay.
        FillDrugs();
        SetDefaults(true);
    });
    FillDrugs();
    ProtocolChanged();
    ShowResult({}, {});
}

TProtocolsPage::~TProtocolsPage() = default;

// Returns null when the combo's data names no registered protocol; every caller checks for that.
const protocols::TProtocolSpec* TProtocolsPage::Info() const {
    return protocols::FindProtocol(ProtocolName());
}

std::string TProtocolsPage::ProtocolName() const {
    return cbProtocol->currentData().toString().toStdString();
}

bool TProtocolsPage::SelectProtocol(const std::string& name) {
    // On an unknown name the current choice is left as it is. Choosing the protocol already shown
    // does not change the index, so its boxes are not rebuilt.
    const int i = cbProtocol->findData(QString::fromStdString(name));
    if (i < 0)
        return false;
    cbProtocol->setCurrentIndex(i);
    return true;
}

int TProtocolsPage::DrugIndex() const {
    // The item data is the drug's table index, which may differ from its row in the combo; -1
    // means no row is chosen.
    return cbDrug->currentIndex() >= 0 ? cbDrug->currentData().toInt() : -1;
}

QLineEdit* TProtocolsPage::ParamEdit(const std::string& name) const {
    // A linear search of the current protocol's boxes; it returns nullptr when that protocol has
    // no parameter of this name.
    for (const auto& [proto, edit] : FParamEdits)
        if (proto->Name == name)
            return edit;
    return nullptr;
}

void TProtocolsPage::FillDrugs() {
    const int was = DrugIndex();
    // Signals are blocked while the list is refilled, so callers must refresh the defaults
    // themselves, as the constructor and the reset handler do.
    const QSignalBlocker block(cbDrug);
    cbDrug->clear();
    for (const model::TDrugListItem& d : FCore.Preparation().DrugList())
        cbDrug->addItem(QString::fromStdString(d.Name), d.Index);
    // The previous drug is found again by its index, not by its row. If the old index was 3 and
    // the new list holds drugs 1 and 3, row 1 is chosen; if drug 3 is gone, row 0 is chosen.
    const int at = cbDrug->findData(was);
    cbDrug->setCurrentIndex(at >= 0 ? at : 0);
}

void TProtocolsPage::ProtocolChanged() {
    // Rows before the holder of single values, whose deletion deletes its rows too.
    for (auto w = FParamWidgets.rbegin(); w != FParamWidgets.rend(); ++w)
        delete *w;
    FParamWidgets.clear();
    // These pairs point at the widgets just deleted, so they are dropped before anything can read
    // them.
    FParamEdits.clear();
    const protocols::TProtocolSpec* proto = Info();
    // With no protocol, the page is left without parameter boxes and with its previous
    // description.
    if (!proto)
        return;
    QString description = ProtocolText(proto->Description);
    // A description that carries a number gets it through %1, written with the user's separator.
    if (proto->DescriptionNumber)
        description = description.arg(PageNumber(*proto->DescriptionNumber, FDecimalSeparator));
    Description->setText(description + u' ' +
                         tr("It runs on a copy of the preparation: bath and drugs settled at "
                            "their targets, at rest before each trial, noise off; the recording "
                            "is not touched."));
    lDrug->setVisible(proto->TakesDrug);
    cbDrug->setVisible(proto->TakesDrug);
    // A list on a row of its own; single values side by side below, two to a row, so that the
    // clamp protocols' four or five keep their labels whole.
    constexpr int SinglesPerRow = 2;
    // singles holds the current holder's layout and inRow counts its rows. For a list a and
    // singles b, c, d, the result is row a, then a holder with b and c, then a holder with d.
    QHBoxLayout* singles = nullptr;
    int inRow = 0;
    for (const protocols::TParamSpec& p : proto->Params) {
        auto* label = new QLabel(ProtocolText(p.Label) + u':', this);
        label->setMinimumWidth(label->sizeHint().width()); // a cut label names nothing
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed_") + QString::fromStdString(p.Name));
        edit->setAccessibleName(ProtocolText(p.Label));
        label->setBuddy(edit);
        auto* unit = new QLabel(QString::fromStdString(p.Unit), this);
        const QString range =
            tr("from %1 to %2 %3")
                .arg(PageNumber(p.Min, FDecimalSeparator, 6),
                     PageNumber(p.Max, FDecimalSeparator, 6), QString::fromStdString(p.Unit));
        edit->setToolTip(p.IsList ? tr("Values separated by spaces, each %1").arg(range)
                                  : tr("One value %1").arg(range));
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(label);
        line->addWidget(edit, p.IsList ? 1 : 0);
        line->addWidget(unit);
        if (p.IsList) {
            FParamsBox->addWidget(row);
        } else {
            // A single value's box is fixed at the width of seven zeros plus 8 pixels; a list's
            // box stretches instead.
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                                8);
            if (!singles || inRow == SinglesPerRow) {
                inRow = 0;
                auto* holder = new QWidget(this);
                singles = new QHBoxLayout(holder);
                singles->setContentsMargins(0, 0, 0, 0);
                // The stretch is added first, and each row is inserted just before it, so the rows
                // pack to the left in the order of the spec.
                singles->addStretch(1);
                FParamsBox->addWidget(holder);
                // The holder goes into FParamWidgets before its rows, which gives the reverse
                // deletion loop above its order.
                FParamWidgets.push_back(holder);
            }
            singles->insertWidget(singles->count() - 1, row);
            ++inRow;
        }
        FParamWidgets.push_back(row);
        // Stores the spec's address, which SetDefaults, ReadParams and ParamEdit read back.
        FParamEdits.emplace_back(&p, edit);
    }
    // False: a newly built set of boxes gets every default, not only the drug-dependent ones.
    SetDefaults(false);
}

void TProtocolsPage::DrugChanged() {
    SetDefaults(true);
}

// With drugScaledOnly set, only parameters that are ScaledToDrug or have a DrugDefault are
// rewritten, and any other text the user typed stays. at() expects the defaults to hold every
// parameter of the protocol.
void TProtocolsPage::SetDefaults(bool drugScaledOnly) {
    const protocols::TProtocolSpec* proto = Info();
    if (!proto)
        return;
    const protocols::TParams defaults =
        protocols::DefaultParams(*proto, FCore.Preparation(), DrugIndex());
    for (const auto& [p, edit] : FParamEdits)
        if (!drugScaledOnly || p->ScaledToDrug || p->DrugDefault)
            edit->setText(FormatValues(defaults.at(p->Name), FDecimalSeparator));
}

// Checks the boxes in the order of the spec and stops at the first fault, so `problem` names only
// that one. The range test is written negated so that a NaN also counts as outside. With limits 0
// to 100, typing "150" gives "Label: 150 is outside 0 to 100" followed by the unit.
std::optional<protocols::TParams> TProtocolsPage::ReadParams(QString* problem) const {
    protocols::TParams params;
    for (const auto& [p, edit] : FParamEdits) {
        const QString label = ProtocolText(p->Label);
        // Any white space the user's text holds (a no-break space pasted, say) between words.
        const auto values =
            text::ReadNumberList(edit->text().simplified().toStdString(), FDecimalSeparator);
        QString fault;
        if (!values || values->empty())
            fault = tr("%1: type one or more numbers").arg(label);
        else if (!p->IsList && values->size() != 1)
            fault = tr("%1: type one number").arg(label);
        else
            for (double v : *values)
                if (!(v >= p->Min && v <= p->Max)) {
                    fault = tr("%1: %2 is outside %3 to %4 %5")
                                .arg(label, PageNumber(v, FDecimalSeparator, 6),
                                     PageNumber(p->Min, FDecimalSeparator, 6),
                                     PageNumber(p->Max, FDecimalSeparator, 6),
                                     QString::fromStdString(p->Unit));
                    break;
                }
        if (!fault.isEmpty()) {
            if (problem)
                *problem = fault;
            return std::nullopt;
        }
        // A single value is also stored as a list, holding one element.
        params[p->Name] = *values;
    }
    return params;
}

void TProtocolsPage::RunClick() {
    // A click during a run does nothing, so the boxes are never read twice for one run.
    if (Running())
        return;
    QString problem;
    const std::optional<protocols::TParams> params = ReadParams(&problem);
    if (!params) {
        // When the input is wrong, the reason replaces the summary and nothing starts; the
        // previous result's table and charts stay.
        Summary->setText(problem);
        return;
    }
    const protocols::TProtocolSpec* proto = Info();
    // Protocols that take no drug are given -1, whatever the drug combo shows.
    const int drug = proto && proto->TakesDrug ? DrugIndex() : -1;
    // The start point is taken from the core before the runner starts, so that it comes before
    // anything the run produces.
    const TExperimentCore::TProtocolStart start = FCore.ProtocolStart();
    if (!proto || !FRunner.Start(proto->Name, FCore.Preparation(), *params, drug))
        return;
    // FRunGiven is set only after Start has succeeded, so a failed start leaves the last run's
    // values in place.
    FRunGiven = {start, drug, *params};
    // The bar shows 0 of 1 until the first report sets the real total.
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    Summary->setText(tr("Running\u2026"));
    UpdateButtons();
}

void TProtocolsPage::CancelClick() {
    FRunner.Cancel();
}

void TProtocolsPage::RunnerFinished() {
    // Stops a pending timeout. Otherwise it could fire after ShowResult and put back a stale
    // estimated total.
    FProgressTimer->stop();
    // The recording keeps what was measured on it, for a replay to repeat (the core drops a run
    // begun on an experiment that has since been replaced).
    const protocols::TResult& result = FRunner.Result();
    // Only a completed run is noted in the core; a failed or cancelled one is shown but not kept.
    if (!result.Failure && !result.Cancelled)
        FCore.NoteProtocolRun(
            FRunGiven.Start, MakeProtocolRun(FRunner.ResultName(), FRunGiven.Drug, FRunGiven.Params,
                                             protocols::SummaryLine(FRunner.ResultName(), result)));
    ShowResult(FRunner.ResultName(), FRunner.Result());
    // Emitted after the result is shown, so a listener sees the new table and charts.
    emit RunFinished();
}

void TProtocolsPage::UpdateButtons() {
    const bool running = Running();
    bRun->setEnabled(!running);
    bCancel->setEnabled(running);
    cbProtocol->setEnabled(!running);
    cbDrug->setEnabled(!running);
    // The output buttons need a result with columns and no run going; the empty start-up result
    // has no columns.
    const bool any = !FResult.Table.Columns.empty();
    for (QPushButton* b : {bCopy, bExportCsv, bCopyImage, bPrint})
        b->setEnabled(any && !running);
}

// Replaces the stored result and name, then rebuilds everything from the copy. A row with fewer
// cells than there are columns leaves the rest blank, and the items belong to the table.
void TProtocolsPage::ShowResult(const std::string& name, const protocols::TResult& result) {
    FResult = result;
    FResultName = name;
    const protocols::TTable& t = FResult.Table;
    Table->clear();
    Table->setColumnCount(static_cast<int>(t.Columns.size()));
    Table->setRowCount(static_cast<int>(t.Rows.size()));
    QStringList headers;
    for (const std::string& c : t.Columns)
        headers << QString::fromStdString(c);
    Table->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < static_cast<int>(t.Rows.size()); ++r) {
        const auto& row = t.Rows[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(
                protocols::CellText(row[static_cast<size_t>(c)], FDecimalSeparator)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Table->setItem(r, c, item);
        }
    }
    Table->resizeColumnsToContents();

    // An empty chart stands in when there is no plot, so the view never holds null. The old chart
    // is deleted only after the view has let it go.
    QChart* plot = FResult.Plots.empty() ? new QChart
                                         : MakePlotChart(FResult.Plots.front(), FDecimalSeparator);
    QChart* oldPlot = PlotView->chart();
    PlotView->setChart(plot);
    delete oldPlot;
    // The previous result's boxes are removed. Boxes are made only when there are two or more
    // sets, so a single set is always drawn.
    for (QCheckBox* box : SweepSetBoxes)
        delete box;
    SweepSetBoxes.clear();
    if (FResult.Sweeps.size() > 1) {
        for (const protocols::TTraceSet& set : FResult.Sweeps) {
            auto* box = new QCheckBox(ProtocolText(set.Title), this);
            box->setChecked(true);
            // The set's colour in the chart, so the box reads as its legend.
            QPalette palette = box->palette();
            palette.setColor(QPalette::WindowText,
                             SweepSetColor(static_cast<size_t>(SweepSetBoxes.size())));
            box->setPalette(palette);
            // Each toggle rebuilds the whole sweeps chart from the boxes' current states.
            connect(box, &QCheckBox::toggled, this, &TProtocolsPage::ShowSweeps);
            FSweepSetRow->addWidget(box);
            SweepSetBoxes.push_back(box);
        }
    }
    ShowSweeps();

    QString text = SummaryText(FResult, FDecimalSeparator);
    // The trial count is appended only for a named result, so the empty start-up result shows the
    // plain summary.
    if (!name.empty())
        text += tr("; trials: %1").arg(FResult.Trials);
    Summary->setText(text);
    Details->setText(SummaryText(FResult, FDecimalSeparator, true));
    // The details line is hidden when the detailed summary has nothing to say.
    Details->setVisible(!Details->text().isEmpty());
    // The total was an estimate while the searches ran: now it is what was run.
    if (!FResult.Cancelled && FResult.Trials > 0) {
        pbProgress->setRange(0, FResult.Trials);
        pbProgress->setValue(FResult.Trials);
    }
    UpdateButtons();
}

std::vector<bool> TProtocolsPage::ShownSweepSets() const {
    // Holds one flag per box, in set order; it is empty when the result has fewer than two sets.
    std::vector<bool> shown;
    for (const QCheckBox* box : SweepSetBoxes)
        shown.push_back(box->isChecked());
    return shown;
}

void TProtocolsPage::ShowSweeps() {
    // Built the same way as the plot: an empty chart when there are no sweeps, and the old chart
    // deleted after it is replaced.
    QChart* sweeps = FResult.Sweeps.empty()
                         ? new QChart
                         : MakeSweepsChart(FResult.Sweeps, ShownSweepSets(), FDecimalSeparator);
    QChart* old = SweepsView->chart();
    SweepsView->setChart(sweeps);
    delete old;
}

QString TProtocolsPage::CopyText() const {
    // Before any run this is empty text, which CopyRows then puts on the clipboard.
    if (FResult.Table.Columns.empty())
        return {};
    return QString::fromStdString(protocols::TableTabText(FResult.Table, FDecimalSeparator));
}

void TProtocolsPage::CopyRows() {
    QApplication::clipboard()->setText(CopyText());
}

Outcome TProtocolsPage::ExportCsv(const QString& fileName) const {
    const std::filesystem::path path = NativePath(fileName);
    // The target is checked first, and its failure is returned without writing anything. Unlike
    // the tab text, TableCsv is not given the user's separator.
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    const std::string text = protocols::TableCsv(FResult.Table);
    return files::WriteFileSafely(path, text.data(), text.size());
}

void TProtocolsPage::ExportCsvClick() {
    const QString fileName = FPrompts().ChooseSaveFile(
        tr("Export Protocol Table"), tr("Comma-separated values (*.csv)"), QStringLiteral("csv"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (fileName.isEmpty())
        return;
    const Outcome r = ExportCsv(fileName);
    if (!r)
        FPrompts().Warn(tr("The table could not be written to %1.\n%2")
                            .arg(QDir::toNativeSeparators(fileName), OutcomeText(r)));
}

} // namespace tavrel
