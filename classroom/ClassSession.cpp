#include "ClassSession.h"

#include <QCoreApplication>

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
    const QString id = studentId.trimmed();
    student::ApplyStudentNerve(recorder.Preparation(), info, id.toStdString());
    // Set through the recorder too, which journals the setting for a replay.
    recorder.SetAnaestheticBlock(student::StudentAnaestheticBlock);
    recorder.SetClassSession(
        TClassRecord{info.Name, info.Seed, id.toStdString(), student::ClassFileBytes(info)});
}

QString SessionTitle(const TClassSessionInfo& session) {
    return session.ClassName + QStringLiteral(" \u2013 ") + session.StudentId;
}

} // namespace tavrel::classroom
