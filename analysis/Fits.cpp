// Strength-duration fits.
#include "Fits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace tavrel::analysis {

namespace {

using TLaw = TStrengthDurationFit::TLaw;

// ln(I / Irh) of the law at duration d for time constant tau.
double LogShape(TLaw law, double d, double tau) {
    // For Weiss, I / Irh = 1 + C / D, so the log is ln(1 + tau / d); log1p keeps its precision
    // when tau is far below d.
    if (law == TLaw::Weiss)
        return std::log1p(tau / d);
    // For Lapicque, I / Irh = 1 / (1 - exp(-d / tau)); -expm1(-d / tau) forms 1 - exp(-d / tau)
    // without cancellation when d is far below tau. At d = tau ln 2 this is 1/2, giving I = 2 Irh.
    return -std::log(-std::expm1(-d / tau));
}

std::optional<TStrengthDurationFit> Fit(TLaw law, std::span<const double> durations,
                                        std::span<const double> thresholds) {
    std::vector<double> d, y;
    // Pairs are taken up to the shorter span. A point with a non-positive or non-finite duration
    // or threshold is dropped, since both go through a logarithm.
    for (size_t i = 0; i < durations.size() && i < thresholds.size(); ++i) {
        if (durations[i] > 0 && thresholds[i] > 0 && std::isfinite(durations[i]) &&
            std::isfinite(thresholds[i])) {
            d.push_back(durations[i]);
            y.push_back(std::log(thresholds[i]));
        }
    }
    if (d.size() < 2)
        return std::nullopt;
    const double n = static_cast<double>(d.size());
    // For a given ln tau: the best ln Irh is the mean residual; returns the sum of squares.
    auto cost = [&](double lnTau, double* lnRheobase) {
        const double tau = std::exp(lnTau);
        double mean = 0;
        for (size_t i = 0; i < d.size(); ++i)
            mean += y[i] - LogShape(law, d[i], tau);
        mean /= n;
        double sum = 0;
        for (size_t i = 0; i < d.size(); ++i) {
            const double r = y[i] - LogShape(law, d[i], tau) - mean;
            sum += r * r;
        }
        if (lnRheobase)
            *lnRheobase = mean;
        return sum;
    };
    // A coarse scan finds the valley, golden sections narrow it down.
    const double lo = std::log(1e-4), hi = std::log(1e4);
    // 400 steps over ln 1E-4 to ln 1E4 (a range of about 18.42) give steps of about 0.046 in ln
    // tau, roughly 4.7 % in tau.
    const int steps = 400;
    int best = 0;
    double bestCost = INFINITY;
    for (int i = 0; i <= steps; ++i) {
        const double c = cost(lo + (hi - lo) * i / steps, nullptr);
        if (c < bestCost) {
            bestCost = c;
            best = i;
        }
    }
    // The bracket reaches one scan step either side of the best point, clamped to the scan's ends,
    // so it holds the valley the scan found.
    double a = lo + (hi - lo) * std::max(0, best - 1) / steps;
    double b = lo + (hi - lo) * std::min(steps, best + 1) / steps;
    const double g = (std::sqrt(5.0) - 1) / 2;
    // 80 golden-section steps shrink the bracket by 0.618^80, about 2E-17 of its two-step width.
    for (int i = 0; i < 80; ++i) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        // The side whose inner point costs more is cut off. Each pass evaluates both points
        // afresh.
        if (cost(x1, nullptr) < cost(x2, nullptr))
            b = x2;
        else
            a = x1;
    }
    double lnRheobase = 0;
    const double lnTau = (a + b) / 2;
    const double sum = cost(lnTau, &lnRheobase);
    TStrengthDurationFit fit;
    fit.Law = law;
    fit.RheobaseNA = std::exp(lnRheobase);
    fit.TimeConstantMs = std::exp(lnTau);
    // The chronaxie is the duration at which I = 2 Irh. For Weiss, C / D = 1 gives D = C; for
    // Lapicque, exp(-D / tau) = 1/2 gives D = tau ln 2.
    fit.ChronaxieMs =
        law == TLaw::Weiss ? fit.TimeConstantMs : fit.TimeConstantMs * std::numbers::ln2;
    // The RMS divides by the number of points used, not by the degrees of freedom.
    fit.LogRms = std::sqrt(sum / n);
    return fit;
}

} // namespace

double TStrengthDurationFit::Threshold(double ms) const {
    return RheobaseNA * std::exp(LogShape(Law, ms, TimeConstantMs));
}

std::optional<TStrengthDurationFit> FitWeiss(std::span<const double> durationsMs,
                                             std::span<const double> thresholdsNA) {
    return Fit(TLaw::Weiss, durationsMs, thresholdsNA);
}

std::optional<TStrengthDurationFit> FitLapicque(std::span<const double> durationsMs,
                                                std::span<const double> thresholdsNA) {
    return Fit(TLaw::Lapicque, durationsMs, thresholdsNA);
}

} // namespace tavrel::analysis
