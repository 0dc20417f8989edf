// A fresh preparation, the potency draws, the capacitance factor, and the bath operations with
// their marker texts.
#include <QtTest>

#include <cmath>

#include "Preparation.h"

using tavrel::model::TPreparation;

namespace {

QString Text(const std::optional<std::string>& s) {
    return s ? QString::fromStdString(*s) : QStringLiteral("<none>");
}

} // namespace

class PreparationTest : public QObject {
    Q_OBJECT
private slots:
    void freshPreparation();
    void initialiseRestoresEverythingButPotencies();
    void potencyDraws();
    void capacitanceFactor_data();
    void capacitanceFactor();
    void drawsOfAPreparation_data();
    void drawsOfAPreparation();
    void restartDependsOnThePlaceAlone();
    void markerTexts_data();
    void markerTexts();
    void bathOperationsSetTargetsOnly();
};

// Checks the state after Seed and InitialiseExperiment, before any RunModel call. The membrane
// starts exactly at the potassium reversal potential, and the fixed drug table is in place.
void PreparationTest::freshPreparation() {
    TPreparation p;
    p.Seed(7);
    p.InitialiseExperiment();
    const auto& c = p.Cell;
    QCOMPARE(c.Vm, c.K.VRev);
    QVERIFY(std::fabs(c.Vm - -0.0841866) < 1e-7);
    QVERIFY(std::fabs(c.rtf - 0.0252645) < 1e-7);
    QVERIFY(std::fabs(c.Area - 6.2831852e-5) < 1e-12);
    // To the bit: the capacitance factor of the standard nerve (1) changes nothing.
    QCOMPARE(c.cm, 1e-6f);
    // The hex literal makes the check bit-exact. It is the float of cm times Area: 1e-6 ×
    // 6.2831852e-5 ≈ 6.28318508e-11.
    QCOMPARE(c.c, 0x1.14566p-34f); // 6.28318508e-11 F
    QCOMPARE(c.dt, 2e-5f);
    QCOMPARE(c.Step, 0);
    QCOMPARE(c.NumStepsPerDisplayPoint, 6);
    QCOMPARE(c.Na.COut, 145.0f); // not the standard solution's 120
    QCOMPARE(c.Na.FinalCOut, 145.0f);
    QCOMPARE(c.K.FinalCOut, 5.0f);

    // The three drugs come in table order TTX, DAP, LID, with Index equal to position. Each starts
    // as an antagonist with nothing in the bath.
    QCOMPARE(p.NumDrugs, 3);
    const auto list = p.DrugList();
    QCOMPARE(int(list.size()), 3);
    const char* names[] = {"Tetrodotoxin", "3,4 diaminopyridine", "Lidocaine"};
    const char* shortNames[] = {"TTX", "DAP", "LID"};
    for (int i = 0; i < 3; i++) {
        QCOMPARE(list[i].Name, std::string(names[i]));
        QCOMPARE(list[i].Index, i);
        QCOMPARE(p.Drugs[i].ShortName, std::string(shortNames[i]));
        QCOMPARE(p.Drugs[i].FinalBathConcentration, 0.0f);
        QCOMPARE(p.Drugs[i].BathConcentration, 0.0f);
        QVERIFY(p.Drugs[i].Antagonist);
    }
    QCOMPARE(p.Drugs[0].EC50_GK, 1000.0f);
    QCOMPARE(p.Drugs[1].EC50_GNa, 1000.0f);
    // LID's EC50_GNa stays fixed at 0.0005. In contrast, Drugs[0].EC50_GNa and Drugs[1].EC50_GK
    // are drawn anew on each initialisation, as potencyDraws shows.
    QCOMPARE(p.Drugs[2].EC50_GNa, 0.0005f);
    QCOMPARE(p.Drugs[2].EC50_GK, 1000.0f);
}

