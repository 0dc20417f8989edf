#include "ClassCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

#include "ClassReplay.h"
#include "ExperimentCore.h"
#include "ProtocolRunner.h"
#include "SafeWrite.h"
#include "ScriptLine.h"
#include "TrueAnswers.h"

namespace tavrel::classroom {

namespace {

// Students' true answers as the protocols measure them: those listed when a class is made, and
// those of a class made without a list when it is marked.
QMap<QString, TTrueValues> MeasuredTruth(const TClassKey& key, const QStringList& ids,
                                         const protocols::TRun& run) {
    return TrueValuesOfClass(key, ids, run);
}

// A command's run: on every core (the pool's threads and the calling one), as a script's
// protocol runs are, with progress on the error stream about every tenth of the items; `line`
// says it.
protocols::TRun ProgressLines(QThreadPool& pool, QTextStream& err,
                              std::function<QString(int done, int total)> line) {
    protocols::TRun run;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    run.ParallelFor = PoolParallelFor(pool);
    run.Progress = [&err, line = std::move(line)](int done, int total) {
        if (done == total || done % std::max(1, total / 10) == 0)
            err << line(done, total) << Qt::endl;
    };
    return run;
}

protocols::TRun StudentsMeasured(QThreadPool& pool, QTextStream& err) {
    return ProgressLines(pool, err, [](int done, int total) {
        return QCoreApplication::translate("tavrel::classroom",
                                           "tavrel: %1 of %2 students measured")
            .arg(done)
            .arg(total);
    });
}

} // namespace

int RunMakeClass(const TMakeClassRequest& given, const QString& studentsFile, QTextStream& out,
                 QTextStream& err) {
    TMakeClassRequest request = given;
    QString error;
    if (!studentsFile.isEmpty()) {
        const auto ids = ReadStudentIds(studentsFile, &error);
        if (!ids) {
            err << QCoreApplication::translate("tavrel::classroom", "tavrel: %1")
                       .arg(EscapeControls(error))
                << Qt::endl;
            return 1;
        }
        request.StudentIds = *ids;
    }
    // A folder that does not exist yet is made (with the folders above it).
    if (!QFileInfo::exists(request.OutDir) && !QDir().mkpath(request.OutDir)) {
        err << QCoreApplication::translate("tavrel::classroom",
                                           "tavrel: %1 does not exist and cannot be made")
                   .arg(request.OutDir)
            << Qt::endl;
        return 1;
    }
    if (!QFileInfo(request.OutDir).isDir()) {
        err << QCoreApplication::translate("tavrel::classroom", "tavrel: %1 is not a folder")
                   .arg(request.OutDir)
            << Qt::endl;
        return 1;
    }
    // Asked before the students are measured: a refusal should not keep the teacher waiting.
    if (!request.Replace) {
        const QStringList existing = ExistingClassFiles(request);
        if (!existing.isEmpty()) {
            err << QCoreApplication::translate("tavrel::classroom",
                                               "tavrel: %1. To replace it, run again with --force")
                       .arg(ClassExists(request.Name, existing))
                << Qt::endl;
            return 1;
        }
    }
    QThreadPool pool;
    const auto made = MakeClass(request, MeasuredTruth, &error, StudentsMeasured(pool, err));
    if (!made) {
        err << QCoreApplication::translate("tavrel::classroom", "tavrel: %1")
                   .arg(EscapeControls(error))
            << Qt::endl;
        return 1;
    }
    out << QCoreApplication::translate(
               "tavrel::classroom",
               "Class %1: %2 for the students, %3 for the teacher only; %4 unknown compounds, "
               "true answers of %5 students")
               .arg(request.Name, QDir::toNativeSeparators(made->ClassFile),
                    QDir::toNativeSeparators(made->KeyFile))
               .arg(made->Key.Unknowns.size())
               .arg(made->Key.Students.size())
        << Qt::endl;
    return 0;
}

int RunMark(const QString& keyFile, const QString& folder, QTextStream& out, QTextStream& err) {
    QString error;
    QThreadPool pool;
    auto key = ReadKeyFile(keyFile, &error);
    if (!key) {
        err << QCoreApplication::translate("tavrel::classroom", "tavrel: %1")
                   .arg(EscapeControls(error))
            << Qt::endl;
        return 1;
    }
    if (!QFileInfo(folder).isDir()) {
        err << QCoreApplication::translate("tavrel::classroom", "tavrel: %1 is not a folder")
                   .arg(folder)
            << Qt::endl;
        return 1;
    }
    if (key->Students.isEmpty()) {
        // A class made without a list: the students are those who handed in answers, each
        // measured now as the class's making measures a listed student.
        const QStringList ids = SubmittedIds(folder);
        if (ids.isEmpty()) {
            err << QCoreApplication::translate(
                       "tavrel::classroom",
                       "tavrel: the key lists no students, and %1 holds no answers file (ID.csv) "
                       "to find them by")
                       .arg(QDir::toNativeSeparators(folder))
                << Qt::endl;
            return 1;
        }
        out << QCoreApplication::translate("tavrel::classroom",
                                           "The key lists no students: measuring the true answers "
                                           "of %1 students who handed in answers")
                   .arg(ids.size())
            << Qt::endl;
        key->Students = MeasuredTruth(*key, ids, StudentsMeasured(pool, err));
    }
    // Replaying a class of 200 takes a while.
    const TMarking marking = MarkSubmissions(
        *key, folder, ReplayAsStudent, ProgressLines(pool, err, [](int done, int total) {
            return QCoreApplication::translate("tavrel::classroom",
                                               "tavrel: %1 of %2 recordings replayed")
                .arg(done)
                .arg(total);
        }));
    for (const QString& w : marking.Warnings)
        err << QCoreApplication::translate("tavrel::classroom", "tavrel: warning: %1")
                   .arg(EscapeControls(w))
            << Qt::endl;
    // The folder came from the students: a marks.csv or grades.csv there that is a link
    // (symbolic, or a second name of another file) would have the marks written wherever it
    // leads. The link goes (what it points to is not touched), and the file is a new one.
    auto writeOut = [&err](const QString& file, const QByteArray& bytes) {
        const QFileInfo target(file);
        struct stat st {};
        const bool hardLinked = ::lstat(QFile::encodeName(file).constData(), &st) == 0 &&
                                S_ISREG(st.st_mode) && st.st_nlink > 1;
        if (target.isSymLink() || hardLinked) {
            if (!QFile::remove(file)) {
                err << QCoreApplication::translate("tavrel::classroom",
                                                   "tavrel: %1 is a link and cannot be removed: "
                                                   "no marks written")
                           .arg(EscapeControls(file))
                    << Qt::endl;
                return false;
            }
            err << QCoreApplication::translate("tavrel::classroom",
                                               "tavrel: warning: %1 was a link; the link is "
                                               "removed and the marks are written as a new file")
                       .arg(EscapeControls(file))
                << Qt::endl;
        }
        const Outcome written = files::WriteFileSafely(NativePath(file), bytes.constData(),
                                                       static_cast<size_t>(bytes.size()));
        if (!written)
            err << QCoreApplication::translate("tavrel::classroom", "tavrel: %1: %2")
                       .arg(file, QString::fromStdString(written.Reason))
                << Qt::endl;
        return written.Ok;
    };
    const QString marks = QDir(folder).filePath(QString::fromLatin1(MarksFileName));
    const QString grades = QDir(folder).filePath(QString::fromLatin1(GradesFileName));
    if (!writeOut(marks, MarksCsv(marking)) || !writeOut(grades, GradesCsv(marking)))
        return 1;
    // File names, IDs and notes come from the students: no control character reaches the
    // teacher's terminal as it is.
    for (const QString& line : marking.Summary)
        out << EscapeControls(line) << Qt::endl;
    out << QCoreApplication::translate("tavrel::classroom",
                                       "Marks of %1 students written to %2, their grades to %3")
               .arg(marking.Summary.size())
               .arg(QDir::toNativeSeparators(marks), QDir::toNativeSeparators(grades))
        << Qt::endl;
    return 0;
}

} // namespace tavrel::classroom
