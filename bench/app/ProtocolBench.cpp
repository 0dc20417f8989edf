// Each protocol as a user runs it from a script (`tavrel --run`, a whole process), beside a
// plain script that records the same number of model steps (its yardstick), on one core
// (taskset) and on two. Reports the wall-clock time of each process (the fastest of its runs)
// and ends with the ratio of each protocol to its yardstick; the protocol's steps are counted
// by running it once in this process through the library.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "ExperimentCore.h"
#include "Protocols.h"

namespace {

struct TCase {
    const char* Name;
    const char* Command; // the script line
    int Drug;
};
const TCase kCases[] = {
    {"threshold", "threshold", -1},
    {"strength-duration", "strength-duration sd.csv", -1},
    {"refractory", "refractory ref.csv", -1},
    {"train-following", "train-following tf.csv", -1},
    {"concentration-series", "concentration-series TTX cs.csv", 0},
};

// Fastest wall-clock ms per process, by benchmark name.
std::map<std::string, double> gBestMs;

int64_t ProtocolSteps(const TCase& c) {
    tavrel::TExperimentCore core(1);
    return tavrel::protocols::RunProtocol(c.Name, core.Preparation(), {}, c.Drug).Steps;
}

void RunScript(benchmark::State& state, const std::string& name, const QByteArray& script,
               int cores) {
    QTemporaryDir dir;
    QFile f(dir.filePath("p.tvs"));
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the script");
        return;
    }
    f.write(script);
    f.close();
    QString program = QStringLiteral(TAVREL_EXE);
    QStringList args = {"--run", "p.tvs", "--seed", "1"};
    if (cores == 1) {
        args.prepend(program);
        args.prepend("0");
        args.prepend("-c");
        program = "taskset";
    }
    double best = 1e300;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            state.SkipWithError("the run failed");
            return;
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    gBestMs[name] = best;
    state.counters["best_ms"] = best;
}

void BM_Protocol(benchmark::State& state, const TCase& c, int cores) {
    RunScript(state, std::string(c.Name) + "/" + std::to_string(cores),
              QByteArray(c.Command) + "\n", cores);
}

void BM_PlainScript(benchmark::State& state, const TCase& c) {
    const int64_t steps = ProtocolSteps(c);
    const int64_t points = (steps + 5) / 6;
    state.counters["steps"] = static_cast<double>(steps);
    RunScript(state, std::string("plain/") + c.Name,
              "noise off\nrecord " + QByteArray::number(qint64(points)) + " points\n", 1);
}

} // namespace

int main(int argc, char** argv) {
    for (const TCase& c : kCases) {
        benchmark::RegisterBenchmark((std::string("BM_PlainScript/") + c.Name).c_str(),
                                     [&c](benchmark::State& s) { BM_PlainScript(s, c); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
        for (int cores : {1, 2})
            benchmark::RegisterBenchmark(
                (std::string("BM_Protocol/") + c.Name + "/cores:" + std::to_string(cores)).c_str(),
                [&c, cores](benchmark::State& s) { BM_Protocol(s, c, cores); })
                ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    std::printf("\nprotocol / plain script recording the same steps (fastest runs):\n");
    for (const TCase& c : kCases) {
        const std::string plain = std::string("plain/") + c.Name;
        if (!gBestMs.count(plain))
            continue;
        for (int cores : {1, 2}) {
            const std::string key = std::string(c.Name) + "/" + std::to_string(cores);
            if (gBestMs.count(key))
                std::printf("  %-22s %d core%s  %.2f\n", c.Name, cores, cores > 1 ? "s" : " ",
                            gBestMs.at(key) / gBestMs.at(plain));
        }
    }
    benchmark::Shutdown();
    return 0;
}
