// The Hill fit: parameters recovered from exact data, confidence intervals that hold the truth
// about 95 % of the time on noisy data, plain failures, and the t quantiles behind the interval.
#include <QtTest>

#include <cmath>
#include <random>

#include "HillFit.h"

using namespace tavrel::analysis;

// The vector and failure types must be metatypes for QTest::addColumn and QFETCH to carry them
// through the data rows.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(THillFitFailure)

namespace {

// Half-log steps from 30 uM to 10 mM.
const std::vector<double> SixConcentrations = {30e-6, 100e-6, 300e-6, 1e-3, 3e-3, 10e-3};

// The exact Hill fractions for a curve at each concentration, in order, with no noise added.
std::vector<double> Fractions(const std::vector<double>& conc, double ic50, double n) {
    std::vector<double> y;
    for (double c : conc)
        y.push_back(HillFraction(c, ic50, n));
    return y;
}

} // namespace

class HillFitTest : public QObject {
    Q_OBJECT
private slots:
    void tQuantiles_data();
    void tQuantiles();
    void exactDataRecovered_data();
    void exactDataRecovered();
    void intervalsHoldTheTruth();
    void failsPlainly_data();
    void failsPlainly();
};

void HillFitTest::tQuantiles_data() {
    QTest::addColumn<int>("dof");
    QTest::addColumn<double>("t975");
    // Student's t 0.975 quantiles; they fall towards the normal's 1.96 as the degrees of freedom
    // grow, 1000 of them giving 1.962.
    QTest::newRow("1") << 1 << 12.7062047;
    QTest::newRow("2") << 2 << 4.3026527;
    QTest::newRow("4") << 4 << 2.7764451;
    QTest::newRow("7") << 7 << 2.3646243;
    QTest::newRow("30") << 30 << 2.0422725;
    QTest::newRow("1000") << 1000 << 1.9623391;
}

void HillFitTest::tQuantiles() {
    QFETCH(int, dof);
    QFETCH(double, t975);
    QVERIFY(std::fabs(StudentTQuantile(0.975, dof) - t975) < 1e-6);
    // The distribution is symmetric, so the 0.025 quantile is the negative of the 0.975 one.
    QVERIFY(std::fabs(StudentTQuantile(0.025, dof) + t975) < 1e-6);
    QCOMPARE(StudentTQuantile(0.5, dof), 0.0);
    // Probability 1 has no finite quantile, so NaN is expected rather than infinity.
    QVERIFY(std::isnan(StudentTQuantile(1.0, dof)));
}

void HillFitTest::exactDataRecovered_data() {
    QTest::addColumn<std::vector<double>>("conc");
    QTest::addColumn<double>("ic50");
    QTest::addColumn<double>("n");
    QTest::newRow("lidocaine-like, n 1") << SixConcentrations << 500e-6 << 1.0;
    QTest::newRow("steep, n 2") << SixConcentrations << 500e-6 << 2.0;
    QTest::newRow("shallow, n 0.6") << SixConcentrations << 200e-6 << 0.6;
    // The top concentration is only 1.25 times the IC50, so few points lie past the midpoint.
    QTest::newRow("TTX nM, IC50 near the top of the range")
        << std::vector<double>{1e-9, 3e-9, 1e-8, 3e-8, 1e-7} << 8e-8 << 1.0;
    // Three points are the fewest the fit takes; two fail in failsPlainly.
    QTest::newRow("three points") << std::vector<double>{1e-7, 1e-6, 1e-5} << 1.3e-6 << 1.1;
}

// Exact fractions give the parameters back, with an interval that shrinks to them.
void HillFitTest::exactDataRecovered() {
    QFETCH(std::vector<double>, conc);
    QFETCH(double, ic50);
    QFETCH(double, n);
    const THillFit fit = FitHill(conc, Fractions(conc, ic50, n));
    QVERIFY(fit.Ok());
    QCOMPARE(fit.Points, int(conc.size()));
    QVERIFY2(std::fabs(fit.IC50 / ic50 - 1) < 1e-6, qPrintable(QString::number(fit.IC50)));
    QVERIFY2(std::fabs(fit.HillN - n) < 1e-6, qPrintable(QString::number(fit.HillN)));
    QVERIFY(fit.CILow <= fit.IC50 && fit.IC50 <= fit.CIHigh);
    // With exact data the interval collapses: its ends differ by less than one part in 100000.
    QVERIFY(fit.CIHigh / fit.CILow < 1 + 1e-5);
    QVERIFY(fit.RmsResidual < 1e-8);
}

