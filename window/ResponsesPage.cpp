#include "ResponsesPage.h"

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "Prompts.h"
#include "ScopeDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

// Distinct on white paper and on screen, and none of them the cursors' red or green.
using scope::RGBColor;
constexpr scope::TColor kSweepColors[] = {
    RGBColor(0, 0, 200),   RGBColor(220, 110, 0), RGBColor(150, 0, 150), RGBColor(0, 140, 140),
    RGBColor(120, 80, 0),  RGBColor(230, 0, 120), RGBColor(90, 90, 90),  RGBColor(0, 90, 200),
    RGBColor(160, 160, 0), RGBColor(100, 0, 40),
};
constexpr int kNumSweepColors = static_cast<int>(std::size(kSweepColors));

// The column that says where a row's stimulus came from; the rest are the table's columns.
const int kSourceColumn = static_cast<int>(analysis::ResponseColumns.size());

// The table's columns in words a student reads; the CSV and the clipboard keep the machine names.
const char* const kColumnTitles[] = {
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Onset (ms)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Stimulus (nA)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Duration (ms)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Baseline (mV)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Peak (mV)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Amplitude (mV)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Time to peak (ms)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Half width (ms)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Max rise (V/s)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Undershoot (mV)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Fired"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Na target (mM)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "K target (mM)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Drugs, target"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Na acting (mM)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "K acting (mM)"),
    QT_TRANSLATE_NOOP("tavrel::TResponsesPage", "Drugs acting"),
};
static_assert(std::size(kColumnTitles) == analysis::ResponseColumns.size());

// Columns the page marks.
enum : int { kDurationColumn = 2, kDrugsColumn = 13, kNaActingColumn = 14, kKActingColumn = 15, kDrugsActingColumn = 16 };
static_assert(analysis::ResponseColumns[kDurationColumn] == "duration_ms");
static_assert(analysis::ResponseColumns[kDrugsColumn] == "drugs");
static_assert(analysis::ResponseColumns[kNaActingColumn] == "na_acting_mM");
static_assert(analysis::ResponseColumns[kDrugsActingColumn] == "drugs_acting");

// True when any drug acting is further than the settling fraction from its target (a drug
// washing out has a target of 0).
bool DrugsSettling(const analysis::TResponse& row) {
    for (const analysis::TDrugConcentration& a : row.Acting.Drugs) {
        double target = 0;
        for (const analysis::TDrugConcentration& t : row.Bath.Drugs)
            if (t.Name == a.Name)
                target = t.Molar;
        if (analysis::Settling(a.Molar, target))
            return true;
    }
    for (const analysis::TDrugConcentration& t : row.Bath.Drugs) {
        bool acting = false;
        for (const analysis::TDrugConcentration& a : row.Acting.Drugs)
            acting = acting || a.Name == t.Name;
        if (!acting)
            return true;
    }
    return false;
}

} // namespace

TResponsesPage::TResponsesPage(TExperimentCore& core, std::function<TPrompts&()> prompts,
                               std::function<QPrinter&()> printer, QWidget* parent)
    : QWidget(parent), FCore(core), FPrompts(std::move(prompts)), FPrinter(std::move(printer)) {
    setObjectName(QStringLiteral("ResponsesPage"));
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        FDecimalSeparator = point.at(0).toLatin1();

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

    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setColumnCount(kSourceColumn + 1);
    QStringList headers;
    for (const char* title : kColumnTitles)
        headers << tr(title);
    headers << tr("stimulus");
    Table->setHorizontalHeaderLabels(headers);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 4);
    Table->setAccessibleName(tr("Responses"));
    Table->setAccessibleDescription(
        tr("One row per stimulus: the pulse, the bath and the response"));

    scOverlay = new TScopeDisplay(this);
    scOverlay->setObjectName(QStringLiteral("scOverlay"));
    scOverlay->setMinimumHeight(160);
    scOverlay->SetOverlaidChannels(true);
    scOverlay->SetZoomDisableVertical(true);
    scOverlay->SetZoomDisableHorizontal(true);
    scOverlay->SetDisableChannelVisibilityButton(true);
    scOverlay->SetDisplayGrid(true);
    scOverlay->SetDecimalSeparator(FDecimalSeparator);
    scOverlay->setAccessibleName(tr("Overlaid sweeps"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bCopy, bExportCsv, bCopyImage, bPrint})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Summary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(Table, 1);
    layout->addWidget(scOverlay, 1);

    connect(bCopy, &QPushButton::clicked, this, &TResponsesPage::CopyRows);
    connect(bExportCsv, &QPushButton::clicked, this, &TResponsesPage::ExportCsvClick);
    connect(bCopyImage, &QPushButton::clicked, this, &TResponsesPage::CopyImageClick);
    connect(bPrint, &QPushButton::clicked, this, &TResponsesPage::PrintClick);
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TResponsesPage::UpdateOverlay);
    connect(Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(FRows.size()))
            emit ShowSample(std::max(0, FRows[static_cast<size_t>(row)].OnsetSample));
    });
    // A new experiment or a load empties the recording the rows point into.
    connect(&FCore, &TExperimentCore::ExperimentReset, this, &TResponsesPage::Refresh);
    UpdateOverlay();
}

