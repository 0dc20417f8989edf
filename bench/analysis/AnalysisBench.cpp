// Analysing a full buffer: 1,000,000 points recorded by the model with 2,400 pulses (6 nA,
// 1.5 ms, one every 416 points) and a TTX dose every 400 pulses, with noise on, as a class
// records it. Measured with the stimulus log, without it (detection), and the table written
// as CSV; the yardstick is one plain pass over the samples converting each to mV.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Analysis.h"
#include "Preparation.h"
#include "Samples.h"

using namespace tavrel;

namespace {

constexpr int NumPoints = 1000000;
constexpr int NumStimuli = 2400;
// The same mV-per-unit factor goes into the trace and into the plain pass, so the yardstick
// converts samples exactly as the analysis does.
const double ChanScale = analysis::SampleMilliVolts;

// One recording is shared by all benchmarks; Trace() wraps the samples with the scale, the point
// interval, the capacitance, the fresh Na and K concentrations and the per-sample exchange for
// AnalyseResponses.
struct TRecording {
    std::vector<int16_t> Samples;
    std::vector<analysis::TStimulusEvent> Events;
    std::vector<TMarker> Markers;
    double CapacitancePF = 0;
    double ExchangePerSample = 0;
    analysis::TTrace Trace() const {
        return {Samples, ChanScale, model::PointIntervalMs, CapacitancePF,
                {model::FreshNaConc, model::FreshKConc, {}}, ExchangePerSample};
    }
};

const TRecording& Recording() {
    // Built on the first call only, so the million model steps fall outside every timed loop; seed
    // 11 gives the same noise on every run.
    static const TRecording rec = [] {
        TRecording r;
        model::TPreparation p;
        p.Seed(11);
        p.InitialiseExperiment();
        // Scaled by 1e12 into the picofarad field.
        r.CapacitancePF = double(p.Cell.c) * 1e12;
        r.ExchangePerSample = double(model::BathExchangeRate) * double(p.Cell.dt);
        r.Samples.reserve(NumPoints);
        // Integer division gives 416 points per pulse; the k < NumStimuli check stops a 2,401st
        // pulse, because point 998,500 also has remainder 100 but gives k = 2400.
        const int spacing = NumPoints / NumStimuli;
        for (int i = 0; i < NumPoints; ++i) {
            const int k = i / spacing;
            if (i % spacing == 100 && k < NumStimuli) {
                // Pulses 399, 799 and so on up to 2399 get a TTX dose first, six in all, each
                // marked at its pulse's point, e.g. 399 * 416 + 100 = 166,084.
                if (k % 400 == 399)
                    r.Markers.push_back({*p.AddDrug(model::TetrodotoxinIndex, 2e-8f), i});
                p.StimulateNerve(); // starts with this point's tick
                r.Events.push_back({i, 6.0, 1.5});
            }
            const float vm = p.RunModel();
            r.Samples.push_back(analysis::EncodeSample(vm));
        }
        return r;
    }();
    return rec;
}

void BM_PlainPass(benchmark::State& state) {
    const TRecording& r = Recording();
    for (auto _ : state) {
        double sum = 0;
        for (int16_t s : r.Samples)
            sum += s * ChanScale;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_AnalyseLogged(benchmark::State& state) {
    const TRecording& r = Recording();
    size_t fired = 0;
    for (auto _ : state) {
        const auto rows = analysis::AnalyseResponses(
            r.Trace(), r.Markers, std::span<const analysis::TStimulusEvent>(r.Events));
        // Reset each iteration, so the counter reports one analysis's firings; a row with no
        // verdict counts as not fired.
        fired = 0;
        for (const auto& row : rows)
            fired += row.Fired.value_or(false);
        benchmark::DoNotOptimize(rows.data());
    }
    // Here the rows counter is the logged event count, 2,400, not the number of rows the analysis
    // returned.
    state.counters["rows"] = double(r.Events.size());
    state.counters["fired"] = double(fired);
}

void BM_AnalyseDetected(benchmark::State& state) {
    const TRecording& r = Recording();
    size_t n = 0;
    for (auto _ : state) {
        // With no stimulus log, the analysis must find the pulses itself; the rows counter shows
        // how many it found.
        const auto rows = analysis::AnalyseResponses(r.Trace(), r.Markers, std::nullopt);
        n = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(n);
}

void BM_AnalyseAndCsv(benchmark::State& state) {
    const TRecording& r = Recording();
    for (auto _ : state) {
        const auto rows = analysis::AnalyseResponses(
            r.Trace(), r.Markers, std::span<const analysis::TStimulusEvent>(r.Events));
        // Writing the table is timed along with the analysis.
        const std::string csv = analysis::ResponsesCsv(rows);
        benchmark::DoNotOptimize(csv.data());
    }
}

} // namespace

BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseLogged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseDetected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseAndCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
