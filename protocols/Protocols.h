// The classic nerve experiments as protocols: threshold, strength-duration, refractory period,
// train following, concentration series. Each is a pure function of a copied preparation and
// its parameters, run as many independent trials. Uses model/ and analysis/; no Qt.
//
// The registry (Protocols()) describes every protocol: its parameters with defaults and
// limits, and what its result holds (a table, plots, sweeps and an ordered summary). The
// window's page and the script commands are written over the registry only, so a protocol
// added here appears on the page and in scripts without further code.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Preparation.h"

// Texts the user sees are marked for the translation tools and translated at the edge with
// the context "tavrel::protocols"; without Qt the mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace tavrel::protocols {

// One parameter. A list parameter ("durations") holds any number of values (at least one);
// a plain one holds exactly one. Values are in Unit as shown and typed ("ms", "nA", "Hz",
// "M"); every value must lie within [Min, Max].
struct TParamSpec {
    std::string Name;  // the script's word and the map key: "durations"
    std::string Label; // English, for the page: "Durations"
    std::string Unit;
    std::vector<double> Default;
    bool IsList = false;
    double Min = 0, Max = 0;
    // The default is scaled to the chosen drug's potency (concentrations).
    bool ScaledToDrug = false;
    // A default that depends on the chosen drug, used instead of Default when set (the clamp's
    // test potential: a sodium blocker's current is read at another potential than a
    // potassium blocker's). Called with the drug's table index.
    std::function<std::vector<double>(const model::TPreparation& prep, int drugIndex)>
        DrugDefault = {};
};

struct TProtocolSpec {
    std::string Name;        // script command and page entry: "strength-duration"
    std::string Title;       // English, translated at the edge: "Strength-duration"
    std::string Description; // one or two English sentences for the page
    bool TakesDrug = false;  // "concentration-series DRUG"
    std::vector<TParamSpec> Params;
    // Set: the description holds "%1", which the page fills with this number (the stimulator's
    // most, say, which is the model's to know).
    std::optional<double> DescriptionNumber = {};
};

using TParams = std::map<std::string, std::vector<double>>;

// A table of numbers; an empty cell is a value that does not exist (no threshold up to the
// stimulator's maximum, say). Columns are CSV names with their unit: "threshold_nA".
struct TTable {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::optional<double>>> Rows;
};

// One series of a plot: points, or a line (a fitted curve) when Line is true.
struct TSeries {
    std::string Name; // English: "thresholds", "Weiss fit"
    std::vector<double> X, Y;
    bool Line = false;
};

// A labelled straight line across the plot (rheobase, chronaxie).
struct TReferenceLine {
    std::string Label;
    double Value = 0;
    bool Vertical = false; // at x = Value; else at y = Value
    // Set: the label holds "%1", which the page fills with this number (as TSummaryItem's).
    std::optional<double> LabelNumber = {};
};

struct TPlot {
    std::string Title, XLabel, YLabel; // English
    bool LogX = false, LogY = false;
    std::vector<TSeries> Series;
    std::vector<TReferenceLine> References;
    // Values the y axis reaches whatever the points: 0 and 1 for a fraction, so that a change in
    // the fourth digit is not drawn across the whole height.
    std::vector<double> YShown = {};
};

// Sweeps laid over each other: every trace starts StartMs before (negative) or after its
// trial's first pulse and has one value every IntervalMs.
struct TTraceSet {
    std::string Title; // English
    std::string Unit;  // "mV"
    double IntervalMs = model::PointIntervalMs;
    double StartMs = 0;
    // What tells the traces apart, one value per trace in LabelUnit: 0.5 "ms", 20 "Hz". The page
    // writes each as the program writes numbers, with the locale's decimal separator.
    std::vector<double> LabelValues;
    std::string LabelUnit;
    std::vector<std::vector<double>> Traces;
    // English; empty: time from the trial's first pulse. A result with several sets (the parts
    // of a clamp current) shows them in one chart, each set in a colour of its own, each of
    // which the page can show or hide.
    std::string TimeLabel = {};
};

