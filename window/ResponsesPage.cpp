/*
 * Hosts the Responses table, its summary line and a scope display that overlays the sweeps of the
 * selected rows. Rows come from TExperimentCore. An experiment reset marks them stale, and they
 * are recomputed at once when the page is visible, otherwise on the next show or the next public
 * accessor. Each selection change rebuilds the overlay: sweeps are cut from the core's trace at
 * the selected onsets, one scope channel per sweep, with a colour list beside it as the legend.
 * The buttons copy the rows as text, export CSV, and copy or print the overlay picture.
 */
#include "ResponsesPage.h"

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "Format.h"
#include "Prompts.h"
#include "ResponsesModel.h"
#include "ScopeDisplay.h"
#include "Translations.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

// Distinct on white paper and on screen, and none of them the cursors' red or green.
using scope::RGBColor;
// Ten colours with no pure red or green, so that no sweep colour matches the cursors.
constexpr scope::TColor kSweepColors[] = {
    RGBColor(0, 0, 200),   RGBColor(220, 110, 0), RGBColor(150, 0, 150), RGBColor(0, 140, 140),
    RGBColor(120, 80, 0),  RGBColor(230, 0, 120), RGBColor(90, 90, 90),  RGBColor(0, 90, 200),
    RGBColor(160, 160, 0), RGBColor(100, 0, 40),
};
constexpr int kNumSweepColors = static_cast<int>(std::size(kSweepColors));

} // namespace

TResponsesPage::TResponsesPage(TExperimentCore& core, std::function<TPrompts&()> prompts,
                               std::function<QPrinter&()> printer, QWidget* parent)
    : QWidget(parent), FCore(core), FPrompts(std::move(prompts)), FPrinter(std::move(printer)) {
    setObjectName(QStringLiteral("ResponsesPage"));
    // Read once here; the same separator is then passed to the model, the scope display and every
    // number this page writes.
    FDecimalSeparator = LocaleDecimalSeparator();

    // Each button gets an object name, so that it can be found by that name.
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    bCopy = button("bCopy", tr("Copy"), tr("Copy the selected rows, or all, for a spreadsheet"));
    bExportCsv = button("bExportCsv", tr("Export CSV\u2026"), tr("Save the table as a CSV file"));
    bCopyImage =
        button("bCopyImage", tr("Copy Image"), tr("Copy the overlaid sweeps as a picture"));
    bPrint = button("bPrint", tr("Print"), tr("Print the overlaid sweeps"));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setWordWrap(true);
    OverlayCount = new QLabel(this);
    OverlayCount->setObjectName(QStringLiteral("OverlayCount"));

    Model = new TResponsesModel(this);
    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setModel(Model);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->setWordWrap(false);
    // Every row is one line: the view never measures rows one by one.
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height comes from the font plus 4 pixels, so one line of text fits without the view
    // measuring any cell.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 4);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Table->setAccessibleName(tr("Responses"));
    Table->setAccessibleDescription(
        tr("One row per stimulus: the pulse, the bath and the response"));

    scOverlay = new TScopeDisplay(this);
    scOverlay->setObjectName(QStringLiteral("scOverlay"));
    scOverlay->setMinimumHeight(160);
    // Zoom is turned off on both axes, and the x range is set entirely by UpdateOverlay.
    scOverlay->SetZoomDisableVertical(true);
    scOverlay->SetScreenLegend(false);
    scOverlay->SetZoomDisableHorizontal(true);
    scOverlay->SetDisableChannelVisibilityButton(true);
    scOverlay->SetDisplayGrid(true);
    scOverlay->SetDecimalSeparator(FDecimalSeparator);
    scOverlay->setAccessibleName(tr("Overlaid sweeps"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bCopy, bExportCsv, bCopyImage, bPrint})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The summary has a line of its own: beside the buttons a large scale cuts it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(Summary);
    layout->addWidget(Table, 1);
    layout->addWidget(OverlayCount);
    // The legend beside the chart in a list of its own, which scrolls rather than cutting a
    // line at any window size.
    Legend = new QListWidget(this);
    Legend->setObjectName(QStringLiteral("Legend"));
    Legend->setSelectionMode(QAbstractItemView::NoSelection);
    Legend->setFocusPolicy(Qt::NoFocus);
    Legend->setAccessibleName(tr("Legend of the overlaid sweeps"));
    auto* overlay = new QHBoxLayout;
    overlay->addWidget(scOverlay, 3);
    overlay->addWidget(Legend, 2);
    layout->addLayout(overlay, 1);

    connect(bCopy, &QPushButton::clicked, this, &TResponsesPage::CopyRows);
    connect(bExportCsv, &QPushButton::clicked, this, &TResponsesPage::ExportCsvClick);
    connect(bCopyImage, &QPushButton::clicked, this, &TResponsesPage::CopyImageClick);
    connect(bPrint, &QPushButton::clicked, this, &TResponsesPage::PrintClick);
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TResponsesPage::UpdateOverlay);
    // A double-click asks to show the row's onset, with negative sample numbers clamped to 0.
    connect(Table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const auto& rows = Model->Rows();
        if (index.row() >= 0 && index.row() < static_cast<int>(rows.size()))
            emit ShowSample(std::max(0, rows[static_cast<size_t>(index.row())].OnsetSample));
    });
    // A new experiment or a load empties the recording the rows point into.
    connect(&FCore, &TExperimentCore::ExperimentReset, this, &TResponsesPage::Refresh);
    // Draws the empty overlay and the hint text before any rows exist.
    UpdateOverlay();
}

