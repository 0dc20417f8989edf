/*
 * Presents analysis response rows as a read-only Qt table. SetRows stores the rows, and each
 * cell's text is made on demand: CellsOf formats a whole row through the analysis formatter and
 * keeps the last row formatted. CellText adds the source column and marks cut pulses and settling
 * bath values. WidestCandidates picks a few rows per column for the page's column sizing without
 * formatting any cell.
 */
#include "ResponsesModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <optional>

namespace tavrel {

namespace {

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
// Ties the number of titles to the analysis' column list, so the two cannot drift apart at compile
// time.
static_assert(std::size(kColumnTitles) == analysis::ResponseColumns.size());

// Columns the table marks.
enum : int {
    // Fixed indices into analysis::ResponseColumns; the static_asserts below check most of them by
    // name.
    kDurationColumn = 2,
    kDrugsColumn = 13,
    kNaActingColumn = 14,
    kKActingColumn = 15,
    kDrugsActingColumn = 16
};
static_assert(analysis::ResponseColumns[kDurationColumn] == "duration_ms");
static_assert(analysis::ResponseColumns[kDrugsColumn] == "drugs");
static_assert(analysis::ResponseColumns[kNaActingColumn] == "na_acting_mM");
static_assert(analysis::ResponseColumns[kDrugsActingColumn] == "drugs_acting");

// True when any drug acting is further than the settling fraction from its target (a drug
// washing out has a target of 0).
bool DrugsSettling(const analysis::TResponse& row) {
    // An acting drug that is absent from the bath list keeps a target of 0, so a drug still
    // washing out counts as settling.
    for (const analysis::TDrugConcentration& a : row.Acting.Drugs) {
        double target = 0;
        for (const analysis::TDrugConcentration& t : row.Bath.Drugs)
            if (t.Name == a.Name)
                target = t.Molar;
        if (analysis::Settling(a.Molar, target))
            return true;
    }
    // A bath drug with no acting entry at all has not begun to arrive, so it counts as settling.
    for (const analysis::TDrugConcentration& t : row.Bath.Drugs) {
        bool acting = false;
        for (const analysis::TDrugConcentration& a : row.Acting.Drugs)
            acting = acting || a.Name == t.Name;
        if (!acting)
            return true;
    }
    return false;
}

// Marked cells: a pulse cut short, and what has not yet reached its target in the bath.
bool Marked(const analysis::TResponse& row, int column) {
    // Only these four columns can be marked; every other column returns false.
    switch (column) {
    case kDurationColumn: return row.Cut;
    case kNaActingColumn: return analysis::Settling(row.Acting.NaMM, row.Bath.NaMM);
    case kKActingColumn: return analysis::Settling(row.Acting.KMM, row.Bath.KMM);
    case kDrugsActingColumn: return DrugsSettling(row);
    default: return false;
    }
}

// The number a column shows, for finding its widest cells; empty for text and missing values.
std::optional<double> ColumnValue(const analysis::TResponse& r, int column) {
    // Turns any optional numeric field into an optional double, so each case returns the same
    // type.
    auto opt = [](const auto& v) -> std::optional<double> {
        if (v)
            return static_cast<double>(*v);
        return std::nullopt;
    };
    switch (column) {
    // Onset and the bath and acting ion values are plain doubles, always present. Fired, drugs and
    // drugs acting fall to the default and give no value.
    case 0: return r.OnsetMs;
    case 1: return opt(r.StimulusNA);
    case 2: return opt(r.DurationMs);
    case 3: return opt(r.BaselineMV);
    case 4: return opt(r.PeakMV);
    case 5: return opt(r.AmplitudeMV);
    case 6: return opt(r.TimeToPeakMs);
    case 7: return opt(r.HalfWidthMs);
    case 8: return opt(r.MaxRiseVPerS);
    case 9: return opt(r.AhpMV);
    case 11: return r.Bath.NaMM;
    case 12: return r.Bath.KMM;
    case kNaActingColumn: return r.Acting.NaMM;
    case kKActingColumn: return r.Acting.KMM;
    default: return std::nullopt;
    }
}

} // namespace

TResponsesModel::TResponsesModel(QObject* parent) : QAbstractTableModel(parent) {}

// Taking the vector by value lets callers move their rows in without a copy.
void TResponsesModel::SetRows(std::vector<analysis::TResponse> rows, char decimalSeparator) {
    beginResetModel();
    FRows = std::move(rows);
    FDecimalSeparator = decimalSeparator;
    // The cached cells belong to the old rows, and a row index would now point at a different
    // response.
    FCachedRow = -1;
    endResetModel();
}

// The row is not range-checked here; callers must pass 0 <= row < rowCount(), as CellText does.
// The returned reference is overwritten by the next call for another row.
const std::array<std::string, analysis::ResponseColumns.size()>&
TResponsesModel::CellsOf(int row) const {
    if (row != FCachedRow) {
        FCachedCells = analysis::ResponseCells(FRows[static_cast<size_t>(row)], FDecimalSeparator);
        FCachedRow = row;
    }
    return FCachedCells;
}

QString TResponsesModel::CellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // The source column comes after the analysis columns and has no formatted cell, so it is
    // written here from Detected.
    if (column == SourceColumn)
        return FRows[static_cast<size_t>(row)].Detected
                   ? QCoreApplication::translate("tavrel::TResponsesPage", "detected")
                   : QCoreApplication::translate("tavrel::TResponsesPage", "logged");
    QString text = QString::fromStdString(CellsOf(row)[static_cast<size_t>(column)]);
    const analysis::TResponse& r = FRows[static_cast<size_t>(row)];
    // Empty cells stay empty even when the row is marked, so a mark never appears without a value.
    if (!text.isEmpty() && Marked(r, column))
        text = column == kDurationColumn
                   ? QCoreApplication::translate("tavrel::TResponsesPage", "%1 (cut)").arg(text)
                   : QCoreApplication::translate("tavrel::TResponsesPage", "%1 (settling)").arg(text);
    return text;
}

