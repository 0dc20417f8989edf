// The yardstick of the model benchmarks: RunModel's arithmetic for one chart point written out
// on local floats (no calls into the model, no drug loop, no stimulator), with the same stores
// rounded to float and the same random source. Header-only, so each benchmark compiles it in
// its own conditions.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace tavrel::bench {

class TBareLoop {
public:
    static constexpr int StepsPerPoint = 6;

    explicit TBareLoop(uint64_t seed = 1) : FRandom(seed) {}

    // One chart point: the once-per-call exchange and reversal potentials, then six steps of
    // rates, gates, currents, noise and potential. Returns Vm in V.
    float Point() {
        naOut = float(naOut + float((double(naFinal) - naOut) * 2000 * dt));
        const float eNa = float(rtf * std::log(double(naOut) / 12));
        kOut = float(kOut + float((double(kFinal) - kOut) * 2000 * dt));
        const float eK = float(rtf * std::log(double(kOut) / 140));
        const float clIn = float(clOut / std::exp(-double(eK) / rtf) + 1);
        const float eCl = float(-double(rtf) * std::log(double(clOut) / clIn));
        const double dtOverC = double(dt) / c;
        for (int i = 0; i < StepsPerPoint; i++) {
            const double x = -double(v) - 0.05;
            const double ex = std::exp(x * 100);
            const double rEx1 = 1 / (ex - 1);
            const float am = float(100000 * x * rEx1);
            const float bm = float(4000 * std::exp(-(v + 0.06) * (1 / 0.018)));
            m = float(m + float(((1 - double(m)) * am - double(bm) * m) * dt));
            const float ah = float(70 * std::exp(-(v + 0.06) * 50));
            const float bh = float(1000 / (std::exp((-v - 0.03) * 100) + 1));
            h = float(h + float(((1 - double(h)) * ah - double(bh) * h) * dt));
            const float gNa = float(double(m) * m * m * h * gNaMax * 1.0f);
            const float iNa = float((v - double(eNa)) * gNa);
            const float an = float(10000 * x * rEx1);
            const float bn = float(125 * std::exp((-v - 0.06) * 12.5));
            n = float(n + float(((1 - double(n)) * an - double(bn) * n) * dt));
            const float gK = float(double(n) * n * n * n * gKMax * 1.0f);
            const float iK = float((v - double(eK)) * gK);
            const float iCl = float((v - double(eCl)) * gClMax);
            const double r = double(FRandom() >> 11) * 0x1p-53;
            const float im = float((r - 0.5) * noise + ((double(iNa) + iK + iCl) - 0.0f));
            v = float(v + float(-double(im) * dtOverC));
            t = float(t + dt);
        }
        return v;
    }

    float Time() const { return t; }

private:
    std::mt19937_64 FRandom;
    const float dt = 2e-5f, rtf = 0.0252645f, c = 6.2831851e-11f, noise = 5e-10f;
    const float gNaMax = 7.5398e-6f, gKMax = 2.2619e-6f, gClMax = 3.1416e-7f;
    float naOut = 145, naFinal = 145, kOut = 5, kFinal = 5, clOut = 110;
    float v = -0.0784f, m = 0.013f, h = 0.79f, n = 0.1f, t = 0;
};

} // namespace tavrel::bench