int TResponsesPage::MaxOverlaid() {
    // One scope channel per sweep, so the scope's channel limit caps how many sweeps are overlaid.
    return scope::MaxChannels;
}

TResponsesPage::~TResponsesPage() {
    // UpdateOverlay hands the display a pointer into FOverlay's buffer; clearing it here keeps the
    // display, a child widget, from holding that pointer after this page's members are gone.
    scOverlay->SetDataBuf(nullptr, 0);
}

void TResponsesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The display draws only after an Invalidate, including when its size changes.
    scOverlay->Invalidate();
}

void TResponsesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Rows that went stale while the page was hidden are computed on first show.
    EnsureCurrent();
}

uint32_t TResponsesPage::SweepColor(int n) {
    // Wraps negative indices as well: n = -1 gives ((-1) + 10) % 10 = 9, the last colour.
    return kSweepColors[((n % kNumSweepColors) + kNumSweepColors) % kNumSweepColors];
}

QString TResponsesPage::Number(double value) const {
    return QString::fromStdString(text::FormatSignificant(value, 4, FDecimalSeparator));
}

QString TResponsesPage::Given(const analysis::TResponse& row) const {
    // Rows without a given stimulus read "detected".
    return row.StimulusNA ? tr("%1 nA").arg(Number(*row.StimulusNA)) : tr("detected");
}

QString TResponsesPage::BathText(const analysis::TResponse& row) const {
    QString bath = tr("Na %1, K %2 mM").arg(Number(row.Bath.NaMM), Number(row.Bath.KMM));
    // The drugs as the table writes them ("TTX=1E-7 M"), with the user's separator.
    const std::string drugs = analysis::ResponseCells(row, FDecimalSeparator)[static_cast<size_t>(
        std::find(analysis::ResponseColumns.begin(), analysis::ResponseColumns.end(), "drugs") -
        analysis::ResponseColumns.begin())];
    if (!drugs.empty())
        bath += QStringLiteral(", ") + QString::fromStdString(drugs);
    return bath;
}

QString TResponsesPage::Condition(const analysis::TResponse& row) const {
    // The onset uses the system locale with one decimal place, and the rest uses this page's
    // separator.
    return tr("%1 ms: %2; %3")
        .arg(QLocale::system().toString(row.OnsetMs, 'f', 1), Given(row), BathText(row));
}

void TResponsesPage::Refresh() {
    // Marks the rows out of date first, so that Recompute or EnsureCurrent rebuild them later even
    // when the page is hidden.
    FStale = true;
    // Rows of the old recording must not stay selectable, nor their sweeps drawn.
    {
        // Blocking the selection model stops selectionChanged from calling UpdateOverlay halfway
        // through the reset; UpdateOverlay is called once afterwards instead.
        const QSignalBlocker block(Table->selectionModel());
        Model->SetRows({}, FDecimalSeparator);
    }
    UpdateOverlay();
    if (isVisible())
        Recompute();
}

// Every public accessor below calls this first, so callers get current rows even while the page
// has never been shown.
void TResponsesPage::EnsureCurrent() {
    if (FStale)
        Recompute();
}

const std::vector<analysis::TResponse>& TResponsesPage::Rows() {
    EnsureCurrent();
    return Model->Rows();
}

QString TResponsesPage::CellText(int row, int column) {
    EnsureCurrent();
    return Model->CellText(row, column);
}

int TResponsesPage::RowCount() {
    EnsureCurrent();
    return Model->rowCount();
}

