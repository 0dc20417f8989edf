// The plain recorder's recordings as bytes: what a browser saves and opens without any file.
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Recorder.h"
#include "Replay.h"

using namespace tavrel;

namespace {

// A short session with a pulse, a train, a drug, a salt change and markers of every kind.
void Record(TRecorder& r) {
    r.SetNoiseEnabled(true);
    r.StartRecording();
    for (int i = 0; i < 60; ++i) {
        if (i == 10)
            r.StimulateNerve(2e-8f, 5e-4f);
        if (i == 25) {
            r.SetStimulusRepeated(true);
            r.SetStimulusRate(200.0f);
            r.StimulateNerve(2e-8f, 5e-4f);
        }
        if (i == 40) {
            r.StopStimulus();
            r.AddDrug(r.DrugIndex("lidocaine"), 1e-4f);
            r.NewSaltSolution(120.0f, 10.0f, ',');
            r.AddChartMarker("5 \xc2\xb5M \xf0\x9f\x99\x82 end"); // µ and an emoji
        }
        r.RecordTick();
    }
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class RecorderTest : public QObject {
    Q_OBJECT
private slots:
    void bytesRoundTrip() {
        TRecorder r(11);
        Record(r);
        const std::string bytes = r.RecordingBytes();

        TRecorder loaded(12);
        TLoadReport report;
        QVERIFY(loaded.LoadExperimentFromBytes(bytes, "lab.tvl", &report).Ok);
        QVERIFY(report.Warnings.empty() && report.TrailerProblems.empty());
        QCOMPARE(loaded.NumPointsInBuf(), 60);
        QVERIFY(std::equal(r.ADC(), r.ADC() + 60, loaded.ADC()));
        QVERIFY(loaded.Markers() == r.Markers());
        QCOMPARE(loaded.StimulusLog().size(), r.StimulusLog().size());
        QVERIFY(loaded.BathChanges() == r.BathChanges());
        // Saved again with nothing recorded since: the same bytes.
        QCOMPARE(loaded.RecordingBytes(), bytes);
        QVERIFY(!loaded.UnsavedData());

        // The file a save writes holds exactly those bytes, and replays from them.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "tavrel-recorder-test.tvl";
        QVERIFY(r.SaveExperimentToFile(path).Ok);
        QCOMPARE(FileBytes(path), bytes);
        std::filesystem::remove(path);
        const TReplayResult replay = ReplayBytes(bytes, "lab.tvl");
        QCOMPARE(replay.Result, TReplayResult::Verdict::Exact);
        QCOMPARE(replay.Replayed, 60);
    }

    // The header keeps a text one byte a character, the low byte of each UTF-16 unit; the
    // trailer keeps the UTF-8. A reader of the header alone sees what it always saw.
    void headerMarkerTexts() {
        TRecorder r(1);
        r.AddChartMarker("5 \xc2\xb5M \xf0\x9f\x99\x82");
        std::string bytes = r.RecordingBytes();
        const files::ExperimentHeader h = files::ParseHeader(bytes.data());
        QCOMPARE(h.Markers.size(), size_t(1));
        // U+00B5 -> B5; U+1F642 -> D83D DE42 -> 3D 42.
        QCOMPARE(h.Markers[0].Text, std::string("5 \xb5M \x3d\x42"));
        // Without the trailer the header's text is read, as Latin-1.
        bytes.resize(files::kHeaderBytes);
        TRecorder loaded(2);
        QVERIFY(loaded.LoadExperimentFromBytes(bytes, "short.tvl").Ok);
        QCOMPARE(loaded.Markers().at(0).Text, std::string("5 \xc2\xb5M =B"));
    }

    // Bytes that are no recording change nothing, and the message names the user's file.
    void badBytesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("empty") << QByteArray() << "not an experiment file: Lab 3.tvl (0 bytes";
        QTest::newRow("picture") << QByteArray(9000, 'x')
                                 << "not a recording: Lab 3.tvl does not begin";
    }
    void badBytesChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        TRecorder r(3);
        r.StartRecording();
        r.RecordTick();
        const Outcome o = r.LoadExperimentFromBytes(bytes.toStdString(), "Lab 3.tvl");
        QVERIFY(!o.Ok);
        QVERIFY2(QString::fromStdString(o.Reason).startsWith(said), o.Reason.c_str());
        QCOMPARE(r.NumPointsInBuf(), 1);
    }

    // A recording cut short loads what it holds and says so.
    void cutShort() {
        TRecorder r(4);
        Record(r);
        std::string bytes = r.RecordingBytes();
        bytes.resize(files::kHeaderBytes + 2 * 40 + 1);
        TRecorder loaded(5);
        TLoadReport report;
        QVERIFY(loaded.LoadExperimentFromBytes(bytes, "cut.tvl", &report).Ok);
        QCOMPARE(report.SamplesRead, 40);
        QCOMPARE(loaded.NumPointsInBuf(), 60);
        QCOMPARE(loaded.ADC()[40], int16_t(0));
        QCOMPARE(report.Warnings.back(), std::string("the file is cut short: it holds 40 of the 60 "
                                                     "samples its header gives; the rest read as 0"));
    }
};

QTEST_GUILESS_MAIN(RecorderTest)
#include "RecorderTest.moc"
