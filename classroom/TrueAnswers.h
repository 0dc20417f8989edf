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
#include "Protocols.h"

namespace tavrel::classroom {

// A fresh noiseless preparation of the student's nerve (student::ApplyStudentNerve) in the bath a
// new experiment has.
model::TPreparation StudentNerve(const student::TClassInfo& info, const QString& id);

// One student's true values, by quantity.
TTrueValues TrueValues(const TClassKey& key, const QString& id);
// Every listed student's, spread over the threads of `run.ParallelFor` (serial without one). Its
// Progress hears of each student done, one call at a time and counting up to the class. When it
// is cancelled, students not yet started are skipped and the map lacks them.
QMap<QString, TTrueValues> TrueValuesOfClass(const TClassKey& key, const QStringList& ids,
                                             const protocols::TRun& run = {});

} // namespace tavrel::classroom
