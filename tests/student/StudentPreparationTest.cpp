// The student's nerve as the session and the class's true answers build it: the student's
// factors and lidocaine's use-dependent block, giving the very numbers it always gave.
#include <QtTest>

#include <functional>

#include "ClassRules.h"
#include "StudentPreparation.h"

using namespace tavrel;
using namespace tavrel::student;

namespace {

TClassInfo ClassOfFour() {
    TClassInfo info;
    info.Name = "Lab";
    info.Seed = 20261212;
    for (const TUnknown& u : DrawUnknowns(info.Seed, 4)) // one of each profile
        info.Compounds.push_back(u.Compound);
    return info;
}

// Vm summed over a 50 Hz train of 3000 points with every unknown and lidocaine in the bath, from
// a fresh noiseless preparation seeded 0 that `make` turns into the student's nerve.
double TrainResponse(const std::function<void(model::TPreparation&)>& make) {
    model::TPreparation p;
    p.Seed(0);
    make(p);
    p.SetUpNoise = 0;
    p.InitialiseExperiment();
    for (int i = 0; i < 4; i++)
        p.AddDrug(model::ExtraDrugIndex(i), 1e-7f);
    p.AddDrug(model::LidocaineIndex, 2e-4f);
    p.SetStimulusAmplitude(30e-9f);
    p.SetStimulusDuration(0.001f);
    p.SetStimulusRate(50);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    double sum = 0;
    for (int k = 0; k < 3000; k++)
        sum += p.RunModel();
    return sum;
}

} // namespace

class StudentPreparationTest : public QObject {
    Q_OBJECT
private slots:
    void nerveAsItHasAlwaysBeen();
    void onlyFactorsAndBlockChange();
};

void StudentPreparationTest::nerveAsItHasAlwaysBeen() {
    const TClassInfo info = ClassOfFour();
    // The figure the class's keys were measured on: the same ID, in any case and with blanks
    // around it, gives it bit for bit.
    constexpr double measured = -211.43163378024474;
    for (const char* id : {"S017", " s017 "}) {
        const double sum =
            TrainResponse([&](model::TPreparation& p) { ApplyStudentNerve(p, info, id); });
        QVERIFY2(sum == measured, qPrintable(QString::number(sum, 'g', 17)));
    }
    // Both halves count: the factors without lidocaine's block give another nerve.
    QVERIFY(TrainResponse([&](model::TPreparation& p) {
                p.Factors = StudentFactors(info, "S017");
            }) != measured);
}

void StudentPreparationTest::onlyFactorsAndBlockChange() {
    model::TPreparation p;
    p.Seed(3);
    p.SetStimulusAmplitude(7e-9f);
    p.SetStimulusRate(20);
    p.InitialiseExperiment();
    const float vm = p.Cell.Vm;
    ApplyStudentNerve(p, ClassOfFour(), "S001");
    QCOMPARE(p.AnaestheticBlock(), model::TAnaesthesticBlock::UseDependent);
    QCOMPARE(p.Factors.Size, StudentFactors(ClassOfFour(), "S001").Size);
    QCOMPARE(int(p.Factors.ExtraDrugs.size()), 4);
    // The stimulator's settings and the preparation as it stands stay: the factors wait for the
    // next fresh experiment.
    QCOMPARE(p.StimulusAmplitude(), 7e-9f);
    QCOMPARE(p.StimulusRate(), 20.0f);
    QCOMPARE(p.Cell.Vm, vm);
    QCOMPARE(p.NumDrugs, 3);
    p.InitialiseExperiment();
    QCOMPARE(p.NumDrugs, 3 + 4);
}

QTEST_GUILESS_MAIN(StudentPreparationTest)
#include "StudentPreparationTest.moc"
