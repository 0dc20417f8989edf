#include "ResponsesModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavrel {

namespace {

// The number a column shows, for finding its widest cells; empty for text and missing values.
std::optional<double> ColumnValue(const analysis::TResponse& r, int column) {
    auto opt = [](const auto& v) -> std::optional<double> {
        if (v)
            return static_cast<double>(*v);
        return std::nullopt;
    };
    switch (column) {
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
    default: return std::nullopt;
    }
}

} // namespace

TResponsesModel::TResponsesModel(QObject* parent) : QAbstractTableModel(parent) {}

void TResponsesModel::SetRows(std::vector<analysis::TResponse> rows, char decimalSeparator) {
    beginResetModel();
    FRows = std::move(rows);
    FDecimalSeparator = decimalSeparator;
    FCachedRow = -1;
    endResetModel();
}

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
    if (column == SourceColumn)
        return FRows[static_cast<size_t>(row)].Detected
                   ? QCoreApplication::translate("tavrel::TResponsesPage", "detected")
                   : QCoreApplication::translate("tavrel::TResponsesPage", "logged");
    return QString::fromStdString(CellsOf(row)[static_cast<size_t>(column)]);
}

std::vector<int> TResponsesModel::WidestCandidates(int column) const {
    const int n = rowCount();
    if (n == 0)
        return {};
    std::vector<int> rows = {0, n - 1};
    int high = -1, low = -1, longest = -1;
    double highValue = 0, lowValue = 0;
    size_t mostDrugs = 0;
    for (int r = 0; r < n; ++r) {
        const analysis::TResponse& row = FRows[static_cast<size_t>(r)];
        if (column == static_cast<int>(analysis::ResponseColumns.size()) - 1) {
            // The drugs: the longest list, by its names' lengths.
            size_t length = 0;
            for (const analysis::TDrugConcentration& d : row.Bath.Drugs)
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
        if (high < 0 || *v > highValue) {
            high = r;
            highValue = *v;
        }
        if (low < 0 || *v < lowValue) {
            low = r;
            lowValue = *v;
        }
    }
    for (int r : {high, low, longest})
        if (r >= 0)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TResponsesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TResponsesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SourceColumn + 1;
}

QVariant TResponsesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    // Numbers right-aligned; the drugs and the source are words.
    if (role == Qt::TextAlignmentRole && index.column() < NumDataColumns - 1)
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
    const std::string_view c = analysis::ResponseColumns[static_cast<size_t>(section)];
    return QString::fromLatin1(c.data(), static_cast<qsizetype>(c.size()));
}

} // namespace tavrel
