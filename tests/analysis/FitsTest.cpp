// The strength-duration fits recover the law that made the points, and refuse too few points.
#include <QtTest>

#include <cmath>
#include <vector>

#include "Fits.h"

using namespace tavrel::analysis;

// Checks FitWeiss and FitLapicque on thresholds computed exactly from a known law, and their
// refusal of input with too few usable points.
class FitsTest : public QObject {
    Q_OBJECT
private slots:
    void recoversTheLaw_data();
    void recoversTheLaw();
    void tooFewPoints();
};

void FitsTest::recoversTheLaw_data() {
    QTest::addColumn<bool>("weiss");
    QTest::addColumn<double>("rheobase");
    QTest::addColumn<double>("chronaxie");
    QTest::newRow("Weiss") << true << 4.4 << 0.47;
    QTest::newRow("Weiss, long chronaxie") << true << 2.0 << 12.0;
    QTest::newRow("Lapicque") << false << 4.4 << 0.47;
    QTest::newRow("Lapicque, short chronaxie") << false << 50.0 << 0.03;
}

void FitsTest::recoversTheLaw() {
    QFETCH(bool, weiss);
    QFETCH(double, rheobase);
    QFETCH(double, chronaxie);
    // Twelve durations from 0.02 to 100 ms fall on both sides of every chronaxie in the rows. The
    // Lapicque time constant is chronaxie / ln 2, so at d = chronaxie the current is 1 / (1 -
    // 0.5), twice the rheobase, as in Weiss's law.
    std::vector<double> d = {0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100}, i;
    for (double x : d)
        i.push_back(weiss ? rheobase * (1 + chronaxie / x)
                          : rheobase / -std::expm1(-x / (chronaxie / std::log(2.0))));
    const auto fit = weiss ? FitWeiss(d, i) : FitLapicque(d, i);
    QVERIFY(fit);
    QVERIFY2(std::fabs(fit->RheobaseNA / rheobase - 1) < 1e-4,
             qPrintable(QString::number(fit->RheobaseNA)));
    QVERIFY2(std::fabs(fit->ChronaxieMs / chronaxie - 1) < 1e-4,
             qPrintable(QString::number(fit->ChronaxieMs)));
    // The points are exact, so the log residual must be near zero.
    QVERIFY(fit->LogRms < 1e-6);
    for (size_t k = 0; k < d.size(); ++k)
        QVERIFY(std::fabs(fit->Threshold(d[k]) / i[k] - 1) < 1e-4);
}

void FitsTest::tooFewPoints() {
    // Only the first pair has a positive duration and a finite current, so these three pairs hold
    // too few points for a fit.
    const std::vector<double> d = {1, -2, 5}, i = {5, 3, std::nan("")};
    QVERIFY(!FitWeiss(d, i));
    QVERIFY(!FitLapicque(std::vector<double>{1}, std::vector<double>{5}));
}

QTEST_GUILESS_MAIN(FitsTest)
#include "FitsTest.moc"
