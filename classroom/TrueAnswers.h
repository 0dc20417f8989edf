// The true answers of a class's students, measured with the protocols on each student's own
// nerve: the threshold of a 1.5 ms pulse, rheobase and chronaxie from the strength-duration
// curve, and each unknown's IC50 on its target current under voltage clamp.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "ClassKey.h"
#include "Marking.h"
#include "Progress.h"

namespace tavrel::classroom {

// A fresh noiseless preparation of the student's nerve in the bath a new experiment has.
model::TPreparation StudentNerve(const TClassInfo& info, const QString& id);

// The current a compound acts on, measured under voltage clamp on a settled copy of `nerve` with
// drug `drug` in the bath at `molar`: the peak inward sodium current of a step from -80 to 0 mV
// (`sodium`), or the potassium current 20 ms into a step to +20 mV. In A, its magnitude.
double TargetCurrent(const model::TPreparation& nerve, int drug, double molar, bool sodium);

// The IC50 (M) on the target current from a Hill fit over seven half-log concentrations around
// `guessM`; none when the fit fails.
std::optional<double> TargetCurrentIc50(const model::TPreparation& nerve, int drug, bool sodium,
                                        double guessM);

// One student's true values, by quantity.
TTrueValues TrueValues(const TClassKey& key, const QString& id);
// Every listed student's, spread over the cores, reporting each student done. When cancelled,
// students not yet started are skipped and the map lacks them.
QMap<QString, TTrueValues>
TrueValuesOfClass(const TClassKey& key, const QStringList& ids, const TProgress& progress = {},
                  const TParallelForFn& parallelFor = ParallelForAllCores);

} // namespace tavrel::classroom
