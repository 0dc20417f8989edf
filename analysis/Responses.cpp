// Finding and measuring responses, and reading the bath from the markers.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>

#include "Analysis.h"
#include "CharConv.h"

namespace tavrel::analysis {

namespace {

// Whole samples in a span of ms; the small allowance keeps 1.0 / 0.125 from becoming 7.
int32_t SamplesIn(double ms, double intervalMs) {
    return static_cast<int32_t>(std::floor(ms / intervalMs + 1e-9));
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A number as the program writes it, with either decimal separator ("72,5", "1E-006").
std::optional<double> ParseNumber(std::string_view s) {
    s = Trim(s);
    if (s.empty() || s.size() > 40)
        return std::nullopt;
    std::string text(s);
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    if (!text::FloatFromChars(text, value) || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A drug's short name: no separators of the marker grammar in it.
bool IsDrugName(std::string_view name) {
    return !name.empty() && name.find_first_of("=, []") == std::string_view::npos;
}

// Marker positions in the order they take effect: by index, ties in list order.
std::vector<size_t> MarkerOrder(std::span<const TMarker> markers) {
    std::vector<size_t> order(markers.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return markers[a].Index < markers[b].Index; });
    return order;
}

// The bath as the markers change it. Drugs keep their order of first addition.
class TBathReader {
public:
    explicit TBathReader(const TBath& initial) : FBath(initial) {}

    void Apply(std::string_view text) {
        if (text.starts_with("[Na]=")) {
            ApplySalt(text);
        } else if (EndsWith(text, " M")) {
            const std::string_view body = text.substr(0, text.size() - 2);
            if (!ApplyRemoval(body))
                ApplyDrug(body);
        }
    }

    const TBath& Bath() const { return FBath; }

private:
    void ApplySalt(std::string_view text) {
        const size_t k = text.find(", [K]=");
        if (k == std::string_view::npos || !EndsWith(text, " mM"))
            return;
        const auto na = ParseNumber(text.substr(5, k - 5));
        const size_t kStart = k + 6;
        const auto kConc = ParseNumber(text.substr(kStart, text.size() - 3 - kStart));
        if (!na || !kConc)
            return;
        FBath.NaMM = *na;
        FBath.KMM = *kConc;
    }

    // "TTX=0, LID=0": every target is set to 0, whichever drugs the text names.
    bool ApplyRemoval(std::string_view body) {
        size_t pos = 0;
        while (true) {
            const size_t comma = body.find(", ", pos);
            const std::string_view item = body.substr(
                pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
            if (item.size() < 3 || !item.ends_with("=0") ||
                !IsDrugName(item.substr(0, item.size() - 2)))
                return false;
            if (comma == std::string_view::npos)
                break;
            pos = comma + 2;
        }
        FBath.Drugs.clear();
        return true;
    }

    void ApplyDrug(std::string_view body) {
        const size_t eq = body.find("= ");
        if (eq == std::string_view::npos)
            return;
        const std::string_view name = body.substr(0, eq);
        const auto molar = ParseNumber(body.substr(eq + 2));
        if (!IsDrugName(name) || !molar)
            return;
        auto it = std::find_if(FBath.Drugs.begin(), FBath.Drugs.end(),
                               [&](const TDrugConcentration& d) { return d.Name == name; });
        if (*molar <= 0) {
            if (it != FBath.Drugs.end())
                FBath.Drugs.erase(it);
        } else if (it != FBath.Drugs.end()) {
            it->Molar = *molar;
        } else {
            FBath.Drugs.push_back({std::string(name), *molar});
        }
    }

    TBath FBath;
};

// The acting bath, advanced sample by sample in closed form: between two marker indices the
// targets stand still and each value moves a fixed fraction of its distance per sample.
class TActingBath {
public:
    TActingBath(const TTrace& trace, std::span<const TMarker> markers)
        : FMarkers(markers), FOrder(MarkerOrder(markers)), FTargets(trace.StartBath),
          FActing(trace.StartBath), FKeep(1.0 - trace.BathExchangePerSample) {}

    // The acting bath after the sample `sample` was recorded (before sample 0: the start).
    // Samples must come in rising order.
    TBath At(int32_t sample) {
        while (FDone < sample) {
            // Targets for sample FDone + 1 on: every marker up to that index applies.
            while (FNext < FOrder.size() && FMarkers[FOrder[FNext]].Index <= FDone + 1)
                FTargets.Apply(FMarkers[FOrder[FNext++]].Text);
            int32_t until = sample;
            if (FNext < FOrder.size())
                until = std::min(until, std::max(FDone + 1, FMarkers[FOrder[FNext]].Index - 1));
            Advance(until - FDone);
            FDone = until;
        }
        TBath out = FActing;
        std::erase_if(out.Drugs,
                      [](const TDrugConcentration& d) { return !(d.Molar >= ActingDrugFloorM); });
        return out;
    }

private:
    void Advance(int32_t samples) {
        const double keep = std::pow(FKeep, samples);
        const TBath& t = FTargets.Bath();
        FActing.NaMM = t.NaMM + (FActing.NaMM - t.NaMM) * keep;
        FActing.KMM = t.KMM + (FActing.KMM - t.KMM) * keep;
        // Drugs: the targets' order, then those washing out.
        std::vector<TDrugConcentration> drugs;
        for (const TDrugConcentration& target : t.Drugs) {
            const auto it = Find(target.Name);
            const double from = it != FActing.Drugs.end() ? it->Molar : 0.0;
            drugs.push_back({target.Name, target.Molar + (from - target.Molar) * keep});
        }
        for (const TDrugConcentration& d : FActing.Drugs) {
            if (std::none_of(drugs.begin(), drugs.end(),
                             [&](const TDrugConcentration& x) { return x.Name == d.Name; }))
                drugs.push_back({d.Name, d.Molar * keep});
        }
        FActing.Drugs = std::move(drugs);
    }
    std::vector<TDrugConcentration>::iterator Find(const std::string& name) {
        return std::find_if(FActing.Drugs.begin(), FActing.Drugs.end(),
                            [&](const TDrugConcentration& d) { return d.Name == name; });
    }

    std::span<const TMarker> FMarkers;
    std::vector<size_t> FOrder;
    size_t FNext = 0;
    TBathReader FTargets;
    TBath FActing;
    double FKeep;
    int32_t FDone = -1; // FActing holds the bath after this sample
};

// Whole samples that may carry some of a pulse's current: those of the ticks from its start
// (somewhere within the sample after the onset) to its end.
int32_t SamplesWithCurrent(double durationMs, double intervalMs) {
    return 1 + static_cast<int32_t>(std::ceil(durationMs / intervalMs - 1e-9));
}

// The regeneration rule of the header, over the samples [from + 1, end]. The baseline is the
// row's, or for a pulse with the first sample, that sample. `complete`: the window was seen to
// its end (or to the next row).
std::optional<bool> Fired(const TTrace& trace, const TResponse& row, int32_t end, bool complete) {
    const auto& x = trace.Samples;
    const int32_t o = row.OnsetSample;
    const double scale = trace.MilliVoltsPerUnit;
    const double dt = trace.IntervalMs;
    auto v = [&](int32_t i) { return x[static_cast<size_t>(i)] * scale; };
    const int32_t from = std::max(o, 0);
    const double base = row.BaselineMV ? *row.BaselineMV : v(0);
    const double durationMs = row.DurationMs.value_or(0.0);
    const int32_t lastWithCurrent = o + SamplesWithCurrent(durationMs, dt);
    // What one sample's worth of the pulse moves the potential by, mV (nA ms / pF = V): exact
    // for a sample the current fills, the most it can be for the first and last. A
    // hyperpolarising pulse is taken as giving nothing, which only lowers the estimate.
    const double amplitude = std::max(0.0, row.StimulusNA.value_or(0.0));
    const double stimulusMV = trace.CapacitancePF > 0
                                  ? 1000.0 * amplitude * std::min(durationMs, dt) / trace.CapacitancePF
                                  : 0.0;
    const double inward = RegenerationRateVPerS * dt; // mV per sample
    for (int32_t i = from + 1; i <= end; ++i) {
        if (!(v(i - 1) > base))
            continue;
        const double passive = i <= lastWithCurrent ? stimulusMV : 0.0;
        if (v(i) - v(i - 1) - passive > inward)
            return true;
    }
    // A pulse cut short, or a recording that ends within the window: unknown.
    if (row.Cut || !complete)
        return std::nullopt;
    return false;
}

// The measures of one response. `limit` is one past the last sample it may use: the next
// response's onset + 1, or the recording's end.
void Measure(const TTrace& trace, int32_t limit, TResponse& row) {
    const auto& x = trace.Samples;
    const int32_t n = static_cast<int32_t>(x.size());
    const int32_t o = row.OnsetSample;
    if (o < -1 || o + 1 >= n)
        return;
    const double scale = trace.MilliVoltsPerUnit;
    const double dt = trace.IntervalMs;
    auto v = [&](int32_t i) { return x[static_cast<size_t>(i)] * scale; };

    // Baseline: the samples of the 1 ms up to the onset that the recording holds.
    if (o >= 0) {
        const int32_t b0 = std::max(0, o - SamplesIn(BaselineMs, dt) + 1);
        int64_t sum = 0;
        for (int32_t i = b0; i <= o; ++i)
            sum += x[static_cast<size_t>(i)];
        row.BaselineMV = static_cast<double>(sum) / (o + 1 - b0) * scale;
    }

    // The response window: the peak, the steepest rise and fired are read within it.
    const bool nextRow = limit < n;
    limit = std::clamp(limit, o + 2, n);
    const int32_t windowEnd = o + SamplesIn(ResponseWindowMs(row.DurationMs.value_or(0.0)), dt);
    const int32_t peakEnd = std::min(limit - 1, windowEnd);
    int32_t p = o + 1;
    for (int32_t i = p + 1; i <= peakEnd; ++i)
        if (x[static_cast<size_t>(i)] > x[static_cast<size_t>(p)])
            p = i;
    const double peak = v(p);
    row.PeakSample = p;
    row.PeakMV = peak;
    row.TimeToPeakMs = (p - o) * dt;

    // Steepest rise, from the onset to the peak.
    const int32_t from = std::max(o, 0);
    double rise = 0;
    for (int32_t i = from + 1; i <= p; ++i)
        rise = std::max(rise, v(i) - v(i - 1));
    if (rise > 0)
        row.MaxRiseVPerS = rise / dt; // mV per ms is V per s

    row.Fired = Fired(trace, row, peakEnd, nextRow || windowEnd < n);

    // After-hyperpolarisation within 10 ms after the peak.
    const int32_t ahpEnd = std::min(limit - 1, p + SamplesIn(AhpWindowMs, dt));
    if (ahpEnd > p) {
        int16_t low = x[static_cast<size_t>(p + 1)];
        for (int32_t i = p + 2; i <= ahpEnd; ++i)
            low = std::min(low, x[static_cast<size_t>(i)]);
        row.AhpMV = low * scale;
    }

    if (!row.BaselineMV)
        return;
    const double amplitude = peak - *row.BaselineMV;
    row.AmplitudeMV = amplitude;
    if (!(amplitude > 0))
        return;

    // Half width: where the trace crosses half amplitude on either side of the peak, each
    // crossing interpolated linearly between the two samples around it.
    const double level = *row.BaselineMV + amplitude / 2;
    std::optional<double> up, down;
    for (int32_t j = p - 1; j >= from; --j) {
        if (v(j) < level) {
            up = j + (level - v(j)) / (v(j + 1) - v(j));
            break;
        }
    }
    for (int32_t k = p + 1; k <= ahpEnd; ++k) {
        if (v(k) < level) {
            down = (k - 1) + (v(k - 1) - level) / (v(k - 1) - v(k));
            break;
        }
    }
    if (up && down)
        row.HalfWidthMs = (*down - *up) * dt;
}

} // namespace

TBath BathAt(std::span<const TMarker> markers, int32_t sample, const TBath& initial) {
    TBathReader reader(initial);
    for (size_t m : MarkerOrder(markers)) {
        if (markers[m].Index > sample)
            break;
        reader.Apply(markers[m].Text);
    }
    return reader.Bath();
}

std::vector<int32_t> DetectOnsets(const TTrace& trace) {
    std::vector<int32_t> onsets;
    const auto& x = trace.Samples;
    const int32_t n = static_cast<int32_t>(x.size());
    if (n < 2 || !(trace.MilliVoltsPerUnit > 0) || !(trace.IntervalMs > 0))
        return onsets;
    // Work in sample units: thresholds are converted once, the loop only compares integers.
    const double scale = trace.MilliVoltsPerUnit;
    const double level = FiringLevelMV / scale;
    const double rearm = (FiringLevelMV - RearmMV) / scale;
    const double step = RiseSlopeVPerS * trace.IntervalMs / scale;
    const int32_t lookback = std::max(1, SamplesIn(RiseLookbackMs, trace.IntervalMs));

    bool armed = x[0] <= level;
    for (int32_t c = 1; c < n; ++c) {
        const double xc = x[static_cast<size_t>(c)];
        if (!armed) {
            armed = xc < rearm;
            continue;
        }
        if (!(xc > level && x[static_cast<size_t>(c - 1)] <= level))
            continue;
        armed = false;
        int32_t i = c;
        const int32_t stop = std::max(1, c - lookback);
        while (i > stop && x[static_cast<size_t>(i - 1)] - x[static_cast<size_t>(i - 2)] > step)
            --i;
        // i is now the first sample of the rise; the one before is where it started.
        onsets.push_back(i - 1);
    }
    return onsets;
}

std::vector<TResponse> AnalyseResponses(const TTrace& trace, std::span<const TMarker> markers,
                                        std::optional<std::span<const TStimulusEvent>> events) {
    std::vector<TResponse> rows;
    if (events) {
        rows.reserve(events->size());
        for (const TStimulusEvent& e : *events) {
            TResponse& r = rows.emplace_back();
            r.OnsetSample = e.StartSample > INT32_MIN ? e.StartSample - 1 : INT32_MIN;
            r.StimulusNA = e.AmplitudeNA;
            r.DurationMs = e.DurationMs;
            r.Cut = e.Cut;
        }
        std::stable_sort(rows.begin(), rows.end(), [](const TResponse& a, const TResponse& b) {
            return a.OnsetSample < b.OnsetSample;
        });
    } else {
        for (int32_t onset : DetectOnsets(trace)) {
            TResponse& r = rows.emplace_back();
            r.OnsetSample = onset;
            r.Detected = true;
        }
    }

    const int32_t n = static_cast<int32_t>(trace.Samples.size());
    const bool usable = trace.MilliVoltsPerUnit > 0 && trace.IntervalMs > 0;
    const std::vector<size_t> order = MarkerOrder(markers);
    TBathReader bath(trace.StartBath);
    TActingBath acting(trace, markers);
    size_t nextMarker = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        TResponse& row = rows[r];
        row.OnsetMs = row.OnsetSample * trace.IntervalMs;
        while (nextMarker < order.size() && markers[order[nextMarker]].Index <= row.OnsetSample)
            bath.Apply(markers[order[nextMarker++]].Text);
        row.Bath = bath.Bath();
        row.Acting = acting.At(std::max(row.OnsetSample, int32_t{-1}));
        // The response ends where the next one begins (rows sharing an onset share it).
        int32_t limit = n;
        for (size_t q = r + 1; q < rows.size(); ++q) {
            if (rows[q].OnsetSample > row.OnsetSample) {
                limit = rows[q].OnsetSample < n ? rows[q].OnsetSample + 1 : n;
                break;
            }
        }
        if (usable)
            Measure(trace, limit, row);
    }
    if (!events && usable) {
        // Without a log the pulse is unknown: a candidate is an action potential when the
        // potential outlasts its peak as no passive response does.
        const int32_t after = SamplesIn(DetectOutlastMs, trace.IntervalMs);
        std::vector<TResponse> kept;
        for (TResponse& r : rows) {
            if (r.PeakSample && r.BaselineMV && *r.PeakSample + after < n) {
                const double later =
                    trace.Samples[static_cast<size_t>(*r.PeakSample + after)] * trace.MilliVoltsPerUnit;
                if (!(later > *r.BaselineMV + OutlastMV))
                    continue;
                r.Fired = true;
            }
            kept.push_back(std::move(r));
        }
        rows = std::move(kept);
    }
    return rows;
}

bool Settling(double acting, double target) {
    if (target == 0)
        return acting != 0;
    return std::fabs(acting - target) > SettlingFraction * std::fabs(target);
}

TBath ActingBathAt(const TTrace& trace, std::span<const TMarker> markers, int32_t sample) {
    TActingBath acting(trace, markers);
    return acting.At(std::max(sample, int32_t{-1}));
}

std::vector<TResponse> ResponsesBetween(std::span<const TResponse> rows, double fromMs,
                                        double toMs) {
    std::vector<TResponse> out;
    for (const TResponse& r : rows)
        if (r.OnsetMs >= fromMs && r.OnsetMs <= toMs)
            out.push_back(r);
    return out;
}

} // namespace tavrel::analysis
