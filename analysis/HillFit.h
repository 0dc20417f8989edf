// Concentration-response fits: the Hill equation fitted by least squares (Eigen's
// Levenberg-Marquardt) with a confidence interval for the IC50, and the Student t quantile it
// needs. Plain C++, the standard library and Eigen (header-only); no Qt.
#pragma once

#include <vector>

namespace tavrel::analysis {

// Why a fit gave no numbers. The window and the scripts word these.
enum class THillFitFailure {
    None,
    TooFewPoints,  // fewer than 3 concentrations above 0 with a finite fraction
    NoResponse,    // the fraction falls by less than 10 % at every concentration, or rises
    CompleteBlock, // below 10 % at every concentration: the IC50 lies below the range
    NotDetermined, // the fit did not converge or its parameters cannot be told apart
};

// Residuals (RMS, in fractions of control) at or below this are rounding, not scatter.
inline constexpr double ExactFitRmsResidual = 1e-6;

// The fitted y = 1 / (1 + (C / IC50)^n) of the fraction of control response y, with fixed top
// (1) and bottom (0). The fit runs on x = log10 C, so the interval of the IC50 is symmetric on a
// log axis: 10^(log IC50 -+ t SE). Concentrations in whatever unit the caller uses (M here).
struct THillFit {
    THillFitFailure Failure = THillFitFailure::NotDetermined;
    double IC50 = 0;
    double HillN = 0;
    double CILow = 0, CIHigh = 0;     // 95 % confidence interval of the IC50
    double HillNLow = 0, HillNHigh = 0; // 95 % confidence interval of n
    double LogIC50SE = 0;             // standard error of log10 IC50
    double HillNSE = 0;
    double RmsResidual = 0; // of the fraction
    int Points = 0;         // used in the fit
    bool Ok() const { return Failure == THillFitFailure::None; }
    // The points lie on the curve but for rounding (noiseless data that follow the Hill
    // equation): the confidence intervals have no width worth giving.
    bool Exact() const { return Ok() && RmsResidual <= ExactFitRmsResidual; }
};

// 1 / (1 + (conc / ic50)^n); 1 at conc <= 0.
double HillFraction(double conc, double ic50, double hillN);

// Fits the fractions (response / control) at the concentrations; pairs with a concentration
// <= 0 or a value that is not finite are left out (a control normalises, it is not fitted).
// The covariance is s^2 (J'J)^-1 with s^2 = SSR / (points - 2), the interval t(0.975, points - 2)
// standard errors wide.
THillFit FitHill(const std::vector<double>& concentrations, const std::vector<double>& fractions);

// The p-quantile of Student's t distribution with `dof` >= 1 degrees of freedom, 0 < p < 1.
double StudentTQuantile(double p, int dof);

} // namespace tavrel::analysis
