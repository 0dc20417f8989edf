/*
 * Makes a class in two stages. NewClassKey checks the request, picks the seed, checks the IDs,
 * draws the unknowns and asks the truth function for each student's answers, writing no file;
 * WriteClass then writes the key and the class file into the output folder and puts the folder
 * back as it was when the class file fails. MakeClass runs the two in order. ParseStudentIds and
 * ReadStudentIds turn a teacher's list into IDs, with the same validity check and the same check
 * for repeats ignoring case as NewClassKey.
 */
#include "MakeClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <random>

#include "ExperimentCore.h"

namespace tavrel::classroom {

namespace {

// The ID is cut to 80 characters so that a long bad line does not flood the message.
QString NotAnId(const QString& id) {
    return QCoreApplication::translate(
               "tavrel::classroom",
               "'%1' is not a student ID: use 1 to 64 letters, digits, '-', '_' or '.'")
        .arg(id.left(80));
}

// The sentence for an ID listed again, exactly or in another case.
QString Repeated(const QString& first, const QString& again) {
    // Only an exact repeat is "listed twice"; otherwise the two spellings differ only in case.
    if (first == again)
        return QCoreApplication::translate("tavrel::classroom", "%1 is listed twice").arg(again);
    return QCoreApplication::translate(
               "tavrel::classroom",
               "%1 and %2 differ only in case; IDs ignore case, so they would be one student")
        .arg(first, again);
}

} // namespace

bool ValidClassName(const QString& name) {
    // size() counts UTF-16 units, so the UTF-8 byte limit is checked separately and a short name
    // in a multibyte script can still be refused. The trimmed test refuses a name of blanks only.
    if (name.trimmed().isEmpty() || name.size() > 100 || name.startsWith(u'.') ||
        name.toUtf8().size() > student::MaxClassNameBytes)
        return false;
    // The name becomes a file's base name, so a slash of either kind would reach into another
    // folder.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QStringList ExistingClassFiles(const TMakeClassRequest& request) {
    QStringList found;
    const QDir dir(request.OutDir);
    for (const char* suffix : {".tvclass", ".tvkey"}) {
        const QString file = dir.filePath(request.Name + QLatin1String(suffix));
        // A dangling link counts too: writing would make its target.
        const QFileInfo info(file);
        // An existing file of either suffix is enough for the class to count as existing.
        if (info.exists() || info.isSymLink())
            found.append(file);
    }
    return found;
}

QString ClassExists(const QString& name, const QStringList& files) {
    QStringList shown;
    for (const QString& f : files)
        shown.append(QDir::toNativeSeparators(f));
    return QCoreApplication::translate(
               "tavrel::classroom",
               "the class %1 exists already (%2): made again, it would get a new seed and a new "
               "key, and the class files handed out could no longer be marked")
        .arg(name, shown.join(QStringLiteral(", ")));
}

std::optional<TClassKey> NewClassKey(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                     QString* error, const protocols::TRun& run) {
    auto fail = [error](const QString& why) -> std::optional<TClassKey> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!ValidClassName(request.Name))
        return fail(QCoreApplication::translate(
                        "tavrel::classroom",
                        "'%1' cannot be a class's name (no slashes, not empty, at most 100 "
                        "characters)")
                        .arg(request.Name.left(120)));
    // Zero unknowns is allowed: the class then has no compounds.
    if (request.Unknowns < 0 || request.Unknowns > student::MaxUnknowns)
        return fail(QCoreApplication::translate("tavrel::classroom",
                                                "a class has 0 to %1 unknown compounds")
                        .arg(student::MaxUnknowns));
    TClassKey key;
    key.Class.Name = request.Name.toStdString();
    if (request.Seed) {
        key.Class.Seed = *request.Seed;
    } else {
        std::random_device device;
        // random_device gives one unsigned int a call, so two calls fill the seed: the first is
        // shifted into the upper 32 bits and the second is XORed into the lower.
        key.Class.Seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    // Keyed by the case-folded ID and holding the first spelling, so the message can quote both
    // forms.
    QHash<QString, QString> seen; // folded ID, as first listed
    for (const QString& id : request.StudentIds) {
        if (!student::ValidStudentId(id.toStdString()))
            return fail(NotAnId(id));
        const QString folded = FoldedId(id);
        if (seen.contains(folded))
            return fail(Repeated(seen.value(folded), id));
        seen.insert(folded, id);
    }
    key.Tolerance = request.Tolerance;
    // The unknowns are drawn from the class seed, and their compounds are copied in the same
    // order, so the class file lists what the key profiles.
    key.Unknowns = student::DrawUnknowns(key.Class.Seed, request.Unknowns);
    for (const student::TUnknown& u : key.Unknowns)
        key.Class.Compounds.push_back(u.Compound);
    // With no IDs or no truth function, the truth step is skipped and Students stays empty: a key
    // with no students yet.
    if (!request.StudentIds.isEmpty() && truth)
        key.Students = truth(key, request.StudentIds, run);
    // A key with some students missing would mark the others as absent: all or nothing.
    if (run.Cancelled())
        return fail(
            QCoreApplication::translate("tavrel::classroom", "making the class was cancelled"));
    return key;
}

std::optional<TMadeClass> MakeClass(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                    QString* error, const protocols::TRun& run) {
    auto key = NewClassKey(request, truth, error, run);
    if (!key)
        return std::nullopt;
    return WriteClass(request, std::move(*key), error);
}

std::optional<TMadeClass> WriteClass(const TMakeClassRequest& request, TClassKey key,
                                     QString* error) {
    TMadeClass made;
    const QDir dir(request.OutDir);
    made.ClassFile = dir.filePath(request.Name + QStringLiteral(".tvclass"));
    made.KeyFile = dir.filePath(request.Name + QStringLiteral(".tvkey"));
    // With Replace set, existing files are overwritten without this check.
    if (!request.Replace) {
        const QStringList existing = ExistingClassFiles(request);
        if (!existing.isEmpty()) {
            if (error)
                *error = ClassExists(request.Name, existing);
            return std::nullopt;
        }
    }
    // One after the other, the key first: a class file must never stand without its key. When
    // the class file then fails, the folder is left as it was: a key made here is taken away
    // again, and a key that stood there before (a class of the same name, perhaps handed out
    // already) is put back, so that it still marks the class file beside it.
    std::optional<QByteArray> keyBefore;
    // The old key's bytes are read into memory before anything is written; if they cannot be read,
    // nothing is written at all.
    if (QFileInfo(made.KeyFile).isFile()) {
        QFile old(made.KeyFile);
        if (!old.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(made.KeyFile, old.errorString());
            return std::nullopt;
        }
        keyBefore = old.readAll();
    }
    // The key is written first: a failure here leaves no class file pointing at a missing key.
    const Outcome keyWritten = WriteKeyFile(made.KeyFile, key);
    if (!keyWritten) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(made.KeyFile,
                                                  QString::fromStdString(keyWritten.Reason));
        return std::nullopt;
    }
    const Outcome classWritten = WriteClassFile(made.ClassFile, key.Class);
    if (!classWritten) {
        Outcome restored;
        // A key that did not exist before is removed; one that did gets its old bytes back.
        if (!keyBefore)
            QFile::remove(made.KeyFile);
        else
            restored = WriteKeyBytes(made.KeyFile, *keyBefore);
        if (error) {
            *error = QStringLiteral("%1: %2").arg(made.ClassFile,
                                                  QString::fromStdString(classWritten.Reason));
            // Said, never hidden: the key beside it is now the new one.
            if (!restored)
                *error += QStringLiteral("; %1: %2")
                              .arg(made.KeyFile, QString::fromStdString(restored.Reason));
        }
        return std::nullopt;
    }
    // The key moves into the result only after both files are written.
    made.Key = std::move(key);
    return made;
}