// A used preparation made fresh again equals a new one, apart from the drawn potencies.
void PreparationTest::initialiseRestoresEverythingButPotencies() {
    // Changes salt, drug, stimulus and time so that every one of them has something for
    // InitialiseExperiment to undo.
    TPreparation used;
    used.Seed(1);
    used.InitialiseExperiment();
    used.NewSaltSolution(50, 20);
    used.AddDrug(0, 1e-6f);
    used.SetStimulusAmplitude(-3e-9f);
    used.StimulateNerve();
    for (int i = 0; i < 50; i++)
        used.RunModel();
    used.InitialiseExperiment();

    TPreparation fresh;
    // A different seed from the used preparation's, so the two drawn TTX potencies differ and the
    // last check can tell them apart.
    fresh.Seed(2);
    fresh.InitialiseExperiment();
    QCOMPARE(used.Cell.Step, 0);
    QCOMPARE(used.Cell.Vm, fresh.Cell.Vm);
    QCOMPARE(used.Cell.Na.COut, fresh.Cell.Na.COut);
    QCOMPARE(used.Cell.Na.FinalCOut, fresh.Cell.Na.FinalCOut);
    QCOMPARE(used.Cell.K.COut, fresh.Cell.K.COut);
    QCOMPARE(used.Drugs[0].FinalBathConcentration, 0.0f);
    QCOMPARE(used.Drugs[0].BathConcentration, 0.0f);
    QVERIFY(!used.StimulusInProgress());
    QCOMPARE(used.StimulusAmplitude(), -3e-9f); // the user's settings stay
    QVERIFY(used.Drugs[0].EC50_GNa != fresh.Drugs[0].EC50_GNa);
}

// Reinitialises 4000 times from one seed. It collects the drawn TTX sodium and DAP potassium
// potencies to check their mean and spread.
void PreparationTest::potencyDraws() {
    TPreparation p;
    p.Seed(12345);
    const int n = 4000;
    double sumTtx = 0, sumTtx2 = 0, sumDap = 0, sumDap2 = 0;
    for (int i = 0; i < n; i++) {
        p.InitialiseExperiment();
        const double ttx = p.Drugs[0].EC50_GNa, dap = p.Drugs[1].EC50_GK;
        sumTtx += ttx;
        sumTtx2 += ttx * ttx;
        sumDap += dap;
        sumDap2 += dap * dap;
        QCOMPARE(p.Drugs[2].EC50_GNa, 0.0005f);
    }
    const double meanTtx = sumTtx / n, meanDap = sumDap / n;
    // Population standard deviation as the square root of the mean square minus the squared mean.
    const double sdTtx = std::sqrt(sumTtx2 / n - meanTtx * meanTtx);
    const double sdDap = std::sqrt(sumDap2 / n - meanDap * meanDap);
    // Four standard errors of the mean; 5% on the standard deviation.
    QVERIFY2(std::fabs(meanTtx - 1e-7) < 4 * 1e-8 / std::sqrt(n),
             qPrintable(QString::number(meanTtx)));
    // With n = 4000 the bound is 4 × 1e-7 / 63.25 ≈ 6.3e-9. So the DAP mean must lie within 1e-6 ±
    // 6.3e-9, and the TTX mean within 1e-7 ± 6.3e-10.
    QVERIFY2(std::fabs(meanDap - 1e-6) < 4 * 1e-7 / std::sqrt(n),
             qPrintable(QString::number(meanDap)));
    QVERIFY2(std::fabs(sdTtx / 1e-8 - 1) < 0.05, qPrintable(QString::number(sdTtx)));
    QVERIFY2(std::fabs(sdDap / 1e-7 - 1) < 0.05, qPrintable(QString::number(sdDap)));
}

