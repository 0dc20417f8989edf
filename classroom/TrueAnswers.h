// The true answers of a class's students, measured with the protocols on each student's own
// nerve: the threshold of a 1.5 ms pulse, rheobase and chronaxie from the strength-duration
// curve, and each unknown's IC50 on the current it blocks from clamp-concentration, run as a
// student runs it.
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

// One student's true values, by quantity.
TTrueValues TrueValues(const TClassKey& key, const QString& id);
// Every listed student's, spread over the cores, reporting each student done. When cancelled,
// students not yet started are skipped and the map lacks them.
QMap<QString, TTrueValues>
TrueValuesOfClass(const TClassKey& key, const QStringList& ids, const TProgress& progress = {},
                  const TParallelForFn& parallelFor = ParallelForAllCores);

} // namespace tavrel::classroom
