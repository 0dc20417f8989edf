// Measuring responses: one row per stimulus (logged, or found in the trace) with its baseline,
// peak, width, rise and after-hyperpolarisation, whether it fired, and the bath at onset (the
// targets and what had arrived); stimulus-locked sweeps; the table as CSV or tab-separated text.
// Plain C++: text/ and the standard library; no Qt.
//
// Fired. An action potential is regenerative: the membrane's own inward current carries the
// potential on, further than the stimulus can. Between two samples the potential moves by the
// stimulus's charge and the membrane's ionic current, C dV/dt = I_stim - I_ion, so
// dV/dt - I_stim/C is the net ionic current per capacitance, positive when inward. A row fired
// when, anywhere in its response window and while the potential lies above the baseline, that
// net inward current exceeds RegenerationRateVPerS. A passive response, however large
// (tetrodotoxin, 40 mM K), only charges and discharges the membrane: above the baseline its
// ionic current flows outward. Where a sample may carry only part of a pulse's current (its
// first and last samples), the most the pulse can give in one sample is taken off, so that a
// spike is never claimed where the stimulus alone could have moved the membrane.
// The response window runs from the onset to ResponseWindowMs(duration) after it (long enough
// for a late spike: an anode-break spike after a long hyperpolarising pulse, a spike with a
// latency over 10 ms near rheobase), or to the next row's onset. A row without such a current
// is a failure (0), unless the pulse was cut short or the recording ends within its window:
// then nobody can tell yet, and the row's fired is empty.
// Responses found in a trace without a stimulus log have no known pulse; detection keeps a
// candidate only when it is still OutlastMV up DetectOutlastMs after its peak (a passive
// response falls from its peak the moment the current stops), so passive bumps are no rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Marker.h"

