// The whole-process yardstick of `tavrel --run`: a plain program that records the same
// 1,000,000 chart points with the bare loop of the model's arithmetic, encodes them as 16-bit
// samples and writes them to the file named first. No Qt, no script, no experiment core.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "BareLoop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_run OUTPUT\n");
        return 2;
    }
    constexpr int kPoints = 1'000'000;
    constexpr double kChanScale = 0.0977039560675621; // mV per sample unit, as the program's
    tavrel::bench::TBareLoop bare(1);
    std::vector<int16_t> samples(kPoints);
    for (int i = 0; i < kPoints; i++)
        samples[i] = static_cast<int16_t>(std::nearbyint(bare.Point() * 1000.0 / kChanScale));
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f)
        return 1;
    const bool ok =
        std::fwrite(samples.data(), sizeof(int16_t), samples.size(), f) == samples.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
