// RunModel (one chart point = six integration steps) at rest, during a pulse train, and with
// long double between the stores; and a bare loop of the same arithmetic on local floats
// (no calls, no drug loop, no stimulator) as the yardstick. Prints the ratios at the end.
// Built twice: bench_model runs them as a bare process; bench_model_gui runs them once more
// after a QGuiApplication has started, as `tavrel --run` does. Both end with a round whose
// AVX upper halves are left in use before stepping, so that a model that slows down in the
// conditions a caller leaves behind cannot go unseen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#ifdef TAVREL_BENCH_AFTER_GUI
#include <QGuiApplication>
#endif

#include "BareLoop.h"
#include "Preparation.h"

using tavrel::model::TPreparation;

namespace {

// Set for the last round: the upper halves of the AVX registers are left in use before each
// call, as a library's start-up or any code between two calls may leave them (whether Qt's does
// depends on the machine and its libraries, so the round does not rely on it).
bool gDirtyUpper = false;

#if defined(__x86_64__)
// Plain asm in a function compiled without AVX: the compiler would end an AVX function with
// a vzeroupper of its own and undo the point of it.
[[gnu::noinline]] void DirtyUpperHalves() {
    asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
}
#endif

#if defined(__x86_64__)
const bool HaveAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

inline void PrepareRegisters() {
#if defined(__x86_64__)
    if (gDirtyUpper && HaveAvx)
        DirtyUpperHalves();
#endif
}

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
    for (auto _ : state) {
        PrepareRegisters();
        benchmark::DoNotOptimize(p.RunModel());
    }
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

// A 100 Hz train keeps the membrane firing, so the rates span their whole range.
void BM_RunModel_Train(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (auto _ : state) {
        PrepareRegisters();
        benchmark::DoNotOptimize(p.RunModel());
    }
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

// The same train with lidocaine at its EC50 blocking use-dependently: the phasic block's
// exact update each step.
void BM_RunModel_UseDependentTrain(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    p.SetAnaestheticBlock(tavrel::model::TAnaesthesticBlock::UseDependent);
    auto& lidocaine = p.Drugs[tavrel::model::LidocaineIndex];
    lidocaine.FinalBathConcentration = lidocaine.BathConcentration = 5e-4f;
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (auto _ : state) {
        PrepareRegisters();
        benchmark::DoNotOptimize(p.RunModel());
    }
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

// Under the voltage clamp at 0 mV: the gates relax exactly (an exponential each) every step.
void BM_RunModel_Clamp(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    p.SetClampPotential(0.0f);
    for (auto _ : state) {
        PrepareRegisters();
        benchmark::DoNotOptimize(p.RunModel());
    }
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

void BM_RunModel_LongDouble(benchmark::State& state) {
    TPreparation p;
    Settle(p);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (auto _ : state) {
        PrepareRegisters();
        benchmark::DoNotOptimize(p.RunModelIn<long double>());
    }
    CountSteps(state, p.Cell.NumStepsPerDisplayPoint);
}

// The same arithmetic written out on locals (BareLoop.h).
void BM_BareLoop(benchmark::State& state) {
    tavrel::bench::TBareLoop bare;
    for (auto _ : state) {
        PrepareRegisters();
        benchmark::DoNotOptimize(bare.Point());
    }
    CountSteps(state, tavrel::bench::TBareLoop::StepsPerPoint);
}

void RegisterAll(const std::string& suffix) {
    benchmark::RegisterBenchmark(("BM_RunModel_Rest" + suffix).c_str(), BM_RunModel_Rest);
    benchmark::RegisterBenchmark(("BM_RunModel_Train" + suffix).c_str(), BM_RunModel_Train);
    benchmark::RegisterBenchmark(("BM_RunModel_UseDependentTrain" + suffix).c_str(),
                                 BM_RunModel_UseDependentTrain);
    benchmark::RegisterBenchmark(("BM_RunModel_Clamp" + suffix).c_str(), BM_RunModel_Clamp);
    benchmark::RegisterBenchmark(("BM_RunModel_LongDouble" + suffix).c_str(),
                                 BM_RunModel_LongDouble);
    benchmark::RegisterBenchmark(("BM_BareLoop" + suffix).c_str(), BM_BareLoop);
}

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
    RegisterAll("");
    benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef TAVREL_BENCH_AFTER_GUI
    // Again in the conditions of `tavrel --run`: after the GUI application has started (off
    // screen), whose start-up leaves the vector registers in whatever state it likes.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::ClearRegisteredBenchmarks();
    RegisterAll("_AfterGui");
    benchmark::RunSpecifiedBenchmarks(&reporter);
#endif
    gDirtyUpper = true;
    benchmark::ClearRegisteredBenchmarks();
    RegisterAll("_DirtyUpper");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    // Every model figure against the bare loop measured before any GUI existed.
    const auto& r = reporter.nsPerCall;
    if (r.count("BM_BareLoop") && r.at("BM_BareLoop") > 0) {
        const double bare = r.at("BM_BareLoop");
        for (const auto& [name, ns] : r)
            if (name != "BM_BareLoop")
                std::printf("%-28s / BM_BareLoop = %.2f  (%.1f ns per step)\n", name.c_str(),
                            ns / bare, ns / tavrel::bench::TBareLoop::StepsPerPoint);
    }
    benchmark::Shutdown();
    return 0;
}