// One entry of the summary: "rheobase_nA" 4.38. No value where the measure does not exist
// (no block up to the highest concentration, say); the script writes "none" then.
struct TSummaryItem {
    std::string Key; // the script's word, with its unit: "rheobase_nA"
    std::optional<double> Value;
    std::string Label; // English, for the page: "rheobase"
    std::string Unit;  // "nA"; empty for a plain number
    // A detail (the fits' parameters): the page shows it on a second, smaller line.
    bool Detail = false;
    // Set: the label holds "%1" (English: "phasic block at %1 Hz"), which the page fills with
    // this number as the program writes numbers, with the locale's decimal separator.
    std::optional<double> LabelNumber = {};
    // Set: the page shows this English text (translated at the edge) in place of label and
    // value, or nothing where it is empty: a statement says more than the figure would (an exact
    // fit's interval of zero width), or the figure is said elsewhere. The script line writes
    // key=value all the same.
    std::optional<std::string> PageText = {};
};

struct TResult {
    TTable Table;
    std::vector<TSummaryItem> Summary; // in order
    std::vector<TPlot> Plots;
    std::vector<TTraceSet> Sweeps;
    int Trials = 0;    // model trials run
    int64_t Steps = 0; // integration steps run, over all trials
    // Set when the protocol could not run or was cancelled; English, said plainly. The other
    // fields then hold what was done so far (possibly nothing).
    std::optional<std::string> Failure;
    bool Cancelled = false;
};

// Parallel execution is injected: the experiment layer passes a thread pool. `job(i)` for
// every i in [0, count), in any order on any thread; returns when all have finished.
using TParallelFor = std::function<void(int count, const std::function<void(int)>& job)>;

// How a long run is carried out, without knowing who watches it: the protocols' trials, and the
// class pack's students measured or recordings replayed alike.
struct TRun {
    TParallelFor ParallelFor; // empty: serial, in order
    // Called after each trial (each item), from whatever thread ran it: trials done so far and
    // the expected total (which may grow while a search runs). It must not block for long.
    std::function<void(int done, int total)> Progress;
    // Set to true to stop: trials not yet begun are skipped, and the result says Cancelled.
    // Owned by the caller, who keeps it alive for the run.
    const std::atomic<bool>* Cancel = nullptr;

    bool Cancelled() const { return Cancel && Cancel->load(); }
};

// The registry, in page order.
const std::vector<TProtocolSpec>& Protocols();
// The protocol of that name, or none.
const TProtocolSpec* FindProtocol(const std::string& name);

// Every parameter's default for that protocol; concentrations scaled to the drug at
// `drugIndex` of `prep`'s table.
TParams DefaultParams(const TProtocolSpec& proto, const model::TPreparation& prep, int drugIndex);

// Empty when `params` suits `proto` (unknown names, missing values, values out of limits are
// faults; missing parameters take their defaults). Otherwise an English sentence naming the
// first fault.
std::optional<std::string> CheckParams(const TProtocolSpec& proto, const TParams& params);

// Runs the protocol on copies of `prep` (which is not changed). Parameters not given take
// their defaults. `drugIndex` is the drug's table index for protocols that take one.
TResult RunProtocol(const std::string& name, const model::TPreparation& prep, const TParams& params,
                    int drugIndex, const TRun& run = {});

// A copy of the preparation as every trial starts: bath and drugs settled at their targets,
// noise off, no stimulus, at rest.
model::TPreparation SettledCopy(const model::TPreparation& prep);

// The summary as the script prints it: "NAME: key=value key=value ... trials=N", each value to 4
// significant digits ("4.381", "1.2E-7").
std::string SummaryLine(const std::string& name, const TResult& result);

// The table as CSV for a file (point decimals, "\n" line ends), and as tab-separated text for
// the clipboard (the given decimal separator, CR LF line ends). Empty cells stay empty.
std::string TableCsv(const TTable& table);
// One cell: up to 6 significant digits as the program writes numbers (text::FormatSignificant,
// "1E-6"); empty for none.
std::string CellText(const std::optional<double>& value, char decimalSeparator = '.');
std::string TableTabText(const TTable& table, char decimalSeparator);

} // namespace tavrel::protocols