void TResponsesPage::Recompute() {
    // Cleared first, so that the accessors reached from here do not start a second recompute.
    FStale = false;
    {
        const QSignalBlocker block(Table->selectionModel());
        Model->SetRows(FCore.Responses(), FDecimalSeparator);
    }
    int logged = 0;
    for (const analysis::TResponse& row : Model->Rows())
        logged += !row.Detected;
    SizeColumns();
    const int n = Model->rowCount();
    const int detected = n - logged;
    Summary->setText(detected > 0
                         ? tr("%n response(s), %1 found in the trace", "", n).arg(detected)
                         : tr("%n response(s)", "", n));
    UpdateOverlay();
}

void TResponsesPage::SizeColumns() {
    // Qt's own sizing looks at the first rows only and cuts later, longer onsets; measuring
    // every cell costs a formatted text per cell. The few rows that can hold a column's widest
    // cell are measured instead.
    const QFontMetrics body(Table->font());
    // Header text gets two digits' width as padding. Cells get two focus-frame margins, one digit
    // and 2 pixels.
    const QFontMetrics head(Table->horizontalHeader()->font());
    const int margin = 2 * Table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                       Table) + body.horizontalAdvance(u'0') + 2;
    for (int c = 0; c < Model->columnCount(); ++c) {
        int width = head.horizontalAdvance(Model->headerData(c, Qt::Horizontal).toString()) +
                    head.horizontalAdvance(QStringLiteral("00"));
        // Only the candidate rows are formatted, so the cost stays at a few cells per column
        // however long the table is.
        for (int r : Model->WidestCandidates(c))
            width = std::max(width, body.horizontalAdvance(Model->CellText(r, c)) + margin);
        // The source column is wide enough for both words, whichever ones the candidate rows
        // happen to hold.
        if (c == TResponsesModel::SourceColumn)
            width = std::max({width, body.horizontalAdvance(tr("detected")) + margin,
                              body.horizontalAdvance(tr("logged")) + margin});
        Table->horizontalHeader()->resizeSection(c, width);
    }
}

