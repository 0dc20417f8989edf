// `tavrel --run` as a user starts it: a whole process that records the full buffer of
// 1,000,000 points (6,000,000 integration steps), with and without saving the result, beside
// the yardstick of a plain process that records and writes the same points with the bare loop
// of the model's arithmetic (bench_bare_run). Reports the wall-clock time per run and per
// integration step, and the processor time the child used (user + system), which a busy
// shared machine does not inflate; ends with the ratio of the saving run to the yardstick.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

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

// Child processor time per run of each benchmark, for the closing ratio.
std::map<std::string, double> gCpuMsPerRun;

void RunProcess(benchmark::State& state, const char* name, const QString& program,
                const QStringList& args, const QString& folder) {
    const double cpuBefore = ChildCpuSeconds();
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(program, args);
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    const double cpuMs =
        (ChildCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(state.iterations());
    gCpuMsPerRun[name] = cpuMs;
    state.counters["child_cpu_ms"] = cpuMs;
    state.counters["ns_per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunScript(benchmark::State& state, const char* name, const QByteArray& script) {
    QTemporaryDir dir;
    QFile f(dir.filePath("full.tvs"));
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the script");
        return;
    }
    f.write(script);
    f.close();
    RunProcess(state, name, TAVREL_EXE, {"--run", "full.tvs", "--seed", "1"}, dir.path());
}

void BM_RecordFullBuffer(benchmark::State& state) {
    RunScript(state, "BM_RecordFullBuffer",
              "repeated\nrate 50 Hz\nstimulate\nrecord 1000000 points\n");
}

void BM_RecordFullBufferAndSave(benchmark::State& state) {
    RunScript(state, "BM_RecordFullBufferAndSave",
              "repeated\nrate 50 Hz\nstimulate\nrecord 1000000 points\nsave full.tvl\n");
}

void BM_BareProcess(benchmark::State& state) {
    QTemporaryDir dir;
    RunProcess(state, "BM_BareProcess", BARE_RUN_EXE, {"full.raw"}, dir.path());
}

// A file of a whole recording, 1,000,000 points of a 20 Hz action potential train, written
// directly in the experiment file format (so the benchmark does not wait for a recording).
QByteArray FullRecordingFile() {
    QByteArray header = "NPOINTS=1000000\r\nNMARKERS=2\r\nMKPOINT0=100\r\nMKTEXT0=Na= 50 mM\r\n"
                        "MKPOINT1=500000\r\nMKTEXT1=TTX= 1E-008 M\r\n";
    header.append(8192 - header.size(), '\0');
    QByteArray samples(2'000'000, '\0');
    for (int i = 0; i < 1'000'000; ++i) {
        const double phase = std::fmod(i, 416.7);
        const double spike = phase < 20 ? 1000 * std::exp(-phase / 6.0) : 0;
        const auto v = static_cast<qint16>(-660 + spike + 8 * std::sin(i * 1.7));
        samples[2 * i] = static_cast<char>(v & 0xFF);
        samples[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    return header + samples;
}

// Loads the whole recording and writes a span of it as PDF, SVG and PNG; reports the SVG's
// size. The 120 ms span is the yardstick for the whole 120 s.
void Outputs(benchmark::State& state, const char* span) {
    QTemporaryDir dir;
    QFile data(dir.filePath("full.tvl"));
    QFile script(dir.filePath("out.tvs"));
    if (!data.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the input files");
        return;
    }
    data.write(FullRecordingFile());
    data.close();
    const QByteArray s = QByteArray("load full.tvl\nprint-pdf out.pdf ") + span +
                         "\nexport-image out.svg " + span + "\nexport-image out.png " + span + "\n";
    script.write(s);
    script.close();
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(TAVREL_EXE, {"--run", "out.tvs"});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            break;
        }
    }
    state.counters["svg_kB"] = QFileInfo(dir.filePath("out.svg")).size() / 1000.0;
    state.counters["pdf_kB"] = QFileInfo(dir.filePath("out.pdf")).size() / 1000.0;
}

void BM_OutputsSpan120ms(benchmark::State& state) {
    Outputs(state, "0 120");
}

void BM_OutputsSpan120s(benchmark::State& state) {
    Outputs(state, "0 119999.88");
}

} // namespace

BENCHMARK(BM_OutputsSpan120ms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OutputsSpan120s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RecordFullBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RecordFullBufferAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    const auto& r = gCpuMsPerRun;
    const char* bare = "BM_BareProcess";
    if (r.count(bare) && r.at(bare) > 0)
        for (const auto& [name, ms] : r)
            if (name != bare)
                std::printf("%s / BM_BareProcess = %.2f (child CPU)\n", name.c_str(),
                            ms / r.at(bare));
    benchmark::Shutdown();
    return 0;
}
