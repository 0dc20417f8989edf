// Curve fits of protocol results: the strength-duration laws of Weiss and Lapicque. Plain C++
// and the standard library only; no Qt.
#pragma once

#include <optional>
#include <span>

namespace tavrel::analysis {

// A strength-duration law fitted to thresholds I (nA) at pulse durations D (ms).
//   Weiss (charge linear in duration):  I = Irh (1 + C / D),          chronaxie C
//   Lapicque (exponential charging):    I = Irh / (1 - exp(-D / tau)), chronaxie tau ln 2
struct TStrengthDurationFit {
    enum class TLaw { Weiss, Lapicque } Law = TLaw::Weiss;
    double RheobaseNA = 0;
    double ChronaxieMs = 0;
    double TimeConstantMs = 0; // Weiss: C; Lapicque: tau
    // The fitted threshold at duration `ms`, nA.
    double Threshold(double ms) const;
    // Root mean square of the residuals of ln I: the fit's typical error as a fraction.
    double LogRms = 0;
};

// Least squares on ln I (thresholds span decades; each point counts by its relative error).
// The rheobase is solved for exactly at each time constant, and the time constant searched
// from 1E-4 to 1E4 ms. None for fewer than two usable points (positive and finite).
std::optional<TStrengthDurationFit> FitWeiss(std::span<const double> durationsMs,
                                             std::span<const double> thresholdsNA);
std::optional<TStrengthDurationFit> FitLapicque(std::span<const double> durationsMs,
                                                std::span<const double> thresholdsNA);

} // namespace tavrel::analysis
