// The Responses page of the experiment window: one row per stimulus (the pulse, the bath at
// onset, the response measured), copied as tab-separated text or exported as CSV, and a second
// chart that lays the selected rows' sweeps over each other, aligned on the stimulus. A change
// (recording stopped, a load, a new experiment) only marks the table stale; the recording is
// measured when the page is next shown, never on the recorder's tick. Depends on experiment/,
// analysis/, scope/ and the window's chart output.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "Analysis.h"
#include "Outcome.h"

class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QTableView;
class TScopeDisplay;

namespace tavrel {

class TExperimentCore;
class TPrompts;
class TResponsesModel;

class TResponsesPage : public QWidget {
    Q_OBJECT
public:
    // `prompts` and `printer` give the window's present prompts and printer when needed.
    TResponsesPage(TExperimentCore& core, std::function<TPrompts&()> prompts,
                   std::function<QPrinter&()> printer, QWidget* parent = nullptr);
    ~TResponsesPage() override;

    // The recording changed: measured again now when the page is shown, else when it is next
    // shown. The overlay is emptied.
    void Refresh();
    // Measures the recording now if it changed since it was last measured.
    void EnsureCurrent();
    bool Stale() const { return FStale; }
    // The rows (measured first if stale).
    const std::vector<analysis::TResponse>& Rows();
    // The text of a cell as the table shows it (measured first if stale).
    QString CellText(int row, int column);
    int RowCount();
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
    // Its parts: the stimulus ("6 nA", or "detected") and the bath.
    QString Given(const analysis::TResponse& row) const;
    QString BathText(const analysis::TResponse& row) const;
    // The colour of the n-th selected row's sweep.
    static uint32_t SweepColor(int n);

    // The most sweeps the overlay lays over each other: one chart channel each.
    static int MaxOverlaid();

    QTableView* Table = nullptr;
    TResponsesModel* Model = nullptr;
    TScopeDisplay* scOverlay = nullptr;
    QLabel* Summary = nullptr;
    QLabel* OverlayCount = nullptr; // "32 of 2,509 shown"
    // The overlaid sweeps' conditions in their colours, beside the chart on screen (the chart
    // draws its own legend on the page and the picture).
    QListWidget* Legend = nullptr;
    QPushButton* bCopy = nullptr;
    QPushButton* bExportCsv = nullptr;
    QPushButton* bCopyImage = nullptr;
    QPushButton* bPrint = nullptr;

signals:
    // A row was double-clicked: show this sample of the recording on the chart.
    void ShowSample(int sample);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Recompute();
    // The key columns as wide as their widest cell anywhere in the table.
    void SizeColumns();
    void UpdateOverlay();
    void Report(const Outcome& result);
    // A number of the legend's texts, to 4 digits as the table writes numbers ("1E-7").
    QString Number(double value) const;

    TExperimentCore& FCore;
    std::function<TPrompts&()> FPrompts;
    std::function<QPrinter&()> FPrinter;
    analysis::TOverlay FOverlay;
    bool FStale = true;
    char FDecimalSeparator = '.';
};

} // namespace tavrel
