// `tavrel --run` as a user starts it: a whole process that records the full buffer of
// 1,000,000 points (6,000,000 integration steps), with and without saving the result.
// Reports the wall-clock time per run and per integration step, and the processor time the
// child used (user + system), which a busy shared machine does not inflate.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

constexpr double kSteps = 6'000'000.0;

double ChildCpuSeconds() {
#if defined(__unix__)
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
#else
    return 0.0;
#endif
}

void RunScript(benchmark::State& state, const QByteArray& script) {
    QTemporaryDir dir;
    QFile f(dir.filePath("full.tvs"));
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the script");
        return;
    }
    f.write(script);
    f.close();
    const double cpuBefore = ChildCpuSeconds();
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(TAVREL_EXE, {"--run", "full.tvs", "--seed", "1"});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("tavrel --run failed");
            break;
        }
    }
    state.counters["child_cpu_ms"] = benchmark::Counter((ChildCpuSeconds() - cpuBefore) * 1000.0,
                                                        benchmark::Counter::kAvgIterations);
    state.counters["ns_per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RecordFullBuffer(benchmark::State& state) {
    RunScript(state, "repeated\nrate 50 Hz\nstimulate\nrecord 1000000 points\n");
}

void BM_RecordFullBufferAndSave(benchmark::State& state) {
    RunScript(state, "repeated\nrate 50 Hz\nstimulate\nrecord 1000000 points\nsave full.tvl\n");
}

} // namespace

BENCHMARK(BM_RecordFullBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RecordFullBufferAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
