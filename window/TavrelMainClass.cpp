// TMainFrm: the class pack's menu items. File > New Class... makes a class for the teacher;
// File > Open Class... puts the window into a student's session of one.
#include "TavrelMain.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStatusBar>


#include "ClassSession.h"
#include "ExperimentCore.h"
#include "MakeClass.h"
#include "ProtocolRunner.h"
#include "TrueAnswers.h"

namespace tavrel {

namespace {

QString MakingLabel(int done, int total) {
    return TMainFrm::tr("Making the class: %1 of %2 students").arg(done).arg(total);
}

// The class's key with every student's true answers (a few hundredths of a second a student),
// measured on a worker thread with the help of a pool, as the protocols' runs are (the pool's
// threads yield to the window's), while a progress dialog counts the students and the window
// stays live. None with `error` when it fails; `cancelled` says whether the teacher stopped it.
// Nothing is written here, so a cancelled run leaves no file behind.
std::optional<classroom::TClassKey> KeyWithProgress(QWidget* parent,
                                                    const classroom::TMakeClassRequest& request,
                                                    QString* error, bool* cancelled) {
    const auto truth = [](const classroom::TClassKey& key, const QStringList& ids,
                          const protocols::TRun& run) {
        return classroom::TrueValuesOfClass(key, ids, run);
    };
    *cancelled = false;
    const int total = static_cast<int>(request.StudentIds.size());
    if (total == 0)
        return classroom::NewClassKey(request, truth, error);

    // Qt's own Cancel button (and its translation). Shown at once: while it is up, the window
    // takes no input, so nothing else starts meanwhile.
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MakingClassProgress"));
    dialog.setWindowTitle(TMainFrm::tr("New Class"));
    dialog.setLabelText(MakingLabel(0, total));
    dialog.setRange(0, total);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    dialog.show();
    // On the protocols' runner: its own thread, its pool with a thread for every other core,
    // its cancel and progress.
    TProtocolRunner runner;
    bool cancel = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &runner, [&cancel, &runner] {
        cancel = true;
        runner.Cancel();
    });
    QObject::connect(&runner, &TProtocolRunner::Progress, &dialog,
                     [&dialog, &cancel](int done, int all) {
                         if (cancel)
                             return; // a cancelled dialog stays hidden
                         dialog.setLabelText(MakingLabel(done, all));
                         dialog.setValue(done);
                     });
    std::optional<classroom::TClassKey> key;
    QString why;
    QEventLoop loop;
    QObject::connect(&runner, &TProtocolRunner::Finished, &loop, &QEventLoop::quit);
    runner.StartJob([&](const protocols::TRun& run) {
        key = classroom::NewClassKey(request, truth, &why, run);
    });
    loop.exec();
    // Decided here, on the window's thread, after the last student: a click on Cancel counts
    // until the dialog closes, and nothing after it can start a write.
    *cancelled = cancel;
    if (*cancelled)
        key.reset();
    if (!key && error)
        *error = why;
    return key;
}

} // namespace

bool TMainFrm::OpenClass(const student::TClassInfo& info, const QString& studentId) {
    const QString className = QString::fromStdString(info.Name);
    if (!MayReplaceRecording(
            tr("The recording has not been saved. Save it before opening the class?"), QString(),
            false))
        return false;
    QString id = studentId.trimmed();
    QString error;
    for (;;) {
        if (id.isEmpty()) {
            const std::optional<QString> typed = FPrompts->AskText(
                tr("Open Class"), tr("Your student ID for the class %1:").arg(className), id);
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
        tr("Class %1, student %2: every new experiment is your own nerve").arg(className, id),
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
    // The save dialog asked about the class file at most; the key beside it is what marks the
    // class files handed out, so replacing a class is asked in those words.
    const QStringList existing = classroom::ExistingClassFiles(request);
    if (!existing.isEmpty()) {
        QString exists = classroom::ClassExists(request.Name, existing);
        exists[0] = exists[0].toUpper(); // a sentence of its own here
        if (FPrompts->AskYesNo(tr("%1.\n\nReplace the class %2?").arg(exists, request.Name)) !=
            TPrompts::Answer::Yes)
            return;
        request.Replace = true;
    }
    // 2. How many unknowns.
    const std::optional<QString> unknowns = FPrompts->AskText(
        tr("New Class"), tr("Unknown compounds (0 to %1):").arg(student::MaxUnknowns),
        QStringLiteral("4"));
    if (!unknowns)
        return;
    bool ok = false;
    request.Unknowns = unknowns->trimmed().toInt(&ok);
    if (!ok || request.Unknowns < 0 || request.Unknowns > student::MaxUnknowns) {
        FPrompts->Warn(tr("The number of unknown compounds must be a whole number from 0 to %1.")
                           .arg(student::MaxUnknowns));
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
    bool cancelled = false;
    auto key = KeyWithProgress(this, request, &error, &cancelled);
    if (cancelled) {
        statusBar()->showMessage(tr("New Class cancelled: no file was written"), 8000);
        return;
    }
    std::optional<classroom::TMadeClass> made;
    if (key)
        made = classroom::WriteClass(request, std::move(*key), &error);
    if (!made) {
        FPrompts->Warn(error);
        return;
    }
    // The file names first, the folder (which the teacher chose, and which may be long) last.
    const QFileInfo madeClass(made->ClassFile), madeKey(made->KeyFile);
    statusBar()->showMessage(
        tr("Class %1 made: %2 for the students, %3 for you only (in %4)")
            .arg(request.Name, madeClass.fileName(), madeKey.fileName(),
                 QDir::toNativeSeparators(madeClass.absolutePath())),
        30000);
}

} // namespace tavrel
