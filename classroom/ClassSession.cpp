#include "ClassSession.h"

#include <QCoreApplication>

namespace tavrel::classroom {

bool StartStudentSession(TExperimentCore& core, const TClassInfo& info, const QString& studentId,
                         QString* error) {
    const QString id = studentId.trimmed();
    if (!model::ValidStudentId(id.toStdString())) {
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

void ApplyStudent(TRecorder& core, const TClassInfo& info, const QString& studentId) {
    const QString id = studentId.trimmed();
    core.Preparation().Factors = StudentFactors(info, id);
    // Lidocaine as in the class's exercises; the use-dependent unknown needs no setting.
    core.SetAnaestheticBlock(model::TAnaesthesticBlock::UseDependent);
    core.SetClassSession(TClassRecord{
        info.Name.toStdString(), info.Seed, id.toStdString(),
        ClassFileBytes(info, static_cast<uint32_t>(model::StudentHash(info.Seed, "salt", 0)))
            .toStdString()});
}

QString SessionTitle(const TClassSessionInfo& session) {
    return session.ClassName + QStringLiteral(" \u2013 ") + session.StudentId;
}

} // namespace tavrel::classroom