// Factors on both sides of 1, so both slower and faster charging are checked.
void PreparationTest::capacitanceFactor_data() {
    QTest::addColumn<double>("factor");
    QTest::newRow("0.6") << 0.6;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

// The capacitance per unit area alone: the membrane charges that much slower to the same
// potential, since no conductance follows it.
void PreparationTest::capacitanceFactor() {
    QFETCH(double, factor);
    // The time (ms) a small hyperpolarising step takes to 63 % of its deflection, and the
    // deflection (mV) after 20 ms.
    auto charging = [](double capacitance) {
        TPreparation p;
        p.Seed(1);
        p.SetUpNoise = 0;
        p.Factors.Capacitance = capacitance;
        p.InitialiseExperiment();
        // One integration step of 0.02 ms per call, so index i of v is one step and at × 0.02
        // gives milliseconds.
        p.Cell.NumStepsPerDisplayPoint = 1;
        for (int i = 0; i < 1500; i++)
            p.RunModel();
        const double rest = p.Cell.Vm;
        p.SetStimulusAmplitude(-0.5e-9f);
        // 50 ms is longer than the 1000 recorded steps (20 ms), so the current stays on throughout
        // and v approaches a plateau.
        p.SetStimulusDuration(0.05f);
        p.StimulateNerve();
        std::vector<double> v;
        for (int i = 0; i < 1000; i++)
            v.push_back(p.RunModel() - rest);
        const double final = v.back();
        size_t k = 0;
        // The deflection is negative, so this stops at the first step whose value is at or past
        // 63.2 % of the final one.
        while (v[k] > 0.632 * final)
            k++;
        // Between steps k - 1 and k, linearly; step k ends (k + 1) steps after the onset.
        const double before = k ? v[k - 1] : 0.0;
        // Linear interpolation between the two samples. For example, if v[k-1] = -0.5 mV, v[k] =
        // -0.7 mV and the target is -0.632 mV, then at = k + 0.66.
        const double at = k + (0.632 * final - before) / (v[k] - before);
        return std::pair{at * 0.02, 1e3 * final};
    };
    const auto [tau, deflection] = charging(1.0);
    const auto [tauF, deflectionF] = charging(factor);
    // For factor 1.5, tauF / tau must fall between 1.425 and 1.575. The final deflection must
    // match within 1 %.
    QVERIFY2(std::fabs(tauF / tau / factor - 1) < 0.05,
             qPrintable(QStringLiteral("%1 ms, %2 ms").arg(tau).arg(tauF)));
    QVERIFY2(std::fabs(deflectionF / deflection - 1) < 0.01,
             qPrintable(QStringLiteral("%1 mV, %2 mV").arg(deflection).arg(deflectionF)));
}

// A replay refuses a journal that claims more draws than MostDraws allows: every way of running
// the preparation must draw exactly that many.
void PreparationTest::drawsOfAPreparation_data() {
    // "rest" takes no action after initialising. "quiet" turns set-up noise off, "clamp" holds -20
    // mV, and "train" runs a lidocaine-blocked repeated stimulus at 500 Hz.
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("points");
    QTest::newRow("fresh") << "rest" << 0;
    QTest::newRow("at rest") << "rest" << 37;
    QTest::newRow("noise off") << "quiet" << 37;
    QTest::newRow("voltage clamp") << "clamp" << 37;
    QTest::newRow("train with lidocaine, use-dependent") << "train" << 400;
}

void PreparationTest::drawsOfAPreparation() {
    QFETCH(QString, run);
    QFETCH(int, points);
    TPreparation p;
    p.Seed(3);
    // SetUpNoise is set before InitialiseExperiment, which is where it must take effect.
    if (run == "quiet")
        p.SetUpNoise = 0;
    p.InitialiseExperiment();
    if (run == "clamp")
        p.SetClampPotential(-0.02f);
    if (run == "train") {
        p.SetAnaestheticBlock(tavrel::model::TAnaesthesticBlock::UseDependent);
        p.AddDrug(tavrel::model::LidocaineIndex, 1e-4f);
        p.SetRepeatedStimulus(true);
        p.SetStimulusRate(500);
        p.StimulateNerve();
    }
    for (int i = 0; i < points; ++i)
        p.RunModel();
    // Equality rather than at-most. Every path, including the noiseless and clamped ones, must
    // draw exactly MostDraws(points).
    QCOMPARE(p.RandomDraws(), tavrel::model::MostDraws(static_cast<uint64_t>(points)));
}

// A restarted source depends on its seed and the draws since, nothing else, and only restarts
// when something was drawn.
void PreparationTest::restartDependsOnThePlaceAlone() {
    TPreparation a, b, c;
    a.Seed(9);
    // Restarting before anything is drawn leaves the seed at 9.
    a.RestartRandomSource();
    QCOMPARE(a.RandomSeed(), uint64_t(9));
    b.Seed(9);
    c.Seed(9);
    for (TPreparation* p : {&a, &b, &c})
        p->InitialiseExperiment();
    // Only c runs a chart point, so it alone has drawn more than initialisation does before
    // restarting.
    c.RunModel();
    for (TPreparation* p : {&a, &b, &c})
        p->RestartRandomSource();
    // A restart resets the draw count. a and b, restarted at the same place from the same seed,
    // get the same new seed and the same next number.
    QCOMPARE(a.RandomDraws(), uint64_t(0));
    QCOMPARE(a.RandomSeed(), b.RandomSeed());
    QVERIFY(a.RandomSeed() != 9);
    QVERIFY(c.RandomSeed() != a.RandomSeed());
    QCOMPARE(a.Random(), b.Random());
}

// Each row is a sequence of bath operations; the marker of the last one is compared.
// Operations: "std", "salt NA K", "add INDEX DOSE", "wash".
void PreparationTest::markerTexts_data() {
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    // Appends a row of operations, decimal separator and expected marker.
    auto row = [](const char* name, QStringList ops, const char* sep, const char* expected) {
        QTest::newRow(name) << ops << QString(sep) << QString(expected);
    };
    row("standard salt", {"std"}, ".", "[Na]=120, [K]=  5 mM");
    row("145 and 20", {"salt 145 20"}, ".", "[Na]=145, [K]= 20 mM");
    // Even though 12.7 has no exact float, the marker shows the decimal as typed.
    row("as typed, not the float's error", {"salt 12.7 5"}, ".", "[Na]=12.7, [K]=  5 mM");
    row("as typed, both", {"salt 142.3 4.7"}, ".", "[Na]=142.3, [K]=4.7 mM");
    row("quarter", {"salt 0.25 5"}, ".", "[Na]=0.25, [K]=  5 mM");
    // 0 is raised to the lower limit of 0.25 mM, and 1000 is lowered to the upper limit of 200 mM.
    row("clamped to limits", {"salt 0 1000"}, ".", "[Na]=0.25, [K]=200 mM");
    row("comma separator", {"salt 12.5 5"}, ",", "[Na]=12,5, [K]=  5 mM");
    row("comma separator as typed", {"salt 12.7 5.1"}, ",", "[Na]=12,7, [K]=5,1 mM");
    // TTX at 1 µM is shown in exponent form, while LID at 0.0005 is shown as a plain decimal.
    row("TTX 1 uM", {"add 0 1e-6"}, ".", "TTX= 1E-006 M");
    row("doses add up", {"add 0 1e-6", "add 0 1e-6"}, ".", "TTX= 2E-006 M");
    row("LID", {"add 2 0.0005"}, ".", "LID= 0.0005 M");
    // The table has only indices 0 to 2, so index 3 gives no marker.
    row("bad index", {"add 3 1e-6"}, ".", "<none>");
    row("wash TTX and LID", {"add 0 1e-6", "add 2 0.0005", "wash"}, ".", "TTX=0, LID=0 M");
    row("wash in table order", {"add 2 0.0005", "add 1 1e-6", "add 0 1e-6", "wash"}, ".",
        "TTX=0, DAP=0, LID=0 M");
    // Washing a bath with no drug in it gives no marker, and the same holds for a second wash in a
    // row.
    row("wash clean bath", {"wash"}, ".", "<none>");
    row("second wash", {"add 1 1e-6", "wash", "wash"}, ".", "<none>");
}

void PreparationTest::markerTexts() {
    QFETCH(QStringList, operations);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    TPreparation p;
    p.Seed(3);
    p.InitialiseExperiment();
    // Only the separator's first character is passed, as a Latin-1 char.
    const char sep = separator.at(0).toLatin1();
    std::optional<std::string> marker;
    for (const QString& op : operations) {
        // Words split on single spaces, for example "add 0 1e-6" → add, 0, 1e-6. Any word other
        // than std, salt or add is treated as a wash.
        const QStringList w = op.split(' ');
        if (w[0] == "std")
            marker = p.StandardSaltSolution(sep);
        else if (w[0] == "salt")
            marker = p.NewSaltSolution(w[1].toFloat(), w[2].toFloat(), sep);
        else if (w[0] == "add")
            marker = p.AddDrug(w[1].toInt(), w[2].toFloat(), sep);
        else
            marker = p.RemoveAllDrugs();
    }
    QCOMPARE(Text(marker), expected);
}

// Bath operations only set targets. Concentrations move towards those targets only inside
// RunModel.
void PreparationTest::bathOperationsSetTargetsOnly() {
    TPreparation p;
    p.Seed(4);
    p.InitialiseExperiment();
    p.RunModel();
    p.NewSaltSolution(50, 20);
    p.AddDrug(0, 1e-6f);
    QCOMPARE(p.Cell.Na.FinalCOut, 50.0f);
    QCOMPARE(p.Cell.K.FinalCOut, 20.0f);
    // The actual outside concentrations are still the initial 145 and 5 mM until the next RunModel
    // call.
    QCOMPARE(p.Cell.Na.COut, 145.0f);
    QCOMPARE(p.Cell.K.COut, 5.0f);
    QCOMPARE(p.Drugs[0].FinalBathConcentration, 1e-6f);
    QCOMPARE(p.Drugs[0].BathConcentration, 0.0f);

    for (int i = 0; i < 10; i++)
        p.RunModel();
    // After ten calls the drug has partly entered the bath.
    const float acting = p.Drugs[0].BathConcentration;
    QVERIFY(acting > 0);
    QCOMPARE(Text(p.RemoveAllDrugs()), QString("TTX=0 M"));
    QCOMPARE(p.Drugs[0].FinalBathConcentration, 0.0f);
    // The wash sets only the target to 0. The acting concentration is unchanged until RunModel
    // runs again.
    QCOMPARE(p.Drugs[0].BathConcentration, acting); // washes out through the exchange
    p.RunModel();
    QVERIFY(p.Drugs[0].BathConcentration < acting);
}

// The test runs without creating a Qt application object.
QTEST_APPLESS_MAIN(PreparationTest)
#include "PreparationTest.moc"
