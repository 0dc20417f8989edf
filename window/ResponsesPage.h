// The Responses page of the experiment window: one row per stimulus (the pulse, the bath at
// onset, the response measured), copied as tab-separated text or exported as CSV, and a second
// chart that lays the selected rows' sweeps over each other, aligned on the stimulus. Refreshed
// when asked (recording stopped, a load), never on the recorder's tick. Depends on experiment/,
// analysis/, scope/ and the window's chart output.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "Analysis.h"
#include "Outcome.h"

class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class TScopeDisplay;

namespace tavrel {

class TExperimentCore;
class TPrompts;

class TResponsesPage : public QWidget {
    Q_OBJECT
public:
    // `prompts` and `printer` give the window's present prompts and printer when needed.
    TResponsesPage(TExperimentCore& core, std::function<TPrompts&()> prompts,
                   std::function<QPrinter&()> printer, QWidget* parent = nullptr);
    ~TResponsesPage() override;

    // Measures the recording again and fills the table; the overlay is emptied.
    void Refresh();
    const std::vector<analysis::TResponse>& Rows() const { return FRows; }
    // Rows selected in the table, in table order.
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);

    // The selected rows, or all when none is selected, as tab-separated text with the header;
    // numbers with the user's decimal separator.
    QString CopyText() const;
    void CopyRows();
    // "Export CSV…": asks for a file and writes every row (point decimals, commas).
    void ExportCsvClick();
    Outcome ExportCsv(const QString& fileName) const;
    void CopyImageClick();
    void PrintClick();

    // The legend text of a row: what was given and the bath.
    QString Condition(const analysis::TResponse& row) const;
    // The colour of the n-th selected row's sweep.
    static uint32_t SweepColor(int n);

    QTableWidget* Table = nullptr;
    TScopeDisplay* scOverlay = nullptr;
    QLabel* Summary = nullptr;
    QPushButton* bCopy = nullptr;
    QPushButton* bExportCsv = nullptr;
    QPushButton* bCopyImage = nullptr;
    QPushButton* bPrint = nullptr;

signals:
    // A row was double-clicked: show this sample of the recording on the chart.
    void ShowSample(int sample);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateOverlay();
    void Report(const Outcome& result);

    TExperimentCore& FCore;
    std::function<TPrompts&()> FPrompts;
    std::function<QPrinter&()> FPrinter;
    std::vector<analysis::TResponse> FRows;
    analysis::TOverlay FOverlay;
    char FDecimalSeparator = '.';
};

} // namespace tavrel
