// How the recorder stores the membrane potential: one 16-bit sample a point. Defined here, the
// lowest layer that reads samples, so that the recorder and the protocols encode alike.
// Plain C++; no Qt.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrel::analysis {

// mV per sample unit: 200/2047 as a 32-bit float.
inline constexpr double SampleMilliVolts = 0.0977039560675621;

// Sample from a membrane potential in volts: Vm x 1000 / mvPerUnit in double precision,
// rounded to nearest (ties to even), low 16 bits kept (-70 mV -> -716, 50 mV -> 512); a value
// that is not finite stores 0.
inline int16_t EncodeSample(float vm, double mvPerUnit = SampleMilliVolts) {
    const double q = static_cast<double>(vm) * 1000.0 / mvPerUnit;
    if (!std::isfinite(q))
        return 0;
    // Ties to even (the default rounding mode); the low 16 bits are kept, as a sample wraps.
    const double r = std::nearbyint(std::clamp(q, -2147483648.0, 2147483647.0));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(r) & 0xFFFF));
}

} // namespace tavrel::analysis