// Fractions with Gaussian noise of 0.03 at six concentrations: the 95 % interval of the IC50
// holds the true value in about 95 % of 1000 repeats (binomial sd 0.7 %), and the fits centre on
// the truth.
void HillFitTest::intervalsHoldTheTruth() {
    // A fixed seed gives the same 1000 noisy sets every run, so the coverage check cannot pass on
    // one run and fail on the next.
    std::mt19937_64 random(20240611);
    std::normal_distribution<double> noise(0, 0.03);
    const double ic50 = 500e-6;
    const std::vector<double> exact = Fractions(SixConcentrations, ic50, 1.0);
    int held = 0, fitted = 0;
    double logSum = 0, nSum = 0;
    const int repeats = 1000;
    for (int k = 0; k < repeats; k++) {
        std::vector<double> y = exact;
        for (double& v : y)
            v += noise(random);
        const THillFit fit = FitHill(SixConcentrations, y);
        if (!fit.Ok())
            continue;
        ++fitted;
        // The bool adds as 0 or 1.
        held += fit.CILow <= ic50 && ic50 <= fit.CIHigh;
        logSum += std::log10(fit.IC50 / ic50);
        nSum += fit.HillN;
    }
    // No noisy set may fail to fit.
    QCOMPARE(fitted, repeats);
    const double coverage = double(held) / fitted;
    // With sd 0.0069 around 0.95, the bounds sit about 4.4 sd below and 5.1 sd above.
    QVERIFY2(coverage > 0.92 && coverage < 0.985, qPrintable(QString::number(coverage)));
    // A mean log10 ratio under 0.01 keeps the geometric mean IC50 within about 2.3 % of the truth.
    QVERIFY2(std::fabs(logSum / fitted) < 0.01, qPrintable(QString::number(logSum / fitted)));
    QVERIFY2(std::fabs(nSum / fitted - 1) < 0.05, qPrintable(QString::number(nSum / fitted)));
}

void HillFitTest::failsPlainly_data() {
    QTest::addColumn<std::vector<double>>("conc");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<THillFitFailure>("failure");
    const double nan = std::nan("");
    QTest::newRow("no points") << std::vector<double>{} << std::vector<double>{}
                               << THillFitFailure::TooFewPoints;
    QTest::newRow("two points") << std::vector<double>{1e-6, 1e-5} << std::vector<double>{0.6, 0.1}
                                << THillFitFailure::TooFewPoints;
    // The concentration-0 control and the NaN fraction are not counted, leaving two points.
    QTest::newRow("a control and a NaN do not count")
        << std::vector<double>{0, 1e-6, 1e-5, 1e-4} << std::vector<double>{1, 0.6, nan, 0.1}
        << THillFitFailure::TooFewPoints;
    // Only two pairs exist when y is one shorter.
    QTest::newRow("lengths differ: the shorter counts")
        << std::vector<double>{1e-6, 1e-5, 1e-4} << std::vector<double>{0.6, 0.1}
        << THillFitFailure::TooFewPoints;
    QTest::newRow("no response") << SixConcentrations
                                 << std::vector<double>{1, 0.99, 1.01, 0.97, 0.95, 0.93}
                                 << THillFitFailure::NoResponse;
    // A fraction that rises with concentration counts as no response, like one that stays near 1.
    QTest::newRow("the response grows") << SixConcentrations
                                        << std::vector<double>{0.1, 0.2, 0.4, 0.6, 0.8, 0.9}
                                        << THillFitFailure::NoResponse;
    // Every fraction is 0.05 or lower, so no point lies on the slope.
    QTest::newRow("complete at every concentration")
        << SixConcentrations << std::vector<double>{0.05, 0.02, 0.01, 0, 0, 0}
        << THillFitFailure::CompleteBlock;
    // Any IC50 between 300 uM and 1 mM with an ever steeper slope fits a step, so neither
    // parameter is found.
    QTest::newRow("a step between two plateaus")
        << SixConcentrations << std::vector<double>{1, 1, 1, 0, 0, 0}
        << THillFitFailure::NotDetermined;
}

// A failed fit reports why, with no numbers to misread.
void HillFitTest::failsPlainly() {
    QFETCH(std::vector<double>, conc);
    QFETCH(std::vector<double>, y);
    QFETCH(THillFitFailure, failure);
    const THillFit fit = FitHill(conc, y);
    QCOMPARE(fit.Failure, failure);
    QVERIFY(!fit.Ok());
    // A failed fit leaves IC50 at zero rather than a partial estimate.
    QCOMPARE(fit.IC50, 0.0);
}

// The test needs no application object, so the appless main runs it.
QTEST_APPLESS_MAIN(HillFitTest)
#include "HillFitTest.moc"
