// The trailer after the samples: its sections come back as written, a reader of header and
// samples sees the same file as before, and damaged or foreign bytes are never trusted.
#include <QtTest>

#include <QTemporaryDir>

#include <memory>

#include "ExperimentFile.h"
#include "TestFiles.h"
#include "Trailer.h"

using namespace tavrel::files;
using tavrel::TMarker;
using testing::ReadAll;
using testing::WriteAll;

namespace {

std::filesystem::path Path(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

const std::vector<TTrailerSection> kSections = {
    {"STIM", 1, std::string("\x01\x02\0\xff", 4)},
    {"ZZZZ", 7, "a later section this version does not know"},
    {"EMPT", 1, ""},
};

uint64_t BindingOf(const QByteArray& headerAndSamples) {
    TBindingHash h;
    h.Add(headerAndSamples.constData(), static_cast<size_t>(headerAndSamples.size()));
    return h.Value();
}

} // namespace

class TrailerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void bytesRoundTrip();
    void sectionsComeBack();
    void headerReadersSeeTheSameFile();
    void untrusted_data();
    void untrusted();
    void findSkipsNewerVersions();

private:
    QString File(const char* name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TrailerTest::bytesRoundTrip() {
    TBytesOut out;
    out.U8(0xAB);
    out.U16(0xBEEF);
    out.I32(-5);
    out.U64(0x0123456789ABCDEFull);
    out.F32(-0.0f);
    out.F64(1e-300);
    out.Str("µ\0x");
    QCOMPARE(out.Bytes.substr(0, 3), std::string("\xAB\xEF\xBE")); // little-endian
    TBytesIn in(out.Bytes);
    QCOMPARE(in.U8(), uint8_t(0xAB));
    QCOMPARE(in.U16(), uint16_t(0xBEEF));
    QCOMPARE(in.I32(), -5);
    QCOMPARE(in.U64(), 0x0123456789ABCDEFull);
    QVERIFY(std::signbit(in.F32()));
    QCOMPARE(in.F64(), 1e-300);
    QCOMPARE(in.Str(), std::string("µ"));
    QVERIFY(in.AtEnd() && !in.Failed());
    // Past the end: zeros and a failed read, never a read beyond the bytes.
    QCOMPARE(in.U32(), 0u);
    QVERIFY(in.Failed());
    const std::string count("\xff\xff\xff\x7f", 4);
    TBytesIn huge(count);
    QCOMPARE(huge.Count(1), 0u);
    QVERIFY(huge.Failed());
}

void TrailerTest::sectionsComeBack() {
    const int16_t adc[] = {-716, 512, -1};
    QVERIFY(WriteExperimentFile(Path(File("t.tvl")), adc, 3, {{"TTX= 1E-6 M", 2}}, {}, nullptr,
                                kSections)
                .Ok);
    ExperimentFileReader reader;
    QVERIFY(reader.Open(Path(File("t.tvl"))));
    int16_t back[3] = {};
    QCOMPARE(reader.ReadSamples(back, 3), 3);
    QVERIFY(std::equal(adc, adc + 3, back));
    QVERIFY(reader.Trailer().Present);
    QVERIFY(!reader.Trailer().Problem);
    QCOMPARE(reader.Trailer().Sections, kSections);

    // Asked for fewer samples than the header gives, the reader does not go looking for one.
    ExperimentFileReader partial;
    QVERIFY(partial.Open(Path(File("t.tvl"))));
    QCOMPARE(partial.ReadSamples(back, 2), 2);
    QVERIFY(!partial.Trailer().Present);
}

// A reader that follows the header's rules reads NPOINTS samples after the 8192-byte header and
// stops: with or without a trailer, the bytes it reads are the same.
void TrailerTest::headerReadersSeeTheSameFile() {
    const int16_t adc[] = {1, 2, 3, 4};
    const std::vector<TMarker> markers = {{"a", 0}, {"b", 3}};
    QVERIFY(WriteExperimentFile(Path(File("old.tvl")), adc, 4, markers, {}).Ok);
    QVERIFY(WriteExperimentFile(Path(File("new.tvl")), adc, 4, markers, {}, nullptr, kSections)
                .Ok);
    const QByteArray old = ReadAll(File("old.tvl"));
    const QByteArray with = ReadAll(File("new.tvl"));
    QCOMPARE(old.size(), 8192 + 8);
    QVERIFY(with.size() > old.size());
    QCOMPARE(with.left(old.size()), old);
    QVERIFY(with.mid(old.size()).startsWith("TVLTRAIL"));

    // An old file has no trailer and no problem.
    ExperimentFileReader reader;
    QVERIFY(reader.Open(Path(File("old.tvl"))));
    int16_t back[4];
    QCOMPARE(reader.ReadSamples(back, 4), 4);
    QVERIFY(!reader.Trailer().Present);
    QVERIFY(!reader.Trailer().Problem);
    QCOMPARE(reader.Header().Markers, markers);
}

void TrailerTest::untrusted_data() {
    // Each case changes the trailer's bytes (after the 8192 + 8 of header and samples).
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("foreign bytes") << 0 << "not a trailer";
    QTest::newRow("one byte flipped") << 1 << "checksum";
    QTest::newRow("cut short") << 2 << "not a trailer";
    QTest::newRow("cut by its checksum") << 3 << "checksum";
    QTest::newRow("bound to other samples") << 4 << "other samples";
    QTest::newRow("newer trailer version") << 5 << "version 2";
    QTest::newRow("section runs past the end") << 6 << "do not add up";
    QTest::newRow("bytes after the last section") << 7 << "do not add up";
    QTest::newRow("more than a trailer can be") << 8 << "more bytes";
}

void TrailerTest::untrusted() {
    QFETCH(int, kind);
    QFETCH(QString, problem);
    const int16_t adc[] = {1, 2, 3, 4};
    QVERIFY(WriteExperimentFile(Path(File("t.tvl")), adc, 4, {}, {}, nullptr, kSections).Ok);
    QByteArray file = ReadAll(File("t.tvl"));
    const QByteArray body = file.left(8192 + 8);
    QByteArray trailer = file.mid(body.size());
    // A trailer with a valid checksum but the given content, bound to this header and samples.
    // A trailer with the given content after the mark and a valid checksum over it all.
    auto resealed = [](const std::string& content) {
        const std::string whole = std::string(kTrailerMark) + content;
        TBindingHash sum; // XXH64, as the writer's checksum
        sum.Add(whole.data(), whole.size());
        TBytesOut out;
        out.U64(sum.Value());
        return QByteArray::fromStdString(whole + out.Bytes);
    };
    TBytesOut head;
    head.U32(1);
    head.U64(BindingOf(body));
    switch (kind) {
    case 0:
        trailer = "%PDF-1.4 and whatever follows";
        break;
    case 1:
        trailer[trailer.size() / 2] = static_cast<char>(trailer[trailer.size() / 2] ^ 0x20);
        break;
    case 2:
        trailer = trailer.left(12);
        break;
    case 3:
        trailer.chop(3);
        break;
    case 4:
        file[8192] = 9; // the first sample changed by another program
        break;
    case 5: {
        TBytesOut v2;
        v2.U32(2);
        v2.U64(BindingOf(body));
        v2.U32(0);
        trailer = resealed(v2.Bytes);
        break;
    }
    case 6: {
        TBytesOut t = head;
        t.U32(1);
        t.Bytes += "STIM";
        t.U32(1);
        t.U32(1000); // but only 2 bytes follow
        t.Bytes += "ab";
        trailer = resealed(t.Bytes);
        break;
    }
    case 7: {
        TBytesOut t = head;
        t.U32(0);
        t.Bytes += "left over";
        trailer = resealed(t.Bytes);
        break;
    }
    case 8:
        trailer = QByteArray(ExperimentFileReader::MaxTrailerBytes + 10, 'x');
        break;
    }
    if (kind == 4)
        WriteAll(File("t.tvl"), file);
    else
        WriteAll(File("t.tvl"), body + trailer);
    ExperimentFileReader reader;
    QVERIFY(reader.Open(Path(File("t.tvl"))));
    int16_t back[4];
    QCOMPARE(reader.ReadSamples(back, 4), 4); // the samples read as always
    QVERIFY(reader.Trailer().Present);
    QVERIFY(reader.Trailer().Sections.empty());
    QVERIFY(reader.Trailer().Problem);
    QVERIFY2(QString::fromStdString(*reader.Trailer().Problem).contains(problem),
             reader.Trailer().Problem->c_str());
}

void TrailerTest::findSkipsNewerVersions() {
    const std::vector<TTrailerSection> s = {{"JRNL", 2, "newer"}, {"JRNL", 1, "known"}};
    QCOMPARE(FindSection(s, "JRNL", 1)->Bytes, std::string("known"));
    QVERIFY(FindSection(s, "BATH", 1) == nullptr);
}

QTEST_APPLESS_MAIN(TrailerTest)
#include "TrailerTest.moc"
