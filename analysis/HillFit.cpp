/*
 * Fits the fraction of control against log10 concentration as a Hill curve with top 1 and bottom
 * 0, over the parameters (log IC50, n). Eigen's Levenberg-Marquardt starts at the interpolated
 * half-response point with slope 1. THillResiduals gives it the residuals and an analytic
 * Jacobian. After convergence, the same functor's Jacobian at the solution forms J'J. Its inverse,
 * scaled by the residual variance, gives standard errors. StudentTQuantile, a bisection on a CDF
 * built from the incomplete beta continued fraction, widens these into 95 % intervals. Unusable
 * data return early with the reason in Failure.
 */
#include "HillFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

namespace tavrel::analysis {

namespace {

// ln 10: the derivative of 10^e with respect to e is ln10 x 10^e.
constexpr double Ln10 = 2.302585092994046;

// Residuals and Jacobian of y = 1 / (1 + 10^(n (x - L))) in the parameters (L, n), as the
// solver's functor interface asks. With w = ln10 y (1 - y): dy/dL = n w, dy/dn = -(x - L) w.
struct THillResiduals {
    // The functor holds references, so it must not outlive the x and y vectors of FitHill.
    const std::vector<double>& X;
    const std::vector<double>& Y;
    int inputs() const { return 2; }
    int values() const { return static_cast<int>(X.size()); }

    static double Model(double x, double logIC50, double n) {
        const double e = n * (x - logIC50);
        // 10^e overflows past e = 308; the fraction is 0 there anyway.
        return e > 300 ? 0.0 : 1 / (1 + std::pow(10.0, e));
    }
    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& r) const {
        for (size_t i = 0; i < X.size(); i++)
            r(static_cast<Eigen::Index>(i)) = Model(X[i], p(0), p(1)) - Y[i];
        return 0;
    }
    int df(const Eigen::VectorXd& p, Eigen::MatrixXd& j) const {
        for (size_t i = 0; i < X.size(); i++) {
            const double y = Model(X[i], p(0), p(1));
            const double w = Ln10 * y * (1 - y);
            const auto row = static_cast<Eigen::Index>(i);
            // y = 1 / (1 + 10^e) gives dy/de = -ln10 y (1 - y). With de/dL = -n and de/dn = x - L,
            // the two columns follow.
            j(row, 0) = p(1) * w;
            j(row, 1) = -(X[i] - p(0)) * w;
        }
        return 0;
    }
};

// Regularised incomplete beta function I_x(a, b) by its continued fraction (modified Lentz).
double IncompleteBeta(double a, double b, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    // The prefactor x^a (1 - x)^b / B(a, b) is computed in logs through lgamma so that large a or
    // b do not overflow.
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                 b * std::log1p(-x));
    // The fraction converges fast only below the mean; use the symmetry above it.
    if (x > (a + 1) / (a + b + 2))
        return 1 - IncompleteBeta(b, a, 1 - x);
    // Modified Lentz replaces any denominator that reaches 0 with tiny, so no step divides by
    // zero.
    constexpr double tiny = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::fabs(d) < tiny ? tiny : d);
    double f = d;
    for (int m = 1; m < 300; m++) {
        for (int half = 0; half < 2; half++) {
            // Each m adds the even term d(2m) and then the odd term d(2m+1) of the fraction for
            // the incomplete beta.
            const double num = half == 0
                                   ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                   : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1 + num * d;
            d = 1 / (std::fabs(d) < tiny ? tiny : d);
            c = 1 + num / c;
            c = std::fabs(c) < tiny ? tiny : c;
            f *= c * d;
        }
        // Iteration stops once a whole step changes f by less than 1E-15 relative, or after 299
        // steps.
        if (std::fabs(c * d - 1) < 1e-15)
            break;
    }
    return front * f / a;
}

double StudentTCdf(double t, int dof) {
    const double nu = dof;
    const double tail = 0.5 * IncompleteBeta(nu / 2, 0.5, nu / (nu + t * t));
    return t >= 0 ? 1 - tail : tail;
}

} // namespace

