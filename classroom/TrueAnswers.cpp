/*
 * Derives a class key's true values for each student by building that student's nerve and running
 * the threshold, strength-duration and clamp-concentration protocols on it. The values kept are
 * the summary numbers those runs print under the same names marking later checks answers against.
 * TrueValuesOfClass does this for a list of IDs, on the run's threads where it has them. It
 * reports progress one call at a time under a mutex and leaves out any student skipped after the
 * run is cancelled.
 */
#include "TrueAnswers.h"

#include <mutex>

#include "Protocols.h"
#include "StudentPreparation.h"

namespace tavrel::classroom {

namespace {

// The first summary item with this key; none when the protocol printed no such item.
std::optional<double> SummaryValue(const protocols::TResult& r, const std::string& key) {
    for (const protocols::TSummaryItem& item : r.Summary)
        if (item.Key == key)
            return item.Value;
    return std::nullopt;
}

} // namespace

model::TPreparation StudentNerve(const student::TClassInfo& info, const QString& id) {
    model::TPreparation p;
    // The seed is set before the student's nerve is applied, and set-up noise is zeroed before the
    // experiment is initialised, which runs last after all settings.
    p.Seed(0);
    student::ApplyStudentNerve(p, info, id.toStdString());
    p.SetUpNoise = 0;
    p.InitialiseExperiment();
    return p;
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
        const student::TUnknown& u = key.Unknowns[i];
        // A compound with no effect or no potency gets no IC50 quantity at all.
        if (u.Profile == model::TCompoundProfile::NoEffect || !u.PotencyM)
            continue;
        // With the protocol's defaults, as the help has the students run it; the IC50 on the
        // current the compound blocks.
        const int drug = model::ExtraDrugIndex(static_cast<int>(i));
        const protocols::TResult clamp =
            protocols::RunProtocol("clamp-concentration", nerve, {}, drug);
        // Every profile other than potassium blocker is read from the sodium IC50.
        const bool sodium = u.Profile != model::TCompoundProfile::PotassiumBlocker;
        if (const auto ic50 = SummaryValue(clamp, sodium ? "ic50_na_M" : "ic50_k_M"))
            values.insert(Ic50Quantity(QString::fromStdString(u.Compound.Name)), *ic50);
    }
    return values;
}

QMap<QString, TTrueValues> TrueValuesOfClass(const TClassKey& key, const QStringList& ids,
                                             const protocols::TRun& run) {
    const int total = static_cast<int>(ids.size());
    std::vector<std::optional<TTrueValues>> values(static_cast<size_t>(total));
    std::mutex reporting; // reports one at a time, counting up
    int done = 0;
    // A cancelled item leaves its slot empty and is not counted in progress.
    auto measure = [&](int i) {
        if (run.Cancelled())
            return;
        values[static_cast<size_t>(i)] = TrueValues(key, ids.at(i));
        const std::lock_guard lock(reporting);
        ++done;
        if (run.Progress)
            run.Progress(done, total);
    };
    if (run.ParallelFor)
        run.ParallelFor(total, measure);
    else
        for (int i = 0; i < total; i++)
            measure(i);
    // Only measured students enter the map, so after a cancel it is incomplete.
    QMap<QString, TTrueValues> out;
    for (qsizetype i = 0; i < ids.size(); i++)
        if (values[static_cast<size_t>(i)])
            out.insert(ids.at(i), *values[static_cast<size_t>(i)]);
    return out;
}

} // namespace tavrel::classroom
