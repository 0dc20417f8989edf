#include "ClassFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <cmath>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "ExperimentCore.h"
#include "SafeWrite.h"

namespace tavrel::classroom {

namespace {

constexpr char kMagic[8] = {'T', 'V', 'C', 'L', 'A', 'S', 'S', 0x1A};
constexpr int kHeaderBytes = 20;
constexpr int kChecksumBytes = 8;
constexpr uint64_t kScrambleSeed = 0x7476636c61737321ull; // "tvclass!"

// The keystream: XXH64 of (salt, block number) for each 8 bytes. Scrambling and unscrambling
// are the same operation.
void Scramble(char* data, qsizetype size, uint32_t salt) {
    for (qsizetype block = 0; block * 8 < size; block++) {
        unsigned char in[12];
        for (int i = 0; i < 4; i++)
            in[i] = static_cast<unsigned char>(salt >> (8 * i));
        const uint64_t b = static_cast<uint64_t>(block);
        for (int i = 0; i < 8; i++)
            in[4 + i] = static_cast<unsigned char>(b >> (8 * i));
        const uint64_t key = XXH64(in, sizeof in, kScrambleSeed);
        for (int i = 0; i < 8 && block * 8 + i < size; i++)
            data[block * 8 + i] = static_cast<char>(data[block * 8 + i] ^ (key >> (8 * i)));
    }
}

void PutU(QByteArray& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        out.append(static_cast<char>(v >> (8 * i)));
}

void PutDouble(QByteArray& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU(out, bits, 8);
}

void PutString(QByteArray& out, const QByteArray& s) {
    PutU(out, static_cast<uint64_t>(s.size()), 2);
    out.append(s);
}

// Reads the payload front to back; the first problem sticks.
class TPayloadReader {
public:
    explicit TPayloadReader(const QByteArray& bytes) : FBytes(bytes) {}
    bool Ok() const { return FError.isEmpty(); }
    const QString& Error() const { return FError; }
    bool AtEnd() const { return FPos == FBytes.size(); }
    void Fail(const QString& why) {
        if (FError.isEmpty())
            FError = why;
    }
    uint64_t U(int bytes) {
        if (!Ok() || FBytes.size() - FPos < bytes) {
            Fail(QCoreApplication::translate("tavrel::classroom", "the class file is cut short"));
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; i++)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(FBytes[FPos + i])) << (8 * i);
        FPos += bytes;
        return v;
    }
    double Double() {
        const uint64_t bits = U(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QByteArray String(int maxBytes) {
        const auto n = static_cast<qsizetype>(U(2));
        if (!Ok())
            return {};
        if (n > maxBytes || FBytes.size() - FPos < n) {
            Fail(QCoreApplication::translate("tavrel::classroom",
                                             "the class file holds a text that is too long"));
            return {};
        }
        const QByteArray s = FBytes.mid(FPos, n);
        FPos += n;
        return s;
    }

private:
    const QByteArray& FBytes;
    qsizetype FPos = 0;
    QString FError;
};

bool InRange(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

// A compound's name: one to three capital letters, and none of the table's own short names.
bool ValidCompoundName(const QByteArray& name) {
    if (name.isEmpty() || name.size() > 3 || name == "TTX" || name == "DAP" || name == "LID")
        return false;
    for (char ch : name)
        if (ch < 'A' || ch > 'Z')
            return false;
    return true;
}

} // namespace

QByteArray ClassFileBytes(const TClassInfo& info, uint32_t salt) {
    QByteArray payload;
    PutString(payload, info.Name.toUtf8().left(MaxClassNameBytes));
    PutU(payload, info.Seed, 8);
    const model::TClassVariation& v = info.Variation;
    for (double cv : {v.Size, v.GNa, v.GK, v.Leak, v.Potency, v.Capacitance})
        PutDouble(payload, cv);
    PutU(payload, info.Compounds.size(), 1);
    for (const model::TCompound& c : info.Compounds) {
        PutString(payload, QByteArray::fromStdString(c.Name));
        PutDouble(payload, c.EC50Na);
        PutDouble(payload, c.EC50K);
        PutU(payload, c.UseDependent ? 1 : 0, 1);
        PutDouble(payload, c.KdInactivated);
        PutDouble(payload, c.RecoveryTauS);
    }
    return ClassFileOfPayload(payload, salt);
}

QByteArray ClassFileOfPayload(const QByteArray& plain, uint32_t salt, int version) {
    QByteArray payload = plain;
    Scramble(payload.data(), payload.size(), salt);
    QByteArray out(kMagic, 8);
    PutU(out, static_cast<uint64_t>(version), 2);
    PutU(out, 0, 2);
    PutU(out, salt, 4);
    PutU(out, static_cast<uint64_t>(payload.size()), 4);
    out.append(payload);
    PutU(out, XXH64(out.constData(), static_cast<size_t>(out.size()), 0), 8);
    return out;
}

std::optional<TClassInfo> ParseClassFile(const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<TClassInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), kMagic, 8) != 0)
        return fail(QCoreApplication::translate("tavrel::classroom", "this is not a class file"));
    if (bytes.size() < kHeaderBytes + kChecksumBytes)
        return fail(
            QCoreApplication::translate("tavrel::classroom", "the class file is cut short"));
    TPayloadReader header(bytes);
    header.U(8);
    const auto version = static_cast<int>(header.U(2));
    header.U(2);
    const auto salt = static_cast<uint32_t>(header.U(4));
    const auto length = static_cast<qsizetype>(header.U(4));
    if (version < 1 || version > ClassFileVersion)
        return fail(version > ClassFileVersion
                        ? QCoreApplication::translate(
                              "tavrel::classroom",
                              "the class file was made by a newer version of the program")
                        : QCoreApplication::translate("tavrel::classroom",
                                                      "the class file's format is unknown"));
    if (length > MaxClassPayload)
        return fail(QCoreApplication::translate(
            "tavrel::classroom", "the class file is damaged (its size is impossible)"));
    if (bytes.size() < kHeaderBytes + length + kChecksumBytes)
        return fail(
            QCoreApplication::translate("tavrel::classroom", "the class file is cut short"));
    if (bytes.size() > kHeaderBytes + length + kChecksumBytes)
        return fail(QCoreApplication::translate("tavrel::classroom",
                                                "the class file is damaged (bytes after its end)"));
    uint64_t stored = 0;
    for (int i = 0; i < 8; i++)
        stored |=
            static_cast<uint64_t>(static_cast<unsigned char>(bytes[kHeaderBytes + length + i]))
            << (8 * i);
    if (stored != XXH64(bytes.constData(), static_cast<size_t>(kHeaderBytes + length), 0))
        return fail(QCoreApplication::translate(
            "tavrel::classroom", "the class file is damaged (its checksum does not match)"));

