// The entry boxes and the model agree: what a box lets through is what the model keeps, at
// both ends of every box, and a fresh box holds what the model starts with.
#include <QtTest>

#include <functional>
#include <limits>

#include "EntryBoxes.h"
#include "Preparation.h"

using tavrel::TEntryBox;
using tavrel::model::TPreparation;

// Hands a value to the model as the box's button would and reads back what the model keeps.
using Apply = std::function<float(TPreparation&, float)>;
Q_DECLARE_METATYPE(Apply)

class EntryBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void limitsAreTheModels_data();
    void limitsAreTheModels();
};

void EntryBoxesTest::limitsAreTheModels_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<Apply>("apply");
    QTest::addColumn<float>("modelDefault"); // NaN: the model keeps no such setting
    const TPreparation fresh;
    QTest::newRow("sodium") << int(TEntryBox::NaConc) << Apply([](TPreparation& p, float v) {
        p.NewSaltSolution(v, 5);
        return p.Cell.Na.FinalCOut;
    }) << tavrel::model::StandardNaConc;
    QTest::newRow("potassium") << int(TEntryBox::KConc) << Apply([](TPreparation& p, float v) {
        p.NewSaltSolution(120, v);
        return p.Cell.K.FinalCOut;
    }) << tavrel::model::StandardKConc;
    QTest::newRow("drug") << int(TEntryBox::DrugConc) << Apply([](TPreparation& p, float v) {
        p.RemoveAllDrugs();
        p.Drugs[0].FinalBathConcentration = 0;
        p.AddDrug(0, v);
        return p.Drugs[0].FinalBathConcentration;
    }) << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("amplitude") << int(TEntryBox::StimulusCurrent) << Apply([](TPreparation& p, float v) {
        p.SetStimulusAmplitude(v);
        return p.StimulusAmplitude();
    }) << fresh.StimulusAmplitude();
    QTest::newRow("duration") << int(TEntryBox::StimulusDuration) << Apply([](TPreparation& p, float v) {
        p.SetStimulusDuration(v);
        return p.StimulusDuration();
    }) << fresh.StimulusDuration();
    QTest::newRow("rate") << int(TEntryBox::StimulusRate) << Apply([](TPreparation& p, float v) {
        p.SetStimulusRate(v);
        return p.StimulusRate();
    }) << fresh.StimulusRate();
}

void EntryBoxesTest::limitsAreTheModels() {
    QFETCH(int, box);
    QFETCH(Apply, apply);
    QFETCH(float, modelDefault);
    const tavrel::TEntryBoxSpec& limits = tavrel::EntryBoxSpec(TEntryBox(box));
    TPreparation p;
    QCOMPARE(apply(p, limits.Lo), limits.Lo);
    QCOMPARE(apply(p, limits.Hi), limits.Hi);
    // Beyond the box the model keeps the box's limit: neither lets more through.
    QCOMPARE(apply(p, limits.Hi * 10 + 1), limits.Hi);
    QCOMPARE(apply(p, limits.Lo < 0 ? limits.Lo * 10 : limits.Lo / 10), limits.Lo);
    if (!qIsNaN(modelDefault))
        QCOMPARE(limits.Default, modelDefault);
}

QTEST_APPLESS_MAIN(EntryBoxesTest)
#include "EntryBoxesTest.moc"
