/*
 * Writes a class key as indented JSON and reads it back with checks. KeyJson puts the class's
 * name, seed, variation, tolerance, unknown compounds and each student's true values under a root
 * tagged with kFormat and KeyFormatVersion; ParseKey reverses it, letting TJsonReader record the
 * first problem so that one message is reported, and checks the compounds by building and parsing
 * a class file from them. ReadKeyFile and WriteKeyFile add the size limit, the native path and the
 * key file's mode.
 */
#include "ClassKey.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

#include "ExperimentCore.h"
#include "SafeWrite.h"

namespace tavrel::classroom {

namespace {

// The root's "format" value; ParseKey refuses any JSON whose format differs, so keys already
// written stop reading if this text changes.
const char* const kFormat = "tavrel class key";

// The member names here must match those ParseKey reads in its variation block.
QJsonObject VariationJson(const model::TClassVariation& v) {
    return {{"size_cv", v.Size}, {"gna_cv", v.GNa},         {"gk_cv", v.GK},
            {"leak_cv", v.Leak}, {"potency_cv", v.Potency}, {"capacitance_cv", v.Capacitance}};
}

// Reads the key's members one by one; the first problem sticks and names the member.
class TJsonReader {
public:
    bool Ok() const { return FError.isEmpty(); }
    QString Error() const { return FError; }
    // Only the first message is kept, so parsing can go on after a failure and still report the
    // earliest problem.
    void Fail(const QString& why) {
        if (FError.isEmpty())
            FError = why;
    }
    // Accepts only a finite JSON number within [lo, hi], both ends included; anything else fails
    // and returns 0. For example a size_cv of 0.6 against hi 0.5 fails with "variation: "size_cv"
    // is missing or out of range".
    double Number(const QJsonObject& o, const QString& member, double lo, double hi,
                  const QString& where) {
        const QJsonValue v = o.value(member);
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < lo ||
            v.toDouble() > hi) {
            Fail(QCoreApplication::translate("tavrel::classroom",
                                             "%1: \"%2\" is missing or out of range")
                     .arg(where, member));
            return 0;
        }
        return v.toDouble();
    }
    QString Text(const QJsonObject& o, const QString& member, const QString& where) {
        const QJsonValue v = o.value(member);
        // An empty string is treated the same as a missing member.
        if (!v.isString() || v.toString().isEmpty()) {
            Fail(QCoreApplication::translate("tavrel::classroom",
                                             "%1: \"%2\" is missing or not a text")
                     .arg(where, member));
            return {};
        }
        return v.toString();
    }
    bool Bool(const QJsonObject& o, const QString& member, const QString& where) {
        const QJsonValue v = o.value(member);
        if (!v.isBool()) {
            Fail(QCoreApplication::translate("tavrel::classroom",
                                             "%1: \"%2\" is missing or not true/false")
                     .arg(where, member));
            return false;
        }
        return v.toBool();
    }

private:
    QString FError;
};

} // namespace

// A compound's quantities are named by appending a fixed suffix to its name: a compound named X
// gives X.identity and X.ic50_M.
QString IdentityQuantity(const QString& compound) {
    return compound + QStringLiteral(".identity");
}

QString Ic50Quantity(const QString& compound) {
    return compound + QStringLiteral(".ic50_M");
}

QStringList TClassKey::NumericQuantities() const {
    QStringList q = {ThresholdQuantity, RheobaseQuantity, ChronaxieQuantity};
    // Compounds with the NoEffect profile add no IC50 quantity: with two unknowns, one of them
    // NoEffect, the list holds four names.
    for (const student::TUnknown& u : Unknowns)
        if (u.Profile != model::TCompoundProfile::NoEffect)
            q.append(Ic50Quantity(QString::fromStdString(u.Compound.Name)));
    return q;
}

