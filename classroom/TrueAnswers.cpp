#include "TrueAnswers.h"

#include <cmath>
#include <mutex>

#include "HillFit.h"
#include "Protocols.h"

namespace tavrel::classroom {

namespace {

std::optional<double> SummaryValue(const protocols::TResult& r, const std::string& key) {
    for (const protocols::TSummaryItem& item : r.Summary)
        if (item.Key == key)
            return item.Value;
    return std::nullopt;
}

} // namespace

model::TPreparation StudentNerve(const TClassInfo& info, const QString& id) {
    model::TPreparation p;
    p.Seed(0);
    p.Factors = StudentFactors(info, id);
    p.SetAnaestheticBlock(model::TAnaesthesticBlock::UseDependent);
    p.SetUpNoise = 0;
    p.InitialiseExperiment();
    return p;
}

double TargetCurrent(const model::TPreparation& nerve, int drug, double molar, bool sodium) {
    model::TPreparation p = nerve;
    p.Drugs[drug].FinalBathConcentration = static_cast<float>(molar);
    p = protocols::SettledCopy(p);
    p.Cell.NumStepsPerDisplayPoint = 1;
    const int stepsPerMs = static_cast<int>(std::lround(1e-3 / static_cast<double>(p.Cell.dt)));
    p.SetClampPotential(-0.080f);
    for (int i = 0; i < 10 * stepsPerMs; i++)
        p.RunModel();
    p.SetClampPotential(sodium ? 0.0f : 0.020f);
    double peak = 0;
    for (int i = 0; i < (sodium ? 5 : 20) * stepsPerMs; i++) {
        p.RunModel();
        if (sodium)
            peak = std::max(peak, -static_cast<double>(p.Cell.Na.I));
    }
    return sodium ? peak : std::fabs(static_cast<double>(p.Cell.K.I));
}

std::optional<double> TargetCurrentIc50(const model::TPreparation& nerve, int drug, bool sodium,
                                        double guessM) {
    const double control = TargetCurrent(nerve, drug, 0, sodium);
    if (!(control > 0))
        return std::nullopt;
    std::vector<double> conc, fraction;
    for (int k = -3; k <= 3; k++) {
        const double c = guessM * std::pow(10.0, 0.5 * k);
        conc.push_back(c);
        fraction.push_back(TargetCurrent(nerve, drug, c, sodium) / control);
    }
    const analysis::THillFit fit = analysis::FitHill(conc, fraction);
    if (!fit.Ok())
        return std::nullopt;
    return fit.IC50;
}

TTrueValues TrueValues(const TClassKey& key, const QString& id) {
    TTrueValues values;
    const model::TPreparation nerve = StudentNerve(key.Class, id);
    const protocols::TResult threshold =
        protocols::RunProtocol("threshold", nerve, {{"duration", {ThresholdDurationMs}}}, -1);
    if (const auto v = SummaryValue(threshold, "threshold_nA"))
        values.insert(ThresholdQuantity, *v);
    const protocols::TResult sd = protocols::RunProtocol("strength-duration", nerve, {}, -1);
    if (const auto v = SummaryValue(sd, "rheobase_nA"))
        values.insert(RheobaseQuantity, *v);
    if (const auto v = SummaryValue(sd, "chronaxie_ms"))
        values.insert(ChronaxieQuantity, *v);
    for (size_t i = 0; i < key.Unknowns.size(); i++) {
        const model::TUnknown& u = key.Unknowns[i];
        if (u.Profile == model::TCompoundProfile::NoEffect || !u.PotencyM)
            continue;
        const bool sodium = u.Profile != model::TCompoundProfile::PotassiumBlocker;
        const int drug = model::LidocaineIndex + 1 + static_cast<int>(i);
        if (const auto ic50 = TargetCurrentIc50(nerve, drug, sodium, *u.PotencyM))
            values.insert(Ic50Quantity(QString::fromStdString(u.Compound.Name)), *ic50);
    }
    return values;
}

QMap<QString, TTrueValues> TrueValuesOfClass(const TClassKey& key, const QStringList& ids,
                                             const TProgress& progress,
                                             const TParallelForFn& parallelFor) {
    const int total = static_cast<int>(ids.size());
    std::vector<std::optional<TTrueValues>> values(static_cast<size_t>(total));
    std::mutex reporting; // reports one at a time, counting up
    int done = 0;
    parallelFor(total, [&](int i) {
        if (progress.Cancelled())
            return;
        values[static_cast<size_t>(i)] = TrueValues(key, ids.at(i));
        const std::lock_guard lock(reporting);
        ++done;
        if (progress.Report)
            progress.Report(done, total);
    });
    QMap<QString, TTrueValues> out;
    for (qsizetype i = 0; i < ids.size(); i++)
        if (values[static_cast<size_t>(i)])
            out.insert(ids.at(i), *values[static_cast<size_t>(i)]);
    return out;
}

} // namespace tavrel::classroom