TResponsesPage::~TResponsesPage() {
    scOverlay->SetDataBuf(nullptr, 0);
}

void TResponsesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scOverlay->Invalidate();
}

uint32_t TResponsesPage::SweepColor(int n) {
    return kSweepColors[((n % kNumSweepColors) + kNumSweepColors) % kNumSweepColors];
}

QString TResponsesPage::Condition(const analysis::TResponse& row) const {
    const QLocale locale = QLocale::system();
    const auto number = [&](double v) { return locale.toString(v, 'g', 4); };
    QString given = row.StimulusNA ? tr("%1 nA").arg(number(*row.StimulusNA)) : tr("detected");
    QString bath = tr("Na %1, K %2 mM").arg(number(row.Bath.NaMM), number(row.Bath.KMM));
    // The drugs as the table writes them ("TTX=1E-7 M"), with the user's separator.
    const std::string drugs = analysis::ResponseCells(row, FDecimalSeparator)[kDrugsColumn];
    if (!drugs.empty())
        bath += QStringLiteral(", ") + QString::fromStdString(drugs);
    return tr("%1 ms: %2; %3").arg(locale.toString(row.OnsetMs, 'f', 1), given, bath);
}

void TResponsesPage::Refresh() {
    FRows = FCore.Responses();
    const QSignalBlocker block(Table->selectionModel());
    Table->clearSelection();
    Table->setRowCount(static_cast<int>(FRows.size()));
    int logged = 0;
    for (int r = 0; r < static_cast<int>(FRows.size()); ++r) {
        const analysis::TResponse& row = FRows[static_cast<size_t>(r)];
        const auto cells = analysis::ResponseCells(row, FDecimalSeparator);
        // Marked: a pulse cut short, and what has not yet reached its target in the bath.
        const bool settling[] = {analysis::Settling(row.Acting.NaMM, row.Bath.NaMM),
                                 analysis::Settling(row.Acting.KMM, row.Bath.KMM),
                                 DrugsSettling(row)};
        for (int c = 0; c < kSourceColumn; ++c) {
            QString text = QString::fromStdString(cells[static_cast<size_t>(c)]);
            if (c == kDurationColumn && row.Cut)
                text = tr("%1 (cut)").arg(text);
            if (c >= kNaActingColumn && settling[c - kNaActingColumn] && !text.isEmpty())
                text = tr("%1 (settling)").arg(text);
            auto* item = new QTableWidgetItem(text);
            if (c != kDrugsActingColumn && c != kDrugsColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Table->setItem(r, c, item);
        }
        Table->setItem(r, kSourceColumn,
                       new QTableWidgetItem(row.Detected ? tr("detected") : tr("logged")));
        logged += !row.Detected;
    }
    Table->resizeColumnsToContents();
    const int detected = static_cast<int>(FRows.size()) - logged;
    Summary->setText(
        detected > 0
            ? tr("%n response(s), %1 found in the trace", "", int(FRows.size())).arg(detected)
            : tr("%n response(s)", "", int(FRows.size())));
    UpdateOverlay();
}

std::vector<int> TResponsesPage::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : Table->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TResponsesPage::SelectRows(const std::vector<int>& rows) {
    QItemSelection selection;
    for (int r : rows)
        if (r >= 0 && r < Table->rowCount())
            selection.select(Table->model()->index(r, 0),
                             Table->model()->index(r, Table->columnCount() - 1));
    Table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TResponsesPage::UpdateOverlay() {
    // A chart shows at most 32 channels: the first 32 selected rows.
    std::vector<int> rows = SelectedRows();
    if (rows.size() > 32)
        rows.resize(32);
    std::vector<int32_t> onsets;
    for (int r : rows)
        onsets.push_back(FRows[static_cast<size_t>(r)].OnsetSample);
    FOverlay = analysis::OverlaySweeps(FCore.Trace(), onsets);

    TScopeDisplay& c = *scOverlay;
    c.SetMaxADCValue(2047);
    c.SetMinADCValue(-2048);
    c.SetTUnits(QStringLiteral("ms"));
    c.SetTScale(static_cast<float>(TExperimentCore::SampleIntervalMs));
    const int n = std::max(1, FOverlay.NumChannels);
    c.SetNumChannels(n);
    for (int ch = 0; ch < n; ++ch) {
        c.SetChanOffset(ch, ch);
        c.SetChanUnits(ch, QStringLiteral("mV"));
        c.SetChanScale(ch, static_cast<float>(TExperimentCore::ChanScale));
        c.SetYMin(ch, -1024);
        c.SetYMax(ch, 1023);
        c.SetChanColor(ch, SweepColor(ch));
        c.SetChanName(ch, ch < FOverlay.NumChannels
                              ? Condition(FRows[static_cast<size_t>(rows[static_cast<size_t>(ch)])])
                              : QString());
        c.SetChanVisible(ch, true);
    }
    // Points of a sweep: 2 ms before the onset to 15 ms after it, as the analysis cuts them.
    const double interval = TExperimentCore::SampleIntervalMs;
    const int onsetPoint = static_cast<int>(std::floor(analysis::SweepBeforeMs / interval + 1e-9));
    const int points =
        onsetPoint + static_cast<int>(std::floor(analysis::SweepAfterMs / interval + 1e-9)) + 1;
    c.SetMaxPoints(points);
    c.SetXMin(0);
    c.SetXMax(points - 1);
    c.SetXOffset(0);
    c.SetDataBuf(FOverlay.Interleaved.empty() ? nullptr : FOverlay.Interleaved.data(),
                 FOverlay.Interleaved.size() * sizeof(int16_t));
    c.SetNumPoints(FOverlay.NumPoints);
    // The stimulus onset, where every sweep is aligned.
    c.ClearVerticalCursors();
    c.AddVerticalCursor(-1, scope::clGray, QString());
    c.SetVertCursor(0, onsetPoint);
    c.Invalidate();
}

QString TResponsesPage::CopyText() const {
    std::vector<analysis::TResponse> rows;
    const std::vector<int> selected = SelectedRows();
    if (selected.empty())
        rows = FRows;
    else
        for (int r : selected)
            rows.push_back(FRows[static_cast<size_t>(r)]);
    return QString::fromStdString(analysis::ResponsesTabText(rows, FDecimalSeparator));
}

void TResponsesPage::CopyRows() {
    QApplication::clipboard()->setText(CopyText());
}

Outcome TResponsesPage::ExportCsv(const QString& fileName) const {
    return FCore.ExportResponses(fileName, -1e300, 1e300);
}

void TResponsesPage::ExportCsvClick() {
    const QString fileName = FPrompts().ChooseSaveFile(
        tr("Export Responses"), tr("Comma-separated values (*.csv)"), QStringLiteral("csv"));
    if (fileName.isEmpty())
        return;
    const Outcome r = ExportCsv(fileName);
    if (!r)
        FPrompts().Warn(tr("The responses could not be written to %1.\n%2")
                            .arg(QDir::toNativeSeparators(fileName), OutcomeText(r)));
}

void TResponsesPage::Report(const Outcome& result) {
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