std::vector<int> TResponsesPage::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : Table->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Selected rows come back in selection order; sorting them gives table order for the overlay
    // and the copy.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TResponsesPage::SelectRows(const std::vector<int>& rows) {
    EnsureCurrent();
    QItemSelection selection;
    // Selecting the full span of each row matches the view's whole-row selection. Out-of-range
    // rows are skipped.
    const int last = Model->columnCount() - 1;
    for (int r : rows)
        if (r >= 0 && r < Model->rowCount())
            selection.select(Model->index(r, 0), Model->index(r, last));
    // Replaces the selection; the resulting selectionChanged signal redraws the overlay.
    Table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TResponsesPage::UpdateOverlay() {
    // One chart channel per sweep: the first MaxOverlaid() selected rows.
    const std::vector<analysis::TResponse>& all = Model->Rows();
    std::vector<int> rows = SelectedRows();
    const int selected = static_cast<int>(rows.size());
    // Only the first MaxOverlaid() selected rows, in table order, are drawn; the count line gives
    // "<shown> of <selected> shown".
    if (selected > MaxOverlaid())
        rows.resize(static_cast<size_t>(MaxOverlaid()));
    std::vector<int32_t> onsets;
    for (int r : rows)
        onsets.push_back(all[static_cast<size_t>(r)].OnsetSample);
    const analysis::TTrace trace = FCore.Trace();
    // The overlay's channels follow `onsets` in order, so channel ch belongs to rows[ch].
    FOverlay = analysis::OverlaySweeps(trace, onsets);
    const int shown = static_cast<int>(rows.size());
    OverlayCount->setText(selected == 0
                              ? tr("Select rows to lay their sweeps over each other.")
                              : tr("%L1 of %L2 shown").arg(shown).arg(selected));

    // The recording's millivolt channel, once per sweep, in the sweep's colour. A bath that all
    // the sweeps share is said once, as the legend's title, so the legend stays narrow.
    bool sameBath = FOverlay.NumChannels > 0;
    for (int ch = 1; ch < FOverlay.NumChannels; ++ch)
        sameBath = sameBath && all[static_cast<size_t>(rows[static_cast<size_t>(ch)])].Bath ==
                                   all[static_cast<size_t>(rows[0])].Bath;
    std::vector<scope::TChannelSettings> channels;
    // At least one channel is built, unnamed, so the scope still has a channel to show when
    // nothing is selected.
    for (int ch = 0; ch < std::max(1, FOverlay.NumChannels); ++ch) {
        QString name;
        if (ch < FOverlay.NumChannels) {
            const analysis::TResponse& row = all[static_cast<size_t>(rows[static_cast<size_t>(ch)])];
            name = sameBath ? tr("%1 ms: %2").arg(QLocale::system().toString(row.OnsetMs, 'f', 1),
                                                  Given(row))
                            : Condition(row);
        }
        channels.push_back(MillivoltChannel(name, ch, SweepColor(ch)));
    }
    scope::TChartSettings settings = MillivoltChart(std::move(channels), trace.IntervalMs);
    settings.OverlaidChannels = true;
    settings.DecimalSeparator = FDecimalSeparator;
    // The display's current page is carried over, because the rest of the settings are rebuilt
    // from scratch.
    settings.Page = scOverlay->Settings().Page;
    TScopeDisplay& c = *scOverlay;
    c.ApplySettings(settings);
    c.SetLegendTitle(sameBath ? BathText(all[static_cast<size_t>(rows[0])]) : QString());
    // The sweep's length as the analysis cuts it, also while none is selected.
    const analysis::TOverlay shape =
        FOverlay.NumChannels > 0 ? FOverlay : analysis::EmptyOverlay(trace.IntervalMs);
    // At least two points, so the x axis always runs from 0 to at least 1.
    const int points = std::max(2, shape.NumPoints);
    c.SetMaxPoints(points);
    c.SetXMin(0);
    c.SetXMax(points - 1);
    c.SetXOffset(0);
    // The display reads FOverlay's buffer in place, so FOverlay must stay unchanged until the next
    // call or the destructor.
    c.SetDataBuf(FOverlay.Interleaved.empty() ? nullptr : FOverlay.Interleaved.data(),
                 FOverlay.Interleaved.size() * sizeof(int16_t));
    c.SetNumPoints(FOverlay.NumPoints);
    // The stimulus onset, where every sweep is aligned.
    c.ClearVerticalCursors();
    c.AddVerticalCursor(-1, scope::clGray, QString());
    c.SetVertCursor(0, shape.OnsetPoint);
    c.Invalidate();

    // The list is rebuilt from scratch, one line per drawn sweep, in that sweep's colour.
    Legend->clear();
    for (int ch = 0; ch < FOverlay.NumChannels; ++ch) {
        auto* item = new QListWidgetItem(
            Condition(all[static_cast<size_t>(rows[static_cast<size_t>(ch)])]), Legend);
        const scope::TColor color = SweepColor(ch);
        item->setForeground(QColor(scope::RedOf(color), scope::GreenOf(color), scope::BlueOf(color)));
    }
}

QString TResponsesPage::CopyText() const {
    std::vector<analysis::TResponse> rows;
    const std::vector<int> selected = SelectedRows();
    // With nothing selected, every row is copied.
    if (selected.empty())
        rows = Model->Rows();
    else
        for (int r : selected)
            rows.push_back(Model->Rows()[static_cast<size_t>(r)]);
    return QString::fromStdString(analysis::ResponsesTabText(rows, FDecimalSeparator));
}

void TResponsesPage::CopyRows() {
    EnsureCurrent();
    // Rows are brought up to date first, so a click on a stale page copies the current table.
    QApplication::clipboard()->setText(CopyText());
}

Outcome TResponsesPage::ExportCsv(const QString& fileName) const {
    return FCore.ExportResponses(fileName, -1e300, 1e300);
}

void TResponsesPage::ExportCsvClick() {
    const QString fileName = FPrompts().ChooseSaveFile(
        tr("Export Responses"), tr("Comma-separated values (*.csv)"), QStringLiteral("csv"));
    // An empty file name means the user cancelled.
    if (fileName.isEmpty())
        return;
    const Outcome r = ExportCsv(fileName);
    if (!r)
        FPrompts().Warn(tr("The responses could not be written to %1.\n%2")
                            .arg(QDir::toNativeSeparators(fileName), OutcomeText(r, fileName)));
}

void TResponsesPage::Report(const Outcome& result) {
    // A failure with an empty reason produces no warning.
    if (!result && !result.Reason.empty())
        FPrompts().Warn(OutcomeText(result));
}

void TResponsesPage::CopyImageClick() {
    Report(CopyChartImage(*scOverlay));
}

void TResponsesPage::PrintClick() {
    Report(PrintChart(*scOverlay, FPrinter(), FPrompts()));
}

} // namespace tavrel
