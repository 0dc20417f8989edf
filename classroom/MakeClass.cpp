#include "MakeClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <random>

namespace tavrel::classroom {

namespace {} // namespace

bool ValidClassName(const QString& name) {
    if (name.trimmed().isEmpty() || name.size() > 100 || name.startsWith(u'.') ||
        name.toUtf8().size() > MaxClassNameBytes)
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

std::optional<TClassKey> NewClassKey(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                     QString* error) {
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
    if (request.Unknowns < 0 || request.Unknowns > model::MaxUnknowns)
        return fail(QCoreApplication::translate("tavrel::classroom",
                                                "a class has 0 to %1 unknown compounds")
                        .arg(model::MaxUnknowns));
    TClassKey key;
    key.Class.Name = request.Name;
    if (request.Seed) {
        key.Class.Seed = *request.Seed;
    } else {
        std::random_device device;
        key.Class.Seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    key.Tolerance = request.Tolerance;
    key.Unknowns = model::DrawUnknowns(key.Class.Seed, request.Unknowns);
    for (const model::TUnknown& u : key.Unknowns)
        key.Class.Compounds.push_back(u.Compound);
    if (!request.StudentIds.isEmpty() && truth)
        key.Students = truth(key, request.StudentIds);
    return key;
}

std::optional<TMadeClass> MakeClass(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                    QString* error) {
    auto key = NewClassKey(request, truth, error);
    if (!key)
        return std::nullopt;
    TMadeClass made;
    const QDir dir(request.OutDir);
    made.ClassFile = dir.filePath(request.Name + QStringLiteral(".tvclass"));
    made.KeyFile = dir.filePath(request.Name + QStringLiteral(".tvkey"));
    for (const auto& [file, written] :
         {std::pair{made.KeyFile, WriteKeyFile(made.KeyFile, *key)},
          std::pair{made.ClassFile, WriteClassFile(made.ClassFile, key->Class)}}) {
        if (!written) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file, QString::fromStdString(written.Reason));
            return std::nullopt;
        }
    }
    made.Key = std::move(*key);
    return made;
}

std::optional<QStringList> ParseStudentIds(const QByteArray& text, QString* error) {
    QStringList ids;
    QSet<QString> seen;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); i++) {
        QString line = QString::fromUtf8(lines.at(i));
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        auto fail = [&](const QString& why) -> std::optional<QStringList> {
            if (error)
                *error = QCoreApplication::translate("tavrel::classroom", "line %1: %2")
                             .arg(i + 1)
                             .arg(why);
            return std::nullopt;
        };
        if (!model::ValidStudentId(line.toStdString()))
            return fail(QCoreApplication::translate(
                            "tavrel::classroom",
                            "'%1' is not a student ID: use 1 to 64 letters, digits, '-', '_' or "
                            "'.'")
                            .arg(line.left(80)));
        if (seen.contains(line))
            return fail(
                QCoreApplication::translate("tavrel::classroom", "%1 is listed twice").arg(line));
        seen.insert(line);
        ids.append(line);
    }
    return ids;
}

std::optional<QStringList> ReadStudentIds(const QString& fileName, QString* error) {
    const auto bytes = ReadSmallFile(fileName, 4 * 1024 * 1024, error);
    if (!bytes)
        return std::nullopt;
    QString why;
    auto ids = ParseStudentIds(*bytes, &why);
    if (!ids && error)
        *error = QStringLiteral("%1: %2").arg(fileName, why);
    return ids;
}

} // namespace tavrel::classroom
