// The Responses table as a Qt item model over the analysis rows: the rows are held as the
// analysis gives them (about 200 bytes each) and a cell's text is made only when the view asks
// for it, by the analysis' own cell formatter. Depends on analysis/ and Qt Core.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "Analysis.h"

namespace tavrel {

class TResponsesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TResponsesModel(QObject* parent = nullptr);

    // The table's columns: the analysis' own, then where the stimulus came from.
    static constexpr int NumDataColumns = static_cast<int>(analysis::ResponseColumns.size());
    static constexpr int SourceColumn = NumDataColumns;

    // Replaces the rows (a model reset); numbers are written with `decimalSeparator`.
    void SetRows(std::vector<analysis::TResponse> rows, char decimalSeparator);
    const std::vector<analysis::TResponse>& Rows() const { return FRows; }
    // The text of one cell, as the view shows it: a pulse cut short and a bath value still
    // settling towards its target are marked.
    QString CellText(int row, int column) const;
    // For each column, the rows whose cell may be the widest: the first and last rows and those
    // holding the column's largest and smallest value (a sign or an extra digit makes a cell
    // wider; onsets grow down the table). A handful of rows, found without formatting any.
    std::vector<int> WidestCandidates(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const std::array<std::string, analysis::ResponseColumns.size()>& CellsOf(int row) const;

    std::vector<analysis::TResponse> FRows;
    char FDecimalSeparator = '.';
    // The view asks for a row's cells one after another: the last row formatted is kept.
    mutable int FCachedRow = -1;
    mutable std::array<std::string, analysis::ResponseColumns.size()> FCachedCells;
};

} // namespace tavrel