std::vector<int> TResponsesModel::WidestCandidates(int column) const {
    const int n = rowCount();
    if (n == 0)
        return {};
    // The first and last rows are always candidates. A single row gives {0, 0}, which the unique
    // step below reduces to {0}.
    std::vector<int> rows = {0, n - 1};
    int high = -1, low = -1, longest = -1, marked = -1;
    double highValue = 0, lowValue = 0;
    size_t mostDrugs = 0;
    for (int r = 0; r < n; ++r) {
        const analysis::TResponse& row = FRows[static_cast<size_t>(r)];
        // Only the first marked row is kept, because the suffix widens every marked cell by about
        // the same amount.
        if (marked < 0 && Marked(row, column))
            marked = r; // " (cut)", " (settling)" widen a cell
        if (column == kDrugsColumn || column == kDrugsActingColumn) {
            // The drugs: the longest list, by its names' lengths.
            size_t length = 0;
            for (const analysis::TDrugConcentration& d :
                 column == kDrugsColumn ? row.Bath.Drugs : row.Acting.Drugs)
                length += d.Name.size() + 12;
            if (length > mostDrugs) {
                mostDrugs = length;
                longest = r;
            }
            continue;
        }
        const std::optional<double> v = ColumnValue(row, column);
        if (!v || !std::isfinite(*v))
            continue;
        // On ties, the earliest row with the highest and the lowest value is the one kept.
        if (high < 0 || *v > highValue) {
            high = r;
            highValue = *v;
        }
        if (low < 0 || *v < lowValue) {
            low = r;
            lowValue = *v;
        }
    }
    // Rows that found nothing stay at -1 and are left out.
    for (int r : {high, low, longest, marked})
        if (r >= 0)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TResponsesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TResponsesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SourceColumn + 1;
}

QVariant TResponsesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Display text goes through CellText, so marks and the source column appear in the view as
    // well.
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    // Numbers right-aligned; the drugs and the source are words.
    if (role == Qt::TextAlignmentRole && index.column() < NumDataColumns &&
        index.column() != kDrugsColumn && index.column() != kDrugsActingColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant TResponsesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == SourceColumn)
        return QCoreApplication::translate("tavrel::TResponsesPage", "stimulus");
    if (section < 0 || section >= NumDataColumns)
        return {};
    // The titles were only marked for translation in the array; they are translated here, in the
    // same context.
    return QCoreApplication::translate("tavrel::TResponsesPage",
                                       kColumnTitles[static_cast<size_t>(section)]);
}

} // namespace tavrel