double StudentTQuantile(double p, int dof) {
    // Also true when p is NaN, since the negated comparison then holds.
    if (!(p > 0 && p < 1) || dof < 1)
        return std::numeric_limits<double>::quiet_NaN();
    // The distribution is symmetric, so only upper quantiles are bisected.
    if (p < 0.5)
        return -StudentTQuantile(1 - p, dof);
    // Bisection on the distribution function: slow but sure, and called once a fit.
    double lo = 0, hi = 1;
    // hi doubles until the CDF there reaches p, giving the bracket [0, hi].
    while (StudentTCdf(hi, dof) < p && hi < 1e12)
        hi *= 2;
    // The stopping test is relative to hi, so large quantiles at one degree of freedom stop as
    // soon as small ones.
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; i++) {
        const double mid = 0.5 * (lo + hi);
        (StudentTCdf(mid, dof) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double HillFraction(double conc, double ic50, double hillN) {
    // A concentration of 0, a negative one or NaN counts as control and gives 1.
    if (!(conc > 0))
        return 1;
    return THillResiduals::Model(std::log10(conc), std::log10(ic50), hillN);
}

THillFit FitHill(const std::vector<double>& concentrations, const std::vector<double>& fractions) {
    THillFit fit;
    std::vector<double> x, y;
    const size_t n = std::min(concentrations.size(), fractions.size());
    for (size_t i = 0; i < n; i++) {
        if (concentrations[i] > 0 && std::isfinite(concentrations[i]) &&
            std::isfinite(fractions[i])) {
            x.push_back(std::log10(concentrations[i]));
            y.push_back(fractions[i]);
        }
    }
    fit.Points = static_cast<int>(x.size());
    // At least three points are needed so that the t interval has at least one degree of freedom.
    if (x.size() < 3) {
        fit.Failure = THillFitFailure::TooFewPoints;
        return fit;
    }
    const auto [yMin, yMax] = std::minmax_element(y.begin(), y.end());
    // Every fraction above 0.9 means nothing fell by 10 %. Every fraction below 0.1 puts the IC50
    // under the lowest concentration.
    if (*yMin > 0.9) {
        fit.Failure = THillFitFailure::NoResponse;
        return fit;
    }
    if (*yMax < 0.1) {
        fit.Failure = THillFitFailure::CompleteBlock;
        return fit;
    }

    // Start where the response crosses one half (between the nearest points on either side),
    // with a slope of 1.
    std::vector<size_t> order(x.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
    double start = x[order.front()];
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < order.size(); k++) {
        const size_t i = order[k];
        // The point nearest 0.5 is the fallback start, for data that never cross one half.
        if (std::fabs(y[i] - 0.5) < best) {
            best = std::fabs(y[i] - 0.5);
            start = x[i];
        }
        if (k + 1 < order.size()) {
            const size_t j = order[k + 1];
            // A sign change between neighbours in concentration overrides it by linear
            // interpolation. For example, (-7, 0.8) and (-6, 0.2) give -7 + 0.3 / 0.6 = -6.5. best
            // = 0 stops later single points replacing it, but a later crossing still does.
            if ((y[i] - 0.5) * (y[j] - 0.5) < 0 && x[j] > x[i]) {
                start = x[i] + (x[j] - x[i]) * (y[i] - 0.5) / (y[i] - y[j]);
                best = 0;
            }
        }
    }

    THillResiduals residuals{x, y};
    Eigen::LevenbergMarquardt<THillResiduals> solver(residuals);
    // Fits that need more than 2000 evaluations count as not converged (see below).
    solver.parameters.maxfev = 2000;
    Eigen::VectorXd p(2);
    p << start, 1.0;
    const auto status = solver.minimize(p);
    if (status == Eigen::LevenbergMarquardtSpace::ImproperInputParameters ||
        status == Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation || !p.allFinite()) {
        fit.Failure = THillFitFailure::NotDetermined;
        return fit;
    }
    // A non-positive n makes the fraction grow or stay flat with concentration.
    if (!(p(1) > 0)) { // a response that grows with the concentration is no block
        fit.Failure = THillFitFailure::NoResponse;
        return fit;
    }

    const auto m = static_cast<Eigen::Index>(x.size());
    Eigen::VectorXd r(m);
    Eigen::MatrixXd j(m, 2);
    // The residuals and Jacobian are computed again at the solution for the covariance.
    residuals(p, r);
    residuals.df(p, j);
    const Eigen::Matrix2d jtj = j.transpose() * j;
    // Parameters the data cannot tell apart (every point on a plateau) leave J'J singular.
    const Eigen::FullPivLU<Eigen::Matrix2d> lu(jtj);
    // The rank test and a determinant relative to the squared norm both catch a J'J that is
    // singular in practice. Without them its inverse would give huge or infinite errors.
    if (lu.rank() < 2 || !(std::fabs(jtj.determinant()) > 1e-14 * jtj.squaredNorm())) {
        fit.Failure = THillFitFailure::NotDetermined;
        return fit;
    }
    // m >= 3 here, so dof >= 1 and StudentTQuantile returns a number.
    const int dof = static_cast<int>(m) - 2;
    const double ssr = r.squaredNorm();
    // s^2 = SSR / dof. An exact fit gives zero covariance and intervals of no width.
    const Eigen::Matrix2d cov = (ssr / dof) * jtj.inverse();
    const double t = StudentTQuantile(0.975, dof);

    fit.Failure = THillFitFailure::None;
    fit.IC50 = std::pow(10.0, p(0));
    fit.HillN = p(1);
    // The clamp keeps a rounding-negative diagonal from producing NaN.
    fit.LogIC50SE = std::sqrt(std::max(0.0, cov(0, 0)));
    fit.HillNSE = std::sqrt(std::max(0.0, cov(1, 1)));
    // The interval is symmetric in log10 IC50 and so asymmetric in IC50 itself.
    fit.CILow = std::pow(10.0, p(0) - t * fit.LogIC50SE);
    fit.CIHigh = std::pow(10.0, p(0) + t * fit.LogIC50SE);
    fit.HillNLow = p(1) - t * fit.HillNSE;
    fit.HillNHigh = p(1) + t * fit.HillNSE;
    // This RMS divides by m, unlike s^2, which divides by dof.
    fit.RmsResidual = std::sqrt(ssr / static_cast<double>(m));
    return fit;
}

} // namespace tavrel::analysis