std::optional<QStringList> ParseStudentIds(const QByteArray& text, QString* error) {
    QStringList ids;
    QHash<QString, QString> seen; // folded ID, as first listed
    // Lines are split on '\n' alone; a '\r' left by CRLF line ends is removed by trimmed() below.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); i++) {
        QString line = QString::fromUtf8(lines.at(i));
        // Everything from the first '#' on the line is dropped, and a line left blank is skipped.
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Lines are numbered from 1 in the message, counting blank and comment lines.
        auto fail = [&](const QString& why) -> std::optional<QStringList> {
            if (error)
                *error = QCoreApplication::translate("tavrel::classroom", "line %1: %2")
                             .arg(i + 1)
                             .arg(why);
            return std::nullopt;
        };
        if (!student::ValidStudentId(line.toStdString()))
            return fail(NotAnId(line));
        const QString folded = FoldedId(line);
        if (seen.contains(folded))
            return fail(Repeated(seen.value(folded), line));
        seen.insert(folded, line);
        ids.append(line);
        // Checked after the append, so exactly MaxClassStudents IDs pass and the next one fails on
        // its own line.
        if (ids.size() > MaxClassStudents)
            return fail(QCoreApplication::translate("tavrel::classroom",
                                                    "more than %1 students: a class holds at "
                                                    "most %1")
                            .arg(MaxClassStudents));
    }
    return ids;
}

std::optional<QStringList> ReadStudentIds(const QString& fileName, QString* error) {
    // Lists larger than 4 MiB are refused before parsing.
    const auto bytes = ReadSmallFile(fileName, 4 * 1024 * 1024, error);
    if (!bytes)
        return std::nullopt;
    QString why;
    auto ids = ParseStudentIds(*bytes, &why);
    // The file name is put before the parser's "line N: …" message.
    if (!ids && error)
        *error = QStringLiteral("%1: %2").arg(fileName, why);
    return ids;
}

} // namespace tavrel::classroom
