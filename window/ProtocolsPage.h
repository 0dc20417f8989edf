// The Protocols page of the experiment window: choose a protocol (and a drug where it takes
// one), set its parameters, Run; a progress bar and Cancel while it runs on a copy of the
// preparation in the background; then its table, its plot with the fitted curves, a one-line
// summary, and the trials' sweeps laid over each other. Copy (tab-separated, the user's
// decimal separator), Export CSV, Copy Image and Print as on the Responses page. Written over
// the protocols' registry only: a protocol added there appears here without further code.
// Depends on experiment/ (the runner), protocols/, Qt Widgets and Qt Charts.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ExperimentCore.h"
#include "Outcome.h"
#include "ProtocolRunner.h"
#include "Protocols.h"

class QChartView;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tavrel {

class TPrompts;

class TProtocolsPage : public QWidget {
    Q_OBJECT
public:
    // `prompts` and `printer` give the window's present prompts and printer when needed.
    // `workers`: threads a run uses; 0 = one per core.
    TProtocolsPage(TExperimentCore& core, std::function<TPrompts&()> prompts,
                   std::function<QPrinter&()> printer, int workers = 0, QWidget* parent = nullptr);
    ~TProtocolsPage() override;

    // The protocol chosen (registry name) and choosing one by name; its parameters' boxes
    // show their defaults.
    std::string ProtocolName() const;
    bool SelectProtocol(const std::string& name);
    // Table index of the chosen drug (for protocols that take one).
    int DrugIndex() const;

    // The boxes' values; none (with the reason in `problem`) when a box is not a list of
    // numbers within its limits.
    std::optional<protocols::TParams> ReadParams(QString* problem = nullptr) const;
    QLineEdit* ParamEdit(const std::string& name) const;

    // Run: reads the boxes and starts the run in the background. Cancel stops it.
    void RunClick();
    void CancelClick();
    bool Running() const { return FRunner.Running(); }
    // The result shown (the last run's), and its protocol.
    const protocols::TResult& Result() const { return FResult; }
    // Shows a result as a finished run does.
    void ShowResult(const std::string& name, const protocols::TResult& result);

    // The table as tab-separated text with the header, numbers with the user's decimal
    // separator; empty before a run.
    QString CopyText() const;
    void CopyRows();
    void ExportCsvClick();
    Outcome ExportCsv(const QString& fileName) const;
    // The plot and the sweeps, with the summary above them, as one picture (SVG and PNG).
    void CopyImageClick();
    QImage Picture(const QSize& size, qreal pixelRatio = 1) const;
    void PrintClick();
    // Prints to a PDF file (scripts and tests).
    Outcome PrintToPdf(const QString& fileName) const;

    QComboBox* cbProtocol = nullptr;
    QComboBox* cbDrug = nullptr;
    QLabel* lDrug = nullptr;
    QLabel* Description = nullptr;
    QPushButton* bRun = nullptr;
    QPushButton* bCancel = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* Summary = nullptr;
    QLabel* Details = nullptr; // the fits' parameters and other details, smaller
    QTableWidget* Table = nullptr;
    QChartView* PlotView = nullptr;
    QChartView* SweepsView = nullptr;
    // One box per set of sweeps when a result has several (the parts of a clamp current):
    // shows or hides that set.
    std::vector<QCheckBox*> SweepSetBoxes;
    QPushButton* bCopy = nullptr;
    QPushButton* bExportCsv = nullptr;
    QPushButton* bCopyImage = nullptr;
    QPushButton* bPrint = nullptr;

signals:
    // A run finished (or was cancelled) and its result is shown.
    void RunFinished();

private:
    const protocols::TProtocolSpec* Info() const;
    void ProtocolChanged();
    void DrugChanged();
    void FillDrugs();
    void SetDefaults(bool drugScaledOnly);
    void RunnerFinished();
    void UpdateButtons();
    // Title, summary, plot, sweeps and table on a page or picture of `rect`'s size.
    void Draw(QPainter& painter, const QRectF& rect, bool withTable) const;
    // The printed page: the drawing with the table, within the page's margins.
    void PaintPage(QPrinter& printer, QPainter& painter) const;
    QString Title() const;
    // Which sets of sweeps are shown, and the sweeps chart drawn anew from them.
    std::vector<bool> ShownSweepSets() const;
    void ShowSweeps();

    TExperimentCore& FCore;
    std::function<TPrompts&()> FPrompts;
    std::function<QPrinter&()> FPrinter;
    TProtocolRunner FRunner;
    // The run going on: where it began in the recording's journal, and what it was given.
    struct TRunGiven {
        TExperimentCore::TProtocolStart Start;
        int Drug = -1;
        protocols::TParams Params;
    };
    TRunGiven FRunGiven;
    QVBoxLayout* FParamsBox = nullptr;
    std::vector<std::pair<const protocols::TParamSpec*, QLineEdit*>> FParamEdits;
    std::vector<QWidget*> FParamWidgets;
    QHBoxLayout* FSweepSetRow = nullptr;
    protocols::TResult FResult;
    std::string FResultName;
    char FDecimalSeparator = '.';
    QTimer* FProgressTimer = nullptr;
    int FProgressDone = 0, FProgressTotal = 1;
};

} // namespace tavrel
