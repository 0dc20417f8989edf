// RunModel (one chart point = six integration steps) at rest, during a pulse train, and with
// long double between the stores; and a bare loop of the same arithmetic on local floats
// (no calls, no drug loop, no stimulator) as the yardstick. Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "Preparation.h"

using tavrel::model::TPreparation;

namespace {

void Settle(TPreparation& p) {
    p.Seed(1);
    p.InitialiseExperiment();
    for (int i = 0; i < 100; i++)
        p.RunModel();
}

void CountSteps(benchmark::State& state, int stepsPerCall) {
    state.counters["per_step"] =
        benchmark::Counter(double(state.iterations()) * stepsPerCall,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RunModel_Rest(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.RunModel());
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

// A 100 Hz train keeps the membrane firing, so the rates span their whole range.
void BM_RunModel_Train(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.RunModel());
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

void BM_RunModel_LongDouble(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.RunModelIn<long double>());
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

// The same arithmetic written out on locals: once-per-call exchange and reversal
// potentials, then six steps of rates, gates, currents, noise and potential.
void BM_BareLoop(benchmark::State& state) {
    std::mt19937_64 random(1);
    const float dt = 2e-5f, rtf = 0.0252645f, c = 6.2831851e-11f, noise = 5e-10f;
    const float gNaMax = 7.5398e-6f, gKMax = 2.2619e-6f, gClMax = 3.1416e-7f;
    float naOut = 145, naFinal = 145, kOut = 5, kFinal = 5, clOut = 110;
    float v = -0.0784f, m = 0.013f, h = 0.79f, n = 0.1f, t = 0;
    for (auto _ : state) {
        naOut = float(naOut + float((double(naFinal) - naOut) * 2000 * dt));
        const float eNa = float(rtf * std::log(double(naOut) / 12));
        kOut = float(kOut + float((double(kFinal) - kOut) * 2000 * dt));
        const float eK = float(rtf * std::log(double(kOut) / 140));
        const float clIn = float(clOut / std::exp(-double(eK) / rtf) + 1);
        const float eCl = float(-double(rtf) * std::log(double(clOut) / clIn));
        for (int i = 0; i < 6; i++) {
            const double x = -double(v) - 0.05;
            const double ex = std::exp(x / 0.01);
            const float am = float(100000 * x / (ex - 1));
            const float bm = float(4000 * std::exp(-(v + 0.06) / 0.018));
            m = float(m + float(((1 - double(m)) * am - double(bm) * m) * dt));
            const float ah = float(70 * std::exp(-(v + 0.06) / 0.02));
            const float bh = float(1000 / (std::exp((-v - 0.03) / 0.01) + 1));
            h = float(h + float(((1 - double(h)) * ah - double(bh) * h) * dt));
            const float gNa = float(double(m) * m * m * h * gNaMax * 1.0f);
            const float iNa = float((v - double(eNa)) * gNa);
            const float an = float(10000 * x / (ex - 1));
            const float bn = float(125 * std::exp((-v - 0.06) / 0.08));
            n = float(n + float(((1 - double(n)) * an - double(bn) * n) * dt));
            const float gK = float(double(n) * n * n * n * gKMax * 1.0f);
            const float iK = float((v - double(eK)) * gK);
            const float iCl = float((v - double(eCl)) * gClMax);
            const double r = double(random() >> 11) * 0x1p-53;
            const float im = float((r - 0.5) * noise + ((double(iNa) + iK + iCl) - 0.0f));
            v = float(v + float(-double(im) * dt / c));
            t = float(t + dt);
        }
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(t);
    }
    CountSteps(state, 6);
}

BENCHMARK(BM_RunModel_Rest);
BENCHMARK(BM_RunModel_Train);
BENCHMARK(BM_RunModel_LongDouble);
BENCHMARK(BM_BareLoop);

// Console output as usual, plus the CPU time per call of each run for the closing ratio (CPU
// time, because the wall clock also counts whatever else shares the machine).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                nsPerCall[run.run_name.function_name] = run.GetAdjustedCPUTime(); // ns
    }
    std::map<std::string, double> nsPerCall;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    const auto& r = reporter.nsPerCall;
    if (r.count("BM_BareLoop") && r.at("BM_BareLoop") > 0) {
        const double bare = r.at("BM_BareLoop");
        for (const char* name : {"BM_RunModel_Rest", "BM_RunModel_Train"})
            if (r.count(name))
                std::printf("%s / BM_BareLoop = %.2f\n", name, r.at(name) / bare);
    }
    benchmark::Shutdown();
    return 0;
}
