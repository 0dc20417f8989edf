/*
 * Tests the experiment file writer and reader: an 8192-byte text header of key=value lines padded
 * with NUL, then 16-bit samples low byte first. Qt runs init before each test, so each test gets
 * an empty temporary directory, and listing it shows only that test's files. Golden bytes and
 * round trips check what WriteExperimentFile lays down. Crafted and hostile files, built with
 * Crafted and Samples, check how ExperimentFileReader clamps, warns or refuses. Other tests
 * compare ParseHeader's marker lookup with the plain helpers and check how a save behaves when it
 * fails or replaces a file.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

#include <unistd.h>

#include "ExperimentFile.h"
#include "TestFiles.h"

using namespace tavrel::files;
using tavrel::TMarker;

namespace {

using testing::ReadAll;
using testing::WriteAll;

// A file of `headerText` NUL-padded to `headerLength` bytes, then the given raw sample bytes.
QByteArray Crafted(const QByteArray& headerText, int headerLength, const QByteArray& tail) {
    // left() cuts a longer text, so the result is always exactly headerLength bytes before the
    // tail. For example, "NPOINTS=0\r\n" with 8191 gives 11 text bytes and 8180 NULs.
    QByteArray b = headerText.left(headerLength);
    b.append(QByteArray(headerLength - b.size(), '\0'));
    return b + tail;
}

// Each value is written low byte first. For example, -716 is 0xFD34 and gives the bytes 34 fd, the
// first pair of the golden file below.
QByteArray Samples(std::initializer_list<int16_t> values) {
    QByteArray b;
    for (int16_t v : values) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
    return b;
}

// encodeName gives the local 8-bit form of the name, so the library receives the same bytes Qt
// itself would use for the path.
std::filesystem::path Path(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

} // namespace

using Markers = std::vector<TMarker>;
// Registering the marker vector lets it be a column in the data-driven tests below.
Q_DECLARE_METATYPE(Markers)

class ExperimentFileTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void goldenBytes();
    void roundTrip();
    void emptyTextsRoundTrip();
    void crafted_data();
    void crafted();
    void markerLookupMatchesHelpers();
    void unreadable_data();
    void unreadable();
    void fullHeaderStoresWholePairs();
    void failedSaveLeavesNoTrace();
    void readOnlyFileIsKept();
    void saveReplacesWholly();

private:
    QString File(const char* name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_; // fresh for every test
};

void ExperimentFileTest::goldenBytes() {
    const int16_t adc[] = {-716, 512, -1};
    const Markers markers = {{"TTX= 1E-6 M", 2}};
    int32_t stored = 0;
    const tavrel::Outcome r =
        WriteExperimentFile(Path(File("g.tvl")), adc, 3, markers, {}, &stored);
    QVERIFY2(r.Ok, r.Reason.c_str());
    // stored reports how many markers went into the header.
    QCOMPARE(stored, 1);

    // Lines come in a fixed order: NPOINTS, NMARKERS, then one MKPOINTi and MKTEXTi pair per
    // marker, each ended by CR LF. Then come NUL padding to 8192 and the samples.
    const QByteArray expected =
        Crafted("NPOINTS=3\r\nNMARKERS=1\r\nMKPOINT0=2\r\nMKTEXT0=TTX= 1E-6 M\r\n", 8192,
                QByteArray::fromHex("34fd0002ffff"));
    QCOMPARE(ReadAll(File("g.tvl")), expected);

    // A CR, LF or NUL in a text would break its line or end the header: written as spaces.
    const Markers odd = {{std::string("a\rb\nc\0d", 7), 0}, {"next", 1}};
    // The text is built with an explicit length of 7, so its NUL is kept. The second marker shows
    // the first one's text did not swallow the next line.
    QVERIFY(WriteExperimentFile(Path(File("o.tvl")), nullptr, 0, odd, {}).Ok);
    ExperimentFileReader reader;
    QVERIFY(reader.Open(Path(File("o.tvl"))));
    QCOMPARE(reader.Header().Markers, (Markers{{"a b c d", 0}, {"next", 1}}));

    // An empty recording is exactly the header.
    QVERIFY(WriteExperimentFile(Path(File("e.tvl")), nullptr, 0, {}, {}).Ok);
    QCOMPARE(ReadAll(File("e.tvl")), Crafted("NPOINTS=0\r\nNMARKERS=0\r\n", 8192, {}));
}

void ExperimentFileTest::roundTrip() {
    std::vector<int16_t> adc(kMaxSamples);
    for (size_t i = 0; i < adc.size(); ++i)
        adc[i] = static_cast<int16_t>((i * 7919) & 0xFFFF);
    Markers markers;
    for (int i = 0; i < 120; ++i)
        markers.push_back({"[Na]=120, [K]=  5 mM #" + std::to_string(i), i * 8000});
    // A marker at index kMaxSamples, one past the last sample, is accepted and kept.
    markers.push_back({"\xB5-sign \xFF", kMaxSamples}); // bytes above 0x7F survive
    const auto path = Path(File("r.tvl"));
    int32_t stored = 0;
    const tavrel::Outcome w =
        WriteExperimentFile(path, adc.data(), kMaxSamples, markers, {}, &stored);
    QVERIFY2(w.Ok, w.Reason.c_str());
    QCOMPARE(stored, int(markers.size()));

    ExperimentFileReader reader;
    QVERIFY2(reader.Open(path), reader.Error().c_str());
    QCOMPARE(reader.Header().NumPoints, kMaxSamples);
    QCOMPARE(reader.Header().Markers, markers);
    QVERIFY(reader.Header().Warnings.empty());
    std::vector<int16_t> back(kMaxSamples, 0);
    QCOMPARE(reader.ReadSamples(back.data(), kMaxSamples), kMaxSamples);
    QVERIFY(back == adc);
}

// Empty texts between others read back as empty, not as the marker before them, and a second
// save gives the same bytes.
void ExperimentFileTest::emptyTextsRoundTrip() {
    const Markers markers = {{"", 0}, {"Na", 1}, {"", 2}, {"", 3}, {"K", 4}, {"", 5}};
    const auto path = Path(File("empty.tvl"));
    QVERIFY(WriteExperimentFile(path, nullptr, 0, markers, {}).Ok);
    const QByteArray first = ReadAll(File("empty.tvl"));
    ExperimentFileReader reader;
    QVERIFY(reader.Open(path));
    QCOMPARE(reader.Header().Markers, markers);
    // Writing the markers exactly as read must reproduce the first file byte for byte. This only
    // holds if each empty text is written as its own MKTEXTi= line.
    QVERIFY(WriteExperimentFile(path, nullptr, 0, reader.Header().Markers, {}).Ok);
    QCOMPARE(ReadAll(File("empty.tvl")), first);
}

void ExperimentFileTest::crafted_data() {
    QTest::addColumn<QByteArray>("bytes");
    // numPoints is the header's count after clamping. samplesRead is what ReadSamples returns when
    // asked for that count, and warnings is the number of header warnings.
    QTest::addColumn<int>("numPoints");
    QTest::addColumn<int>("samplesRead");
    QTest::addColumn<Markers>("markers");
    QTest::addColumn<int>("warnings");

    const QByteArray two = Samples({10, -20});
    QTest::newRow("header only, NPOINTS=0")
        << Crafted("NPOINTS=0\r\nNMARKERS=0\r\n", 8192, {}) << 0 << 0 << Markers{} << 0;
    // A file shorter than NPOINTS keeps the header's count with no warning; only ReadSamples sees
    // the shortfall, returning 3.
    QTest::newRow("fewer samples than NPOINTS")
        << Crafted("NPOINTS=2000\r\nNMARKERS=0\r\n", 8192, Samples({1, 2, 3})) << 2000 << 3
        << Markers{} << 0;
    QTest::newRow("no NPOINTS line, markers still read")
        << Crafted("NMARKERS=1\r\nMKPOINT0=5\r\nMKTEXT0=a\r\n", 8192, two) << 0 << 0
        << Markers{{"a", 5}} << 0;
    QTest::newRow("NPOINTS not a number gives 1, said")
        << Crafted("NPOINTS=abc\r\n", 8192, two) << 1 << 1 << Markers{} << 1;
    QTest::newRow("NPOINTS beyond 32 bits gives 1, said")
        << Crafted("NPOINTS=99999999999999999999\r\n", 8192, two) << 1 << 1 << Markers{} << 1;
    // Leading spaces and trailing text around the digits are accepted: " 2 points" gives 2.
    QTest::newRow("NPOINTS with a unit is read")
        << Crafted("NPOINTS= 2 points\r\n", 8192, two) << 2 << 2 << Markers{} << 0;
    // Hand-edited headers: any of the three line ends ends a line, and a marker's text with it.
    const QByteArray lines = "NPOINTS=2|NMARKERS=2|MKPOINT0=1|MKTEXT0=TTX= 1E-6 M|MKPOINT1=2|"
                             "MKTEXT1=[Na]=120, [K]=20 mM|";
    for (const char* end : {"\n", "\r", "\r\n"}) {
        QByteArray text = lines;
        text.replace('|', end);
        // The row name percent-encodes the line end, so "\r\n" appears as "%0D%0A".
        QTest::addRow("line ends %s", QByteArray(end).toPercentEncoding().constData())
            << Crafted(text, 8192, two) << 2 << 2
            << Markers{{"TTX= 1E-6 M", 1}, {"[Na]=120, [K]=20 mM", 2}} << 0;
    }
    // A negative NPOINTS becomes 0 with a warning, while a negative NMARKERS (next row) becomes 0
    // silently and the MKPOINT0 and MKTEXT0 lines are ignored.
    QTest::newRow("negative NPOINTS is 0")
        << Crafted("NPOINTS=-5\r\nNMARKERS=0\r\n", 8192, two) << 0 << 0 << Markers{} << 1;
    // The count is clamped to kMaxSamples, but only the 2 samples on disk are read.
    QTest::newRow("huge NPOINTS limited to the buffer")
        << Crafted("NPOINTS=2000000000\r\n", 8192, two) << kMaxSamples << 2 << Markers{} << 1;
    QTest::newRow("negative NMARKERS is 0")
        << Crafted("NPOINTS=2\r\nNMARKERS=-3\r\nMKPOINT0=1\r\nMKTEXT0=x\r\n", 8192, two) << 2 << 2
        << Markers{} << 0;
    QTest::newRow("missing MKTEXT1 repeats MKTEXT0")
        << Crafted("NPOINTS=2\r\nNMARKERS=2\r\nMKPOINT0=1\r\nMKTEXT0=TTX= 1E-6 M\r\n"
                   "MKPOINT1=2\r\n",
                   8192, two)
        << 2 << 2 << Markers{{"TTX= 1E-6 M", 1}, {"TTX= 1E-6 M", 2}} << 0;
    QTest::newRow("empty MKTEXT1 is an empty text")
        << Crafted("NPOINTS=2\r\nNMARKERS=2\r\nMKPOINT0=1\r\nMKTEXT0=TTX= 1E-6 M\r\n"
                   "MKPOINT1=2\r\nMKTEXT1=\r\n",
                   8192, two)
        << 2 << 2 << Markers{{"TTX= 1E-6 M", 1}, {"", 2}} << 0;
    QTest::newRow("no MKPOINT0 starts at index 0")
        << Crafted("NPOINTS=2\r\nNMARKERS=1\r\nMKTEXT0=t\r\n", 8192, two) << 2 << 2
        << Markers{{"t", 0}} << 0;
    // With no line end, the last text runs up to the NUL padding.
    QTest::newRow("last line without CR")
        << Crafted("NPOINTS=2\r\nNMARKERS=1\r\nMKPOINT0=1\r\nMKTEXT0=end", 8192, two) << 2 << 2
        << Markers{{"end", 1}} << 0;
    QTest::newRow("bytes above 0x7F")
        << Crafted("NPOINTS=2\r\nNMARKERS=1\r\nMKPOINT0=1\r\nMKTEXT0=\xB5M \xE9\r\n", 8192, two)
        << 2 << 2 << Markers{{"\xB5M \xE9", 1}} << 0;
    // NMARKERS is capped at MaxMarkersInHeader with one warning. Each marker without lines gets an
    // empty text and index 0, since no earlier line exists to repeat.
    Markers many(size_t(MaxMarkersInHeader()), TMarker{"", 0});
    QTest::newRow("absurd NMARKERS limited")
        << Crafted("NPOINTS=2\r\nNMARKERS=2147483647\r\n", 8192, two) << 2 << 2 << many << 1;
}

void ExperimentFileTest::crafted() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, numPoints);
    QFETCH(int, samplesRead);
    QFETCH(Markers, markers);
    QFETCH(int, warnings);
    WriteAll(File("c.tvl"), bytes);

    ExperimentFileReader reader;
    QVERIFY2(reader.Open(Path(File("c.tvl"))), reader.Error().c_str());
    const ExperimentHeader& h = reader.Header();
    QCOMPARE(h.NumPoints, numPoints);
    QCOMPARE(h.Markers.size(), markers.size());
    QCOMPARE(h.Markers, markers);
    QCOMPARE(int(h.Warnings.size()), warnings);
    // Reading never goes past the count asked for; the rest of the buffer stays as it was.
    std::vector<int16_t> buf(size_t(kMaxSamples) + 1, int16_t(0x5555));
    QCOMPARE(reader.ReadSamples(buf.data(), h.NumPoints), samplesRead);
    // The buffer holds kMaxSamples + 1 values, so index NumPoints is in range even when the count
    // was clamped.
    QCOMPARE(buf[size_t(h.NumPoints)], int16_t(0x5555));
    // Values are checked only when the file is exactly the header plus the two samples of `two`.
    // Other tails, such as the three samples, are skipped.
    if (samplesRead >= 2 && bytes.size() == 8192 + 4) {
        QCOMPARE(buf[0], int16_t(10));
        QCOMPARE(buf[1], int16_t(-20));
    }
}

// The reader's marker lookups must give what the plain helpers give, however the keywords
// overlap: partial matches that swallow a keyword, keywords inside values, near-misses.
void ExperimentFileTest::markerLookupMatchesHelpers() {
    // The reference carries index and text across iterations: a missing or empty MKPOINT keeps the
    // previous index, and a missing MKTEXT keeps the previous text. This gives the repeat rule
    // that the crafted rows show.
    auto reference = [](const QByteArray& header) {
        int32_t count = 0;
        ReadInt(header.constData(), kHeaderSize, "NMARKERS=", count);
        Markers m;
        int32_t index = 0;
        std::string text;
        // The helpers' values run to CR; the reader's also end at LF.
        auto find = [&header](const std::string& keyword, std::string& value) {
            if (!FindKeyword(header.constData(), kHeaderSize, keyword, value))
                return false;
            value = value.substr(0, value.find('\n'));
            return true;
        };
        for (int32_t i = 0; i < count; ++i) {
            if (std::string found; find("MKPOINT" + std::to_string(i) + "=", found) &&
                                   !found.empty())
                index = ExtractInt(found);
            // A present MKTEXT line sets the text, even to nothing.
            std::string found;
            if (find("MKTEXT" + std::to_string(i) + "=", found))
                text = found;
            // A value found near the header's end runs into the padding, so the text is cut at its
            // first NUL.
            m.push_back({text.substr(0, text.find('\0')), index});
        }
        return m;
    };
    // Hand-picked cases: doubled keyword prefixes, a keyword inside a value, MKTEXT10 ahead of
    // MKTEXT1, and a last line with no line end.
    QList<QByteArray> headers = {
        "NMARKERS=2\r\nMKMKPOINT0=5\r\nMKPOINT0=6\r\nMKTEXT0=MKTEXT1=x\r\nMKTEXT1=y\r\n",
        "NMARKERS=2\r\nMKPOINMKPOINT0=1\r\nMKPOINT0=2\r\nMKMKMKTEXT1=a\r\nMKTEXT1=b\r\n",
        "NMARKERS=2\r\nMMKPOINT0=3\r\nMKTEXT10=ten\r\nMKTEXT1=one\r\nMKPOINT1MKPOINT1=4\r\n",
        "NMARKERS=1\r\nMKPOINT0MKPOINT0=7\r\nMKPOINT0=8\r\nMKTEXT0=t",
    };
    // Random headers over the keywords' own letters find the odd overlaps by the thousand.
    QRandomGenerator rng(12345);
    // sizeof minus 1 leaves out the array's terminating NUL, so no NUL lands inside the header
    // text.
    const char alphabet[] = "MKPOINTEX012=\r\na";
    for (int n = 0; n < 2000; ++n) {
        QByteArray h = "NMARKERS=3\r\n";
        const int len = 20 + rng.bounded(200);
        for (int i = 0; i < len; ++i)
            h.append(rng.bounded(3) == 0
                         ? QByteArray(rng.bounded(2) ? "MKPOINT" : "MKTEXT")
                         : QByteArray(1, alphabet[rng.bounded(int(sizeof alphabet) - 1)]));
        headers.append(h);
    }
    for (const QByteArray& text : headers) {
        // Each header is padded to 8192 bytes and parsed in memory with ParseHeader; no file is
        // written.
        const QByteArray header = Crafted(text, 8192, {});
        const ExperimentHeader h = ParseHeader(header.constData());
        QCOMPARE(h.Markers, reference(header));
    }
}

void ExperimentFileTest::unreadable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // reason is matched as a prefix of the reader's error text.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.tvl" << QByteArray() << "cannot open";
    QTest::newRow("folder") << "." << QByteArray() << "cannot open";
    // QByteArray("") is empty but not null, so an empty file is written. The null array of
    // "missing" writes nothing.
    QTest::newRow("empty") << "empty.tvl" << QByteArray("") << "not an experiment file";
    // 8191 bytes is one short of a full header.
    QTest::newRow("short") << "short.tvl" << Crafted("NPOINTS=0\r\n", 8191, {})
                           << "not an experiment file";
    // Whatever its length, a file whose first bytes are not a header's keyword is no recording.
    QTest::newRow("garbage header") << "g.tvl" << Crafted(QByteArray(8192, '\x7F'), 8192, {})
                                    << "not a recording";
    QTest::newRow("a PDF") << "paper.tvl" << Crafted("%PDF-1.4\n%\xE2\xE3\n1 0 obj", 20000, {})
                           << "not a recording";
    QTest::newRow("plain text") << "notes.tvl"
                                << Crafted("Notes of the practical: NPOINTS=3\n", 9000, {})
                                << "not a recording";
    // This file is long enough but starts with no keyword.
    QTest::newRow("all NUL") << "zero.tvl" << QByteArray(9000, '\0') << "not a recording";
    QTest::newRow("keyword in lower case") << "lower.tvl" << Crafted("npoints=3\r\n", 8192, {})
                                           << "not a recording";
}

void ExperimentFileTest::unreadable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = dir_->filePath(name);
    if (!bytes.isNull())
        WriteAll(path, bytes);
    ExperimentFileReader reader;
    QVERIFY(!reader.Open(Path(path)));
    QVERIFY2(QString::fromStdString(reader.Error()).startsWith(reason), reader.Error().c_str());
    // After a failed Open, ReadSamples returns 0 even with a null buffer.
    QCOMPARE(reader.ReadSamples(nullptr, 10), 0);
    // The kind a window or a script turns into a sentence.
    using tavrel::OutcomeKind;
    // "missing.tvl" maps to NotFound and the directory "." to NotRegularFile. Rows expecting "not
    // a recording" map to NotARecording, and the rest ("empty", "short") to TooShort.
    const OutcomeKind kind = name == "missing.tvl"          ? OutcomeKind::NotFound
                             : name == "."                  ? OutcomeKind::NotRegularFile
                             : reason == "not a recording" ? OutcomeKind::NotARecording
                                                            : OutcomeKind::TooShort;
    QCOMPARE(int(reader.Result().Kind), int(kind));
}

// 300 long markers cannot all fit in 8192 bytes. The writer stores a prefix of them and calls the
// warning callback once.
void ExperimentFileTest::fullHeaderStoresWholePairs() {
    Markers markers;
    for (int i = 0; i < 300; ++i)
        markers.push_back({"TTX= 1E-6 M, LID= 0.0005 M and a long note " + std::to_string(i), i});
    int warnings = 0;
    const auto path = Path(File("full.tvl"));
    int32_t stored = 0;
    QVERIFY(WriteExperimentFile(
                path, nullptr, 0, markers, [&] { ++warnings; }, &stored)
                .Ok);
    QCOMPARE(warnings, 1);
    QVERIFY(stored > 100 && stored < 300);

    const QByteArray bytes = ReadAll(File("full.tvl"));
    QCOMPARE(bytes.size(), 8192);
    // The last two bytes are NUL, and the text before the first NUL ends in CR LF, so the header
    // is cut after a whole line pair.
    QCOMPARE(bytes.at(8190), '\0');
    QCOMPARE(bytes.at(8191), '\0');
    QVERIFY(bytes.left(bytes.indexOf('\0')).endsWith("\r\n"));

    ExperimentFileReader reader;
    QVERIFY(reader.Open(path));
    QCOMPARE(reader.Header().Markers, Markers(markers.begin(), markers.begin() + stored));

    // One more marker of the same kind would not have fitted.
    Markers fewer(markers.begin(), markers.begin() + stored);
    warnings = 0;
    int32_t storedAgain = 0;
    // Saving just the stored prefix must keep it all with no warning.
    QVERIFY(WriteExperimentFile(
                path, nullptr, 0, fewer, [&] { ++warnings; }, &storedAgain)
                .Ok);
    QCOMPARE(storedAgain, stored);
    QCOMPARE(warnings, 0);
}

void ExperimentFileTest::failedSaveLeavesNoTrace() {
    const int16_t adc[] = {1, 2};
    // Folder that does not exist: nothing can be created.
    tavrel::Outcome r = WriteExperimentFile(Path(File("no/such/folder/x.tvl")), adc, 2, {}, {});
    QVERIFY(!r.Ok);
    QVERIFY2(r.Reason.starts_with("cannot create"), r.Reason.c_str());

    // A folder in the way: the temporary file is written but cannot replace it, and goes again.
    QVERIFY(QDir(dir_->path()).mkdir("taken.tvl"));
    r = WriteExperimentFile(Path(File("taken.tvl")), adc, 2, {}, {});
    QVERIFY(!r.Ok);
    QVERIFY(!r.Reason.empty());
    // Listing hidden files too shows no temporary file was left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QFileInfo(File("taken.tvl")).isDir());
}

void ExperimentFileTest::readOnlyFileIsKept() {
    // Permission bits do not stop a process running as root, so the test cannot fail the write
    // there.
    if (::geteuid() == 0)
        QSKIP("the superuser may write any file");
    const auto path = Path(File("ro.tvl"));
    const int16_t adc[] = {1, 2, 3};
    QVERIFY(WriteExperimentFile(path, adc, 3, {}, {}).Ok);
    QVERIFY(QFile::setPermissions(File("ro.tvl"), QFile::ReadOwner));
    const tavrel::Outcome r = WriteExperimentFile(path, adc, 1, {}, {});
    QVERIFY(!r.Ok);
    QVERIFY2(r.Reason.starts_with("cannot write"), r.Reason.c_str());
    // 8192 + 6 is the header plus the first save's 3 samples, so the old file is unchanged.
    QCOMPARE(ReadAll(File("ro.tvl")).size(), 8192 + 6);
}

void ExperimentFileTest::saveReplacesWholly() {
    std::vector<int16_t> adc(5000, 7);
    const auto path = Path(File("s.tvl"));
    QVERIFY(WriteExperimentFile(path, adc.data(), 5000, {}, {}).Ok);
    QVERIFY(QFile::setPermissions(File("s.tvl"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(WriteExperimentFile(path, adc.data(), 10, {}, {}).Ok);
    // The size drops from 5000 samples to 10, so no tail of the old file remains.
    QCOMPARE(ReadAll(File("s.tvl")).size(), 8192 + 20);
    // The replaced file's permissions are kept (no group or other bits).
    QCOMPARE(QFile::permissions(File("s.tvl")) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    // Only the target remains; the temporary file used for the save is gone.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.tvl"});
}

QTEST_APPLESS_MAIN(ExperimentFileTest)
#include "ExperimentFileTest.moc"
