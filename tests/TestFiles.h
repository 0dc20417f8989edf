// Whole-file helpers the tests share: read a file's bytes, write bytes as a file, the part of a
// recording before its trailer.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace testing {

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with `bytes`; a failed or short write fails the calling test.
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The bytes of a saved recording that readers of header and samples read: the file up to its
// trailer (the whole file when it has none); 0 when it cannot be read.
inline qint64 SizeBeforeTrailer(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    const qsizetype trailer = bytes.indexOf("TVLTRAIL", 8192);
    return trailer < 0 ? bytes.size() : trailer;
}

} // namespace testing