    QByteArray payload = bytes.mid(kHeaderBytes, length);
    Scramble(payload.data(), payload.size(), salt);
    TPayloadReader r(payload);
    TClassInfo info;
    const QByteArray name = r.String(MaxClassNameBytes);
    info.Name = QString::fromUtf8(name);
    if (r.Ok() && (name.isEmpty() || info.Name.toUtf8() != name))
        r.Fail(QCoreApplication::translate("tavrel::classroom",
                                           "the class file's name is not valid text"));
    info.Seed = r.U(8);
    model::TClassVariation& v = info.Variation;
    v.Capacitance = 0;
    std::vector<double*> cvs = {&v.Size, &v.GNa, &v.GK, &v.Leak, &v.Potency};
    if (version >= 2)
        cvs.push_back(&v.Capacitance);
    for (double* cv : cvs) {
        *cv = r.Double();
        if (r.Ok() && !InRange(*cv, 0, 0.5))
            r.Fail(QCoreApplication::translate("tavrel::classroom",
                                               "the class file's variation is out of range"));
    }
    const auto count = static_cast<int>(r.U(1));
    if (r.Ok() && count > model::MaxUnknowns)
        r.Fail(QCoreApplication::translate("tavrel::classroom",
                                           "the class file holds too many compounds"));
    QSet<QByteArray> names;
    for (int i = 0; i < count && r.Ok(); i++) {
        model::TCompound c;
        const QByteArray cname = r.String(8);
        c.Name = cname.toStdString();
        c.EC50Na = r.Double();
        c.EC50K = r.Double();
        const uint64_t ud = r.U(1);
        c.UseDependent = ud == 1;
        c.KdInactivated = r.Double();
        c.RecoveryTauS = r.Double();
        if (!r.Ok())
            break;
        if (!ValidCompoundName(cname) || names.contains(cname))
            r.Fail(QCoreApplication::translate("tavrel::classroom",
                                               "the class file names a compound wrongly"));
        else if (ud > 1 || !InRange(c.EC50Na, 1e-15, 1000) || !InRange(c.EC50K, 1e-15, 1000) ||
                 !InRange(c.KdInactivated, 1e-15, 1000) || !InRange(c.RecoveryTauS, 0, 1000))
            r.Fail(QCoreApplication::translate("tavrel::classroom",
                                               "a compound in the class file is out of range"));
        names.insert(cname);
        info.Compounds.push_back(std::move(c));
    }
    if (r.Ok() && !r.AtEnd())
        r.Fail(QCoreApplication::translate("tavrel::classroom",
                                           "the class file is damaged (bytes after its end)"));
    if (!r.Ok())
        return fail(r.Error());
    return info;
}

Outcome WriteClassFile(const QString& fileName, const TClassInfo& info) {
    const QByteArray bytes =
        ClassFileBytes(info, static_cast<uint32_t>(model::StudentHash(info.Seed, "salt", 0)));
    return files::WriteFileSafely(NativePath(fileName), bytes.constData(),
                                  static_cast<size_t>(bytes.size()));
}

std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, why);
        return std::nullopt;
    };
    const Outcome source = files::CheckInputSource(NativePath(fileName));
    if (!source)
        return fail(QString::fromStdString(source.Reason));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    if (f.size() > maxBytes)
        return fail(QCoreApplication::translate("tavrel::classroom", "the file is too large"));
    QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return fail(QCoreApplication::translate("tavrel::classroom", "the file is too large"));
    if (f.error() != QFileDevice::NoError)
        return fail(f.errorString());
    return bytes;
}

std::optional<TClassInfo> ReadClassFile(const QString& fileName, QString* error) {
    const auto bytes =
        ReadSmallFile(fileName, kHeaderBytes + MaxClassPayload + kChecksumBytes, error);
    if (!bytes)
        return std::nullopt;
    QString why;
    auto info = ParseClassFile(*bytes, &why);
    if (!info && error)
        *error = QStringLiteral("%1: %2").arg(fileName, why);
    return info;
}

model::TPreparationFactors StudentFactors(const TClassInfo& info, const QString& studentId) {
    return model::StudentFactors(info.Seed, info.Variation, info.Compounds,
                                 studentId.trimmed().toStdString());
}

QString FoldedId(const QString& id) {
    QString folded = id;
    for (QChar& c : folded)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return folded;
}

bool SameId(const QString& a, const QString& b) {
    return a.size() == b.size() && FoldedId(a) == FoldedId(b);
}

} // namespace tavrel::classroom
