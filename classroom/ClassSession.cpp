/*
 * Starts a student's session on an experiment core and names it for the window. The ID is trimmed
 * and checked first, so a bad one leaves the core untouched; ApplyStudent must come before
 * InitialiseExperiment so the fresh experiment is built on the student's nerve.
 */
#include "ClassSession.h"

#include <QCoreApplication>

#include "StudentSession.h"

namespace tavrel::classroom {

bool StartStudentSession(TExperimentCore& core, const student::TClassInfo& info,
                         const QString& studentId, QString* error) {
    const QString id = studentId.trimmed();
    if (!student::ValidStudentId(id.toStdString())) {
        if (error)
            *error = QCoreApplication::translate(
                         "tavrel::classroom",
                         "'%1' is not a student ID: use 1 to 64 letters, digits, '-', '_' or '.'")
                         .arg(id.left(80));
        return false;
    }
    ApplyStudent(core, info, id);
    core.InitialiseExperiment();
    return true;
}

void ApplyStudent(TRecorder& recorder, const student::TClassInfo& info,
                  const QString& studentId) {
    student::ApplyStudentSession(recorder, info, studentId.toStdString());
}

QString SessionTitle(const TClassSessionInfo& session) {
    // The separator is an en dash with a space on each side.
    return session.ClassName + QStringLiteral(" \u2013 ") + session.StudentId;
}

} // namespace tavrel::classroom
