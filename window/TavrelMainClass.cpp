// TMainFrm: the class pack's menu items. File > New Class... makes a class for the teacher;
// File > Open Class... puts the window into a student's session of one.
#include "TavrelMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include "ClassSession.h"
#include "ExperimentCore.h"
#include "MakeClass.h"
#include "ScopeWaitCursor.h"
#include "TrueAnswers.h"

namespace tavrel {

bool TMainFrm::OpenClass(const classroom::TClassInfo& info, const QString& studentId) {
    if (!MayReplaceRecording(
            tr("The recording has not been saved. Save it before opening the class?"), QString(),
            false))
        return false;
    QString id = studentId.trimmed();
    QString error;
    for (;;) {
        if (id.isEmpty()) {
            const std::optional<QString> typed = FPrompts->AskText(
                tr("Open Class"), tr("Your student ID for the class %1:").arg(info.Name), id);
            if (!typed)
                return false;
            id = typed->trimmed();
        }
        if (classroom::StartStudentSession(*FCore, info, id, &error))
            break;
        FPrompts->Warn(error);
        id.clear();
    }
    UpdateTitle();
    statusBar()->showMessage(
        tr("Class %1, student %2: every new experiment is your own nerve").arg(info.Name, id),
        8000);
    return true;
}

void TMainFrm::mnOpenClassClick() {
    const QString file = FPrompts->ChooseOpenFile(tr("Open Class"), tr("Class (*.tvclass)"),
                                                  QStringLiteral("tvclass"));
    if (file.isEmpty())
        return;
    QString error;
    const auto info = classroom::ReadClassFile(file, &error);
    if (!info) {
        FPrompts->Warn(error);
        return;
    }
    OpenClass(*info);
}

void TMainFrm::mnNewClassClick() {
    // 1. Where the two files go and the class's name: NAME.tvclass names both.
    const QString classFile =
        FPrompts->ChooseSaveFile(tr("New Class: the class file for the students"),
                                 tr("Class (*.tvclass)"), QStringLiteral("tvclass"));
    if (classFile.isEmpty())
        return;
    classroom::TMakeClassRequest request;
    const QFileInfo where(classFile);
    request.Name = where.completeBaseName();
    request.OutDir = where.absolutePath();
    // 2. How many unknowns.
    const std::optional<QString> unknowns = FPrompts->AskText(
        tr("New Class"), tr("Unknown compounds (0 to %1):").arg(model::MaxUnknowns),
        QStringLiteral("4"));
    if (!unknowns)
        return;
    bool ok = false;
    request.Unknowns = unknowns->trimmed().toInt(&ok);
    if (!ok || request.Unknowns < 0 || request.Unknowns > model::MaxUnknowns) {
        FPrompts->Warn(tr("The number of unknown compounds must be a whole number from 0 to %1.")
                           .arg(model::MaxUnknowns));
        return;
    }
    // 3. The students' IDs, for their true answers in the key; none is fine too.
    QString error;
    if (FPrompts->AskYesNo(tr("Read the students' IDs from a list (one a line), so that the key "
                              "holds each student's true answers?")) == TPrompts::Answer::Yes) {
        const QString list = FPrompts->ChooseOpenFile(tr("New Class: the students' IDs"),
                                                      tr("Text (*.txt);;All files (*)"), QString());
        if (list.isEmpty())
            return;
        const auto ids = classroom::ReadStudentIds(list, &error);
        if (!ids) {
            FPrompts->Warn(error);
            return;
        }
        request.StudentIds = *ids;
    }
    std::optional<classroom::TMadeClass> made;
    {
        scope::WaitCursor wait;
        made = classroom::MakeClass(
            request,
            [](const classroom::TClassKey& key, const QStringList& ids) {
                return classroom::TrueValuesOfClass(key, ids);
            },
            &error);
    }
    if (!made) {
        FPrompts->Warn(error);
        return;
    }
    statusBar()->showMessage(tr("Class %1 made: %2 for the students, %3 for you only")
                                 .arg(request.Name, QDir::toNativeSeparators(made->ClassFile),
                                      QDir::toNativeSeparators(made->KeyFile)),
                             30000);
}

} // namespace tavrel