namespace tavrel::analysis {

struct TDrugConcentration {
    std::string Name; // the drug's short name as the markers write it ("TTX")
    double Molar = 0; // bath concentration, M, > 0
    bool operator==(const TDrugConcentration&) const = default;
};

// A bath: Na and K in mM and the drugs, in order of first addition, only those present.
struct TBath {
    double NaMM;
    double KMM;
    std::vector<TDrugConcentration> Drugs;
    bool operator==(const TBath&) const = default;
};

// The recording as stored, and what the analysis must know of the preparation it came from.
// Samples are viewed, never copied. A sample times MilliVoltsPerUnit is Vm in mV; sample i lies
// at i x IntervalMs from the recording's start. Every field is given by the caller (the
// experiment's recorder or a protocol's trial), from the layer that defines it.
struct TTrace {
    std::span<const int16_t> Samples;
    double MilliVoltsPerUnit; // > 0
    double IntervalMs;        // > 0
    double CapacitancePF;     // of the membrane, > 0: what a stimulus current moves it by
    // The bath the recording started in (targets and acting alike), and the fraction of the way
    // to its target the acting bath moves at each sample.
    TBath StartBath;
    double BathExchangePerSample;
};

// One pulse as the stimulator started it. StartSample is the first sample recorded with the
// current flowing: the recorder's sample count when the pulse began.
struct TStimulusEvent {
    int32_t StartSample = 0;
    double AmplitudeNA = 0; // positive depolarises
    double DurationMs = 0;  // the duration delivered (a pulse cut short: what it delivered)
    bool Cut = false;       // ended early (Stop, recorder stopped, a new pulse)
};


// One row of the table. Optional values are empty where a measure cannot be computed (no
// samples in its window, no baseline, no rise); they are never written as 0.
//
// Time of a sample: sample i is the potential at the end of its recorder tick and lies at
// i x IntervalMs on the chart. A pulse that starts with the tick of sample s therefore starts
// at the instant of sample s - 1, the last one recorded without its current: that sample is
// the response's onset, and every time in the row is counted from it.
struct TResponse {
    int32_t OnsetSample = 0; // may be -1 for a pulse that began with the first sample
    double OnsetMs = 0;      // OnsetSample x IntervalMs
    // True for rows found in the trace without a stimulus log; their stimulus is unknown.
    bool Detected = false;
    bool Cut = false; // the pulse ended early; DurationMs is what it delivered
    std::optional<double> StimulusNA, DurationMs;
    std::optional<double> BaselineMV;  // mean of the samples of the 1 ms up to the onset
    std::optional<double> PeakMV;      // highest sample of the response window
    std::optional<int32_t> PeakSample; // its index (the first, if the highest value repeats)
    std::optional<double> AmplitudeMV; // peak - baseline
    std::optional<double> TimeToPeakMs;
    std::optional<double> HalfWidthMs;  // time above baseline + amplitude/2, interpolated
    std::optional<double> MaxRiseVPerS; // steepest positive slope from onset to the peak
    std::optional<double> AhpMV;        // lowest sample within 10 ms after the peak
    std::optional<bool> Fired;          // regenerative (see the top of this file); empty: unknown
    TBath Bath{0, 0, {}};               // the targets at onset, as the markers set them
    TBath Acting{0, 0, {}};             // what had arrived at the membrane by the onset
};

// Measurement windows. A window also ends at the next row's onset, so that a response in a
// train is never measured on the next pulse's action potential.
inline constexpr double BaselineMs = 1.0;
// The response window (peak and fired): at least PeakWindowMs from the onset, and at least
// LateSpikeMs beyond the end of the pulse.
inline constexpr double PeakWindowMs = 10.0;
inline constexpr double LateSpikeMs = 10.0;
constexpr double ResponseWindowMs(double durationMs) {
    return durationMs + LateSpikeMs > PeakWindowMs ? durationMs + LateSpikeMs : PeakWindowMs;
}
inline constexpr double AhpWindowMs = 10.0;
inline constexpr double FiringLevelMV = -20.0;
// Fired (see the top of this file): the net inward ionic current, per membrane capacitance,
// that only regeneration gives. Passive responses stay below 1 V/s inward, a full spike goes
// hundreds of V/s inward; only a strong pulse's response under a nearly blocking dose of
// tetrodotoxin shrinks through this value (about 28 V/s at 12 nA and 3E-7 M, 7 V/s at 3.4E-7 M).
inline constexpr double RegenerationRateVPerS = 20.0;
// Detection without a log: how long after its peak a candidate must still lie OutlastMV up.
inline constexpr double DetectOutlastMs = 1.0;
inline constexpr double OutlastMV = 30.0;
// A drug washing out is listed among the acting ones while at least this much remains, M (1 %
// of the smallest dose).
inline constexpr double ActingDrugFloorM = 1e-12;
// A value at onset further than this fraction from its target is still settling.
inline constexpr double SettlingFraction = 0.05;
// Detection: after a crossing, the trace must fall below FiringLevelMV - RearmMV before the
// next crossing counts, so that noise around -20 mV makes one event and not many.
inline constexpr double RearmMV = 5.0;
// Detection: the rise of an action potential is where the trace climbs faster than this.
inline constexpr double RiseSlopeVPerS = 5.0;
// Detection: the rise is looked for at most this far back from the crossing.
inline constexpr double RiseLookbackMs = 5.0;

// The bath in force at `sample`: the initial bath changed by every bath marker with an index
// at or below `sample`, in index order (markers of equal index in list order). Marker texts
// understood (either decimal separator, exponents tidied or not):
//   "[Na]=<n>, [K]=<k> mM"        new salt solution (also the standard one)
//   "<drug>= <c> M"               the drug's new target (the total, not the dose)
//   "<drug>=0, <drug>=0 M"        every drug removed
// Other texts (notes of the user, for example) leave the bath as it is.
TBath BathAt(std::span<const TMarker> markers, int32_t sample, const TBath& initial);

// The bath acting at `sample`: from the trace's StartBath, each sample moves every value
// BathExchangePerSample of the way to the target in force at that sample (the exchange the
// preparation makes once a chart point). Drugs are listed as in the targets, then those still
// washing out, while at least ActingDrugFloorM remains.
TBath ActingBathAt(const TTrace& trace, std::span<const TMarker> markers, int32_t sample);

// True when the acting value is further than SettlingFraction from its target.
bool Settling(double acting, double target);

// Upward crossings of -20 mV found in the trace alone, as onsets. The onset of each is the
// start of its rise: walking back from the crossing (at most RiseLookbackMs), the rise goes
// on while each sample lies above the one before by more than RiseSlopeVPerS x the interval;
// the sample just before that run is the onset. For a pulse from rest this is the last sample
// before the current flowed, the onset a logged pulse has.
std::vector<int32_t> DetectOnsets(const TTrace& trace);

// One row per stimulus. With `events` (the stimulus log, possibly empty) the rows are the
// logged pulses; without, they are DetectOnsets() that fired, marked Detected. Rows are in order
// of onset. Events outside the recording give rows whose measures are all empty.
std::vector<TResponse> AnalyseResponses(const TTrace& trace, std::span<const TMarker> markers,
                                        std::optional<std::span<const TStimulusEvent>> events);

// The rows whose onset lies within [fromMs, toMs].
std::vector<TResponse> ResponsesBetween(std::span<const TResponse> rows, double fromMs,
                                        double toMs);

// The table's column names, in order.
inline constexpr std::array<std::string_view, 17> ResponseColumns = {"onset_ms",
                                                                     "stimulus_nA",
                                                                     "duration_ms",
                                                                     "baseline_mV",
                                                                     "peak_mV",
                                                                     "amplitude_mV",
                                                                     "time_to_peak_ms",
                                                                     "half_width_ms",
                                                                     "max_rise_V_per_s",
                                                                     "ahp_mV",
                                                                     "fired",
                                                                     "na_mM",
                                                                     "k_mM",
                                                                     "drugs",
                                                                     "na_acting_mM",
                                                                     "k_acting_mM",
                                                                     "drugs_acting"};

// The cells of one row in column order, numbers with `decimalSeparator`, missing values as
// empty strings. Drugs read "TTX=1E-6 M; DAP=2E-6 M" in order of addition; the acting ones
// alike, with three significant digits.
std::array<std::string, ResponseColumns.size()> ResponseCells(const TResponse& row,
                                                              char decimalSeparator = '.');

// The table for a file: a header line with the column names, then one line per row; comma
// separated, point decimals, empty cells for missing values, lines ending in "\n". A cell
// holding a comma, quote or line break is quoted with its quotes doubled.
std::string ResponsesCsv(std::span<const TResponse> rows);

// The table for the clipboard: the header and the rows, tab separated, lines ending in CR LF
// as Copy Data writes them; numbers with `decimalSeparator` so that the user's spreadsheet
// reads them as numbers. Tabs and line breaks inside a cell become spaces.
std::string ResponsesTabText(std::span<const TResponse> rows, char decimalSeparator);

// The stimulus-locked sweep of one onset: the samples from SweepBeforeMs before to
// SweepAfterMs after it, cut to the recording. A view into the trace's samples.
inline constexpr double SweepBeforeMs = 2.0;
inline constexpr double SweepAfterMs = 15.0;
struct TSweep {
    std::span<const int16_t> Samples;
    int32_t FirstSample = 0; // recording index of Samples[0]
    int32_t OnsetIndex = 0;  // index of the onset within Samples (may lie outside when cut)
    double StartMs = 0;      // time of Samples[0] from the onset (-2 unless cut), ms
};
TSweep SweepAt(const TTrace& trace, int32_t onsetSample);

// Several sweeps laid over each other for a multi-channel chart: NumPoints points of
// NumChannels samples each, interleaved (point 0 of every sweep, then point 1 ...), all
// aligned so that point OnsetPoint is each sweep's onset. Where a sweep is cut by the
// recording's ends its first or last recorded sample is repeated; a sweep with no sample at
// all is flat at 0.
struct TOverlay {
    std::vector<int16_t> Interleaved;
    int NumChannels = 0;
    int NumPoints = 0;
    int OnsetPoint = 0;
};
TOverlay OverlaySweeps(const TTrace& trace, std::span<const int32_t> onsetSamples);
// The length and onset point an overlay of `intervalMs` per sample has, with no sweeps in it
// (an empty chart keeps the sweeps' time axis).
TOverlay EmptyOverlay(double intervalMs);

} // namespace tavrel::analysis