QByteArray KeyJson(const TClassKey& key) {
    QJsonArray unknowns;
    for (const student::TUnknown& u : key.Unknowns) {
        const model::TCompound& c = u.Compound;
        QJsonObject o{{"name", QString::fromStdString(c.Name)},
                      {"profile", QString::fromUtf8(student::ProfileName(u.Profile))},
                      {"ec50_na_M", c.EC50Na},
                      {"ec50_k_M", c.EC50K},
                      {"use_dependent", c.UseDependent},
                      {"kd_inactivated_M", c.KdInactivated},
                      {"recovery_tau_s", c.RecoveryTauS}};
        // potency_M is written only when set, and ParseKey reads it only when present, so an unset
        // potency stays unset through a write and a read.
        if (u.PotencyM)
            o.insert("potency_M", *u.PotencyM);
        unknowns.append(o);
    }
    QJsonObject students;
    for (auto s = key.Students.cbegin(); s != key.Students.cend(); ++s) {
        QJsonObject values;
        for (auto v = s->cbegin(); v != s->cend(); ++v)
            values.insert(v.key(), v.value());
        students.insert(s.key(), values);
    }
    // The seed goes out as a decimal string because a JSON number is a double and cannot hold
    // every 64-bit integer exactly; ParseKey reads it back with toULongLong.
    const QJsonObject root{{"format", kFormat},
                           {"version", KeyFormatVersion},
                           {"class", QString::fromStdString(key.Class.Name)},
                           {"seed", QString::number(key.Class.Seed)},
                           {"variation", VariationJson(key.Class.Variation)},
                           {"tolerance", key.Tolerance},
                           {"unknowns", unknowns},
                           {"students", students}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TClassKey> ParseKey(const QByteArray& json, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<TClassKey> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A parse failure reports Qt's own error text and the byte offset where parsing stopped.
    if (doc.isNull())
        return fail(QCoreApplication::translate("tavrel::classroom",
                                                "the key is not valid JSON (%1 at byte %2)")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    const QJsonObject root = doc.object();
    // For a document that is valid JSON but not an object, doc.object() is empty, so the isObject
    // test is what refuses it.
    if (!doc.isObject() || root.value("format").toString() != QLatin1String(kFormat))
        return fail(QCoreApplication::translate("tavrel::classroom", "this is not a class key"));
    // A missing or non-integer version reads as -1 and is refused, as is any version above
    // KeyFormatVersion.
    const int version = root.value("version").toInt(-1);
    if (version < 1 || version > KeyFormatVersion)
        return fail(QCoreApplication::translate(
            "tavrel::classroom", "the key was made by another version of the program"));

    // From here on no check returns early: each failure is recorded in r, and the first one is
    // returned at the end.
    TJsonReader r;
    TClassKey key;
    const QString top = QCoreApplication::translate("tavrel::classroom", "key");
    key.Class.Name = r.Text(root, "class", top).toStdString();
    // The limit is on the bytes of the UTF-8 text that toStdString produces, not on characters.
    if (key.Class.Name.size() > static_cast<size_t>(student::MaxClassNameBytes))
        r.Fail(
            QCoreApplication::translate("tavrel::classroom", "key: the class's name is too long"));
    bool seedOk = false;
    // A missing or non-string seed gives an empty string, which toULongLong rejects, leaving
    // seedOk false.
    key.Class.Seed = root.value("seed").toString().toULongLong(&seedOk);
    if (!seedOk)
        r.Fail(QCoreApplication::translate("tavrel::classroom",
                                           "key: \"seed\" is missing or not a whole number"));
    const QJsonObject v = root.value("variation").toObject();
    const QString where = QCoreApplication::translate("tavrel::classroom", "variation");
    model::TClassVariation& variation = key.Class.Variation;
    variation.Size = r.Number(v, "size_cv", 0, 0.5, where);
    variation.GNa = r.Number(v, "gna_cv", 0, 0.5, where);
    variation.GK = r.Number(v, "gk_cv", 0, 0.5, where);
    variation.Leak = r.Number(v, "leak_cv", 0, 0.5, where);
    variation.Potency = r.Number(v, "potency_cv", 0, 0.5, where);
    // A key of version 1 comes from before the capacitance varied: its nerves had none.
    variation.Capacitance = version >= 2 ? r.Number(v, "capacitance_cv", 0, 0.5, where) : 0;
    // The tolerance must lie in [0, 1], inclusive.
    key.Tolerance = r.Number(root, "tolerance", 0, 1, top);

    if (!root.value("unknowns").isArray())
        r.Fail(QCoreApplication::translate("tavrel::classroom", "key: \"unknowns\" is missing"));
    const QJsonArray unknowns = root.value("unknowns").toArray();
    // Too many unknowns fails r, so the loop below does not run at all.
    if (unknowns.size() > student::MaxUnknowns)
        r.Fail(QCoreApplication::translate("tavrel::classroom", "key: too many unknowns"));
    QSet<QString> names;
    // The loop stops at the first failure; a failed member yields 0, empty or false and is never
    // used, because the key is then rejected.
    for (qsizetype i = 0; i < unknowns.size() && r.Ok(); i++) {
        const QJsonObject u = unknowns.at(i).toObject();
        const QString at =
            QCoreApplication::translate("tavrel::classroom", "unknown %1").arg(i + 1);
        student::TUnknown unknown;
        model::TCompound& c = unknown.Compound;
        const QString name = r.Text(u, "name", at);
        c.Name = name.toStdString();
        const auto profile = student::ProfileFromName(r.Text(u, "profile", at).toStdString());
        // A missing profile has already failed in Text; this adds the case of a text that names
        // none of the profiles.
        if (r.Ok() && !profile)
            r.Fail(QCoreApplication::translate("tavrel::classroom",
                                               "%1: the profile is none of the four")
                       .arg(at));
        unknown.Profile = profile.value_or(model::TCompoundProfile::NoEffect);
        c.EC50Na = r.Number(u, "ec50_na_M", 1e-15, 1000, at);
        c.EC50K = r.Number(u, "ec50_k_M", 1e-15, 1000, at);
        c.UseDependent = r.Bool(u, "use_dependent", at);
        c.KdInactivated = r.Number(u, "kd_inactivated_M", 1e-15, 1000, at);
        c.RecoveryTauS = r.Number(u, "recovery_tau_s", 0, 1000, at);
        // potency_M is optional, but when present it must be a number in range like the others.
        if (u.contains("potency_M"))
            unknown.PotencyM = r.Number(u, "potency_M", 1e-15, 1000, at);
        // Names are compared exactly, case included.
        if (r.Ok() && names.contains(name))
            r.Fail(QCoreApplication::translate("tavrel::classroom", "%1: the name is used twice")
                       .arg(at));
        names.insert(name);
        // Each compound also goes into the class, in the same order as the unknowns.
        key.Class.Compounds.push_back(c);
        key.Unknowns.push_back(std::move(unknown));
    }
    // The compounds must be those a class file can hold.
    if (r.Ok()) {
        student::TClassFileError why;
        // The class is encoded with ClassFileBytes and parsed again, so any compound the class
        // file format refuses makes the key fail with that format's sentence.
        if (!student::ParseClassFile(student::ClassFileBytes(key.Class, 0), &why.Fault))
            r.Fail(QCoreApplication::translate("tavrel::classroom", "key: %1")
                       .arg(ClassFileErrorSentence(why)));
    }

    if (!root.value("students").isObject())
        r.Fail(QCoreApplication::translate("tavrel::classroom", "key: \"students\" is missing"));
    const QJsonObject students = root.value("students").toObject();
    // Maps each folded ID to its spelling as written, so a case clash can name both spellings.
    QHash<QString, QString> seen; // folded ID, as written
    for (auto s = students.begin(); s != students.end() && r.Ok(); ++s) {
        if (!student::ValidStudentId(s.key().toStdString())) {
            r.Fail(QCoreApplication::translate("tavrel::classroom",
                                               "key: the student ID \"%1\" is not valid")
                       .arg(s.key()));
            break;
        }
        // IDs ignore case: two such students would be one nerve and one set of files.
        const QString folded = FoldedId(s.key());
        // For example "Ab12" after "aB12" folds to the same form and is refused, naming both.
        if (seen.contains(folded)) {
            r.Fail(QCoreApplication::translate(
                       "tavrel::classroom",
                       "key: the student IDs %1 and %2 differ only in case; IDs ignore case")
                       .arg(seen.value(folded), s.key()));
            break;
        }
        seen.insert(folded, s.key());
        if (!s.value().isObject()) {
            r.Fail(
                QCoreApplication::translate("tavrel::classroom", "student %1: not a set of values")
                    .arg(s.key()));
            break;
        }
        const QJsonObject values = s.value().toObject();
        TTrueValues truth;
        // A bad value stops this student's values; the student is still inserted, but the outer
        // loop then ends because r has failed.
        for (auto q = values.begin(); q != values.end(); ++q) {
            if (!q.value().isDouble() || !std::isfinite(q.value().toDouble())) {
                r.Fail(QCoreApplication::translate("tavrel::classroom",
                                                   "student %1: \"%2\" is not a number")
                           .arg(s.key(), q.key()));
                break;
            }
            truth.insert(q.key(), q.value().toDouble());
        }
        // Students are stored under their IDs as written, not folded.
        key.Students.insert(s.key(), truth);
    }
    // Every check above fails through r, so this is the one place a partly read key is turned
    // away.
    if (!r.Ok())
        return fail(r.Error());
    return key;
}

Outcome WriteKeyFile(const QString& fileName, const TClassKey& key) {
    return WriteKeyBytes(fileName, KeyJson(key));
}

Outcome WriteKeyBytes(const QString& fileName, const QByteArray& bytes) {
    // The key is written with KeyFileMode as its file mode, unlike the class file written by
    // WriteClassFile.
    return files::WriteFileSafely(NativePath(fileName), bytes.constData(),
                                  static_cast<size_t>(bytes.size()), KeyFileMode);
}

std::optional<TClassKey> ReadKeyFile(const QString& fileName, QString* error) {
    // Reading failures from ReadSmallFile already name the file; only the parse failure below
    // needs the name added.
    const auto bytes = ReadSmallFile(fileName, MaxKeyBytes, error);
    if (!bytes)
        return std::nullopt;
    QString why;
    auto key = ParseKey(*bytes, &why);
    if (!key && error)
        *error = QStringLiteral("%1: %2").arg(fileName, why);
    return key;
}

} // namespace tavrel::classroom
