// Save and load of a full 1,000,000-sample recording with 200 markers, each beside a plain
// write or read of the same 2 MB (the floor any file format has to pay). Files go to the
// folder in TAVREL_BENCH_DIR, or the current folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ExperimentFile.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace tavrel::files;
using tavrel::TMarker;

namespace {

fs::path Dir() {
    // The folder comes from TAVREL_BENCH_DIR when it is set, otherwise the current folder.
    const char* d = std::getenv("TAVREL_BENCH_DIR");
    return d ? fs::path(d) : fs::current_path();
}

const std::vector<int16_t>& Samples() {
    // kMaxSamples values are built once, a sawtooth from -716 up to 583 (-716 + 1299) repeating
    // every 1,300 points, so building them is never timed.
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> v(kMaxSamples);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<int16_t>(-716 + static_cast<int>(i % 1300));
        return v;
    }();
    return s;
}

const std::vector<TMarker>& Markers() {
    // 200 markers, one every 5,000 points from 0 to 995,000, alternating DAP at even indices and
    // TTX at odd ones.
    static const std::vector<TMarker> m = [] {
        std::vector<TMarker> v;
        for (int i = 0; i < 200; ++i)
            v.push_back({i % 2 ? "TTX=0 M" : "DAP=0 M", i * 5000});
        return v;
    }();
    return m;
}

void BM_SaveExperiment(benchmark::State& state) {
    const fs::path p = Dir() / "bench_save.tvl";
    for (auto _ : state) {
        // The writer reports how many markers it stored; anything short of all 200 skips the
        // benchmark.
        int32_t stored = 0;
        const tavrel::Outcome r =
            WriteExperimentFile(p, Samples().data(), kMaxSamples, Markers(), {}, &stored);
        if (!r.Ok || stored != 200)
            state.SkipWithError(r.Reason.c_str());
    }
    // Removed once after all iterations, so each save overwrites the previous one.
    fs::remove(p);
}

// The same header and samples written with one fwrite each; `sync` adds the fsync a safe save
// pays before its rename.
void PlainWrite(benchmark::State& state, bool sync) {
    const fs::path p = Dir() / "bench_plain.bin";
    // A filler header of kHeaderBytes, followed by all the samples, gives the same byte count as
    // the format's header plus samples.
    std::vector<char> header(kHeaderBytes, 'h');
    for (auto _ : state) {
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), f);
        std::fwrite(Samples().data(), 2, Samples().size(), f);
        // Flushing first hands the buffered bytes to the system, so the fsync that follows covers
        // all of them.
        std::fflush(f);
#if defined(__unix__)
        if (sync)
            ::fsync(fileno(f));
#else
        (void)sync;
#endif
        std::fclose(f);
    }
    fs::remove(p);
}
void BM_PlainWrite(benchmark::State& state) {
    PlainWrite(state, false);
}
void BM_PlainWriteSynced(benchmark::State& state) {
    PlainWrite(state, true);
}

void BM_LoadExperiment(benchmark::State& state) {
    const fs::path p = Dir() / "bench_load.tvl";
    // The file is written once outside the loop; each iteration times opening, header parsing and
    // reading every sample.
    WriteExperimentFile(p, Samples().data(), kMaxSamples, Markers(), {});
    std::vector<int16_t> adc(kMaxSamples);
    for (auto _ : state) {
        ExperimentFileReader reader;
        // Opening must succeed and recover all 200 markers; on failure the loop is left at once
        // instead of reading samples.
        if (!reader.Open(p) || reader.Header().Markers.size() != 200) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(reader.ReadSamples(adc.data(), reader.Header().NumPoints));
    }
    fs::remove(p);
}

void BM_PlainRead(benchmark::State& state) {
    const fs::path p = Dir() / "bench_load_plain.tvl";
    // The file is made by the format writer, so the plain reads take the same bytes from disk that
    // the loader reads.
    WriteExperimentFile(p, Samples().data(), kMaxSamples, Markers(), {});
    std::vector<char> header(kHeaderBytes);
    std::vector<int16_t> adc(kMaxSamples);
    for (auto _ : state) {
        std::FILE* f = std::fopen(p.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(header.data(), 1, header.size(), f));
        benchmark::DoNotOptimize(std::fread(adc.data(), 2, adc.size(), f));
        std::fclose(f);
    }
    fs::remove(p);
}

void BM_ParseHeader(benchmark::State& state) {
    std::vector<char> header(kHeaderBytes);
    // The header is built once and only ParseHeader is timed, which is why this benchmark reports
    // microseconds.
    BuildHeader(header.data(), kMaxSamples, Markers(), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseHeader(header.data()));
}

} // namespace

BENCHMARK(BM_SaveExperiment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExperiment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHeader)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
