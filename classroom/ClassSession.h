// A student's session of a class: the experiment core's preparation becomes the student's own
// nerve (every New Experiment after it too) and the core carries the class and the ID.
#pragma once

#include <QString>

#include "ClassFile.h"
#include "ExperimentCore.h"

namespace tavrel::classroom {

// Sets the student's nerve and the session on `core`, then makes a fresh experiment. False
// (nothing changed) with `error` set when the ID is not a valid student ID.
bool StartStudentSession(TExperimentCore& core, const student::TClassInfo& info,
                         const QString& studentId, QString* error);

// The student's nerve (student::ApplyStudentNerve) and the session on `recorder` without making
// a fresh experiment (a replay does that itself). The ID must be valid.
void ApplyStudent(TRecorder& recorder, const student::TClassInfo& info,
                  const QString& studentId);

// What the window's title shows: "CLASS – ID".
QString SessionTitle(const TClassSessionInfo& session);

} // namespace tavrel::classroom
