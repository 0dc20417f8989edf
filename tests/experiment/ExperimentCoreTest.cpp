/*
 * Exercises the recorder's core from a fixed seed: how a voltage becomes a 16-bit sample, what a
 * fresh or reset experiment holds, stimulation and noise, the full buffer, how marker texts are
 * tidied and capped, and saving and loading files. Most tests start the recorder and then advance
 * it one sample at a time through Record, since RecordTick is what moves the model and fills the
 * buffer. The load and save cases check that a failed call leaves samples, markers, the unsaved
 * flag, the recorder and the model's step just as they were.
 */
#include <QtTest>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

#include "ExperimentCore.h"
#include "TestFiles.h"

using tavrel::TChartMarker;
using tavrel::TExperimentCore;

namespace {

// Samples above 0 mV: the overshoot of an action potential.
int16_t MaxSample(const TExperimentCore& core, int32_t from, int32_t to) {
    // Scans the half-open range [from, to), so to must exceed from: an empty range would hand back
    // the end pointer to be dereferenced.
    return *std::max_element(core.ADC() + from, core.ADC() + to);
}

// QVERIFY inside this helper returns only from the helper, so a failed tick is recorded but the
// calling test carries on.
void Record(TExperimentCore& core, int points) {
    for (int i = 0; i < points; ++i)
        QVERIFY(core.RecordTick());
}

} // namespace

class ExperimentCoreTest : public QObject {
    Q_OBJECT
private slots:
    void encodeSample_data();
    void encodeSample();
    void freshExperiment();
    void recordsAndStimulates();
    void sameSeedSameRecording();
    void noiseOffAndOn();
    void fullBufferStops();
    void markerTexts_data();
    void markerTexts();
    void markerIndicesAndLimit();
    void saveAndLoadRoundTrip();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void loadLimitsAndPadsSamples();
    void failedSaveKeepsUnsaved();
};

void ExperimentCoreTest::encodeSample_data() {
    QTest::addColumn<float>("vm");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("sample");
    // The tie rows show the sample is the voltage in millivolts divided by the scale, rounded half
    // to even: 500 mV / 200 = 2.5 goes to 2 and 750 mV / 500 = 1.5 goes to 2.
    QTest::newRow("-70 mV") << -0.07f << TExperimentCore::ChanScale << -716;
    QTest::newRow("50 mV") << 0.05f << TExperimentCore::ChanScale << 512;
    QTest::newRow("0") << 0.0f << TExperimentCore::ChanScale << 0;
    QTest::newRow("100 mV") << 0.1f << TExperimentCore::ChanScale << 1024;
    QTest::newRow("tie 2.5 to even") << 0.5f << 200.0 << 2;
    QTest::newRow("tie 1.5 to even") << 0.75f << 500.0 << 2;
    QTest::newRow("tie -2.5 to even") << -0.5f << 200.0 << -2;
    // Far outside the chart, the low 16 bits are kept: 33775 wraps to -31761.
    QTest::newRow("3.3 V wraps") << 3.3f << TExperimentCore::ChanScale << -31761;
}

void ExperimentCoreTest::encodeSample() {
    QFETCH(float, vm);
    QFETCH(double, scale);
    QFETCH(int, sample);
    // Cast to int so that the 16-bit result compares with the int column.
    QCOMPARE(int(TExperimentCore::EncodeSample(vm, scale)), sample);
}

void ExperimentCoreTest::freshExperiment() {
    TExperimentCore core(1);
    QCOMPARE(core.NumPointsInBuf(), 0);
    QVERIFY(core.MarkerList().isEmpty());
    QVERIFY(!core.UnsavedData());
    QVERIFY(!core.Recording());
    // A fresh preparation offers three drugs.
    QCOMPARE(core.Preparation().NumDrugs, 3);

    core.StartRecording();
    // Starting the recorder alone marks the data unsaved, before any sample is taken.
    QVERIFY(core.UnsavedData());
    Record(core, 50);
    core.AddChartMarker("x");
    QSignalSpy reset(&core, &TExperimentCore::ExperimentReset);
    // The reset must emit ExperimentReset exactly once and clear count, markers, flags, buffer
    // contents and the model's step.
    core.InitialiseExperiment();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(core.NumPointsInBuf(), 0);
    QVERIFY(core.MarkerList().isEmpty());
    QVERIFY(!core.UnsavedData());
    QVERIFY(!core.Recording());
    // Checks the old samples are really zeroed, not just that the count fell to 0.
    QVERIFY(std::all_of(core.ADC(), core.ADC() + 50, [](int16_t s) { return s == 0; }));
    QCOMPARE(core.Preparation().Cell.Step, 0);
}

void ExperimentCoreTest::recordsAndStimulates() {
    TExperimentCore core(3);
    // The stimulator needs the recorder running.
    core.StimulateNerve(6e-9f, 0.0015f);
    QVERIFY(!core.StimulusInProgress());

    core.StartRecording();
    Record(core, 100);
    // At rest near -78.45 mV: sample about -803.
    QVERIFY(qAbs(core.ADC()[99] - TExperimentCore::EncodeSample(-0.07845f)) < 10);
    // From sample 20 on nothing reaches 0 mV, so the cell does not fire unprovoked.
    QVERIFY(MaxSample(core, 20, 100) < 0);

    core.StimulateNerve(6e-9f, 0.0015f);
    QVERIFY(core.StimulusInProgress());
    Record(core, 100);
    QVERIFY(!core.StimulusInProgress()); // the single pulse ended
    // The action potential peaks near +53.5 mV.
    const double peak = TExperimentCore::SampleToMilliVolts(MaxSample(core, 100, 200));
    // QVERIFY2 prints the measured peak when the range check fails.
    QVERIFY2(peak > 45 && peak < 60, qPrintable(QString::number(peak)));

    // Stopping the recorder drops a train.
    core.SetStimulusRepeated(true);
    core.StimulateNerve(6e-9f, 0.0015f);
    core.StopRecording();
    QVERIFY(!core.StimulusInProgress());
}

void ExperimentCoreTest::sameSeedSameRecording() {
    auto run = [](uint64_t seed) {
        TExperimentCore core(seed);
        core.StartRecording();
        Record(core, 30);
        core.StimulateNerve(6e-9f, 0.0015f);
        Record(core, 100);
        core.AddDrug(0, 1e-6f);
        Record(core, 30);
        return std::vector<int16_t>(core.ADC(), core.ADC() + core.NumPointsInBuf());
    };
    // The same seed, stimulus and drug give identical samples.
    QCOMPARE(run(42), run(42));
    // A different seed must change the recording, so the seed really reaches the model.
    QVERIFY(run(42) != run(43));
}

void ExperimentCoreTest::noiseOffAndOn() {
    TExperimentCore core(8);
    core.SetNoiseEnabled(false);
    core.StartRecording();
    Record(core, 300);
    // Switching noise off sets the model's noise to exactly zero.
    QCOMPARE(core.Preparation().Cell.Noise, 0.0f);
    // Without noise the resting membrane comes to a standstill.
    QVERIFY(std::all_of(core.ADC() + 200, core.ADC() + 300,
                        [&](int16_t s) { return s == core.ADC()[299]; }));

    // Without noise, from the very first call on, the seed makes no difference at rest.
    auto quiet = [](uint64_t seed) {
        TExperimentCore c(seed);
        c.SetNoiseEnabled(false);
        c.StartRecording();
        Record(c, 50);
        return std::vector<int16_t>(c.ADC(), c.ADC() + 50);
    };
    QCOMPARE(quiet(1), quiet(2));

    core.SetNoiseEnabled(true);
    // Switching it back on restores this exact level.
    QCOMPARE(core.Preparation().Cell.Noise, 5e-10f);
    Record(core, 100);
    // With noise back, samples 300 to 399 no longer sit on one value.
    QVERIFY(!std::all_of(core.ADC() + 300, core.ADC() + 400,
                         [&](int16_t s) { return s == core.ADC()[399]; }));
}

void ExperimentCoreTest::fullBufferStops() {
    TExperimentCore core(1);
    QSignalSpy full(&core, &TExperimentCore::BufferFull);
    // AppendPoint encodes a voltage straight into the buffer without the recorder running; all but
    // the last slot are filled here.
    for (int32_t i = 0; i < TExperimentCore::ADCBufferSize - 1; ++i)
        core.AppendPoint(-0.07f);
    QCOMPARE(full.count(), 0);
    // The sample taking the last slot still succeeds and is the one that raises BufferFull.
    QVERIFY(core.AppendPoint(0.05f));
    QCOMPARE(full.count(), 1); // the sample that filled the buffer says so
    QVERIFY(core.IsBufferFull());
    QCOMPARE(core.ADC()[TExperimentCore::ADCBufferSize - 1], int16_t(512));

    const int32_t stepBefore = core.Preparation().Cell.Step;
    QVERIFY(!core.RecordTick());
    QVERIFY(!core.AppendPoint(0.0f));
    // Once full, both RecordTick and AppendPoint refuse and each raises BufferFull again, taking
    // the count from 1 to 3.
    QCOMPARE(full.count(), 3);
    QCOMPARE(core.NumPointsInBuf(), TExperimentCore::ADCBufferSize);
    QCOMPARE(core.Preparation().Cell.Step, stepBefore); // no time passes unrecorded
}

// The rows pin the tidying to two case-sensitive single-pass replacements, "-00" by "-" and then
// "00E" by "0E": "-0000" loses only its first pair to become "-00", "100E3" becomes "10E3", and
// "00e" is left alone.
void ExperimentCoreTest::markerTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("drug") << "TTX= 1E-006 M"
                          << "TTX= 1E-6 M";
    QTest::newRow("salt unchanged") << "[Na]=120, [K]=  5 mM"
                                    << "[Na]=120, [K]=  5 mM";
    QTest::newRow("minus four zeros") << "-0000"
                                      << "-00";
    QTest::newRow("00E after -00") << "1.5E-0010"
                                   << "1.5E-10";
    QTest::newRow("00E") << "100E3"
                         << "10E3";
    QTest::newRow("case-sensitive") << "1e-006 00e"
                                    << "1e-6 00e";
    QTest::newRow("wash") << "TTX=0, LID=0 M"
                          << "TTX=0, LID=0 M";
}

void ExperimentCoreTest::markerTexts() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    TExperimentCore core(1);
    core.AddChartMarker(text);
    QCOMPARE(core.MarkerList().constLast().Text, stored);
}

void ExperimentCoreTest::markerIndicesAndLimit() {
    TExperimentCore core(1);
    QSignalSpy added(&core, &TExperimentCore::MarkerAdded);
    core.StartRecording();
    // Cleared so the check below shows whether adding markers sets it again.
    core.SetUnsavedData(false);
    Record(core, 10);
    core.AddDrug(0, 1e-6f); // "TTX= 1E-006 M" tidied
    // A second dose adds to the first: the marker shows the bath's total, 2E-6.
    core.AddDrug(0, 1e-6f);
    core.RemoveAllDrugs();
    core.RemoveAllDrugs(); // nothing in the bath: no marker
    core.StandardSaltSolution();
    const QList<TChartMarker> expected = {
        {"TTX= 1E-6 M", 10}, {"TTX= 2E-6 M", 10}, {"TTX=0 M", 10}, {"[Na]=120, [K]=  5 mM", 10}};
    QCOMPARE(core.MarkerList(), expected);
    QCOMPARE(added.count(), 4);
    // The signal's argument is the marker itself, text and index.
    QCOMPARE(added.at(1).at(0).value<TChartMarker>(), expected.at(1));
    QVERIFY(!core.UnsavedData()); // markers do not make data unsaved

    // Fill the list up to 500 markers.
    for (int i = core.MarkerList().size(); i < 500; ++i)
        core.AddChartMarker("m");
    QCOMPARE(core.MarkerList().size(), 500);
    // A 501st marker is dropped: the list stays at 500 and no signal is emitted.
    core.AddChartMarker("one too many");
    QCOMPARE(core.MarkerList().size(), 500);
    QCOMPARE(added.count(), 500);
}

void ExperimentCoreTest::saveAndLoadRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("rt.tvl");
    TExperimentCore core(5);
    core.StartRecording();
    Record(core, 300);
    core.NewSaltSolution(145.0f, 20.0f);
    core.AddChartMarker(QString::fromUtf8("5 \u00B5M \u00E9")); // Latin-1 survives
    Record(core, 20);
    QVERIFY(core.UnsavedData());
    const tavrel::Outcome saved = core.SaveExperimentToFile(path);
    QVERIFY2(saved.Ok, saved.Reason.c_str());
    QVERIFY(!core.UnsavedData());
    // An 8192-byte header, then two bytes for each of the 320 samples, before the trailer.
    QCOMPARE(testing::SizeBeforeTrailer(path), 8192 + 2 * 320);

    // Loads into a core already recording with 5 points, which the file's contents replace.
    TExperimentCore other(6);
    other.StartRecording();
    Record(other, 5);
    const tavrel::Outcome loaded = other.LoadExperimentFromFile(path);
    QVERIFY2(loaded.Ok, loaded.Reason.c_str());
    QCOMPARE(other.NumPointsInBuf(), 320);
    QVERIFY(std::equal(core.ADC(), core.ADC() + 320, other.ADC()));
    QCOMPARE(other.MarkerList(), core.MarkerList());
    // The salt change is the first marker, with its text tidied.
    QCOMPARE(other.MarkerList().at(0).Text, QString("[Na]=145, [K]= 20 mM"));
    QVERIFY(!other.UnsavedData());
    QVERIFY(!other.Recording());
    QCOMPARE(other.Preparation().Cell.Step, 0); // a fresh preparation goes on
}

void ExperimentCoreTest::failedLoadChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    QTest::addColumn<QString>("error");
    // The reason is checked by its opening words only.
    QTest::newRow("missing") << QByteArray() << "cannot open";
    QTest::newRow("empty") << QByteArray("") << "not an experiment file";
    // One byte short of the 8192-byte header.
    QTest::newRow("short header") << QByteArray(8191, '\0') << "not an experiment file";
    // Long enough, but its header is not a recording's, so size alone does not pass.
    QTest::newRow("a PDF renamed") << QByteArray("%PDF-1.4\n").append(QByteArray(20000, 'x'))
                                   << "not a recording";
}

void ExperimentCoreTest::failedLoadChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.tvl");
    // A null array means no file is written at all; QByteArray("") is not null, so the empty row
    // writes an empty file.
    if (!bytes.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TExperimentCore core(2);
    core.StartRecording();
    Record(core, 40);
    core.AddChartMarker("kept");
    // Snapshot of the state the failed load must leave untouched.
    const std::vector<int16_t> before(core.ADC(), core.ADC() + 40);
    const int32_t step = core.Preparation().Cell.Step;

    const tavrel::Outcome r = core.LoadExperimentFromFile(path);
    QVERIFY(!r.Ok);
    QVERIFY2(QString::fromStdString(r.Reason).startsWith(error), r.Reason.c_str());
    QCOMPARE(core.NumPointsInBuf(), 40);
    QCOMPARE(core.MarkerList().size(), 1);
    QVERIFY(std::equal(before.begin(), before.end(), core.ADC()));
    QVERIFY(core.UnsavedData());
    QVERIFY(core.Recording());
    QCOMPARE(core.Preparation().Cell.Step, step);
}

void ExperimentCoreTest::loadLimitsAndPadsSamples() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.tvl");
    // The header claims 5,000,000 points, is padded to 8192 bytes, and is followed by just two
    // little-endian samples.
    QByteArray file("NPOINTS=5000000\r\nNMARKERS=0\r\n");
    file.append(QByteArray(8192 - file.size(), '\0'));
    file.append(QByteArray::fromHex("0100ffff")); // two samples: 1, -1
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    TExperimentCore core(2);
    core.StartRecording();
    Record(core, 10);
    QStringList warnings;
    int32_t read = -1;
    QVERIFY(core.LoadExperimentFromFile(path, &warnings, &read).Ok);
    // The count limited to the buffer, and the file cut short of even that.
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.at(1).contains("cut short") && warnings.at(1).contains(" 2 of the 1000000 "),
             qPrintable(warnings.at(1)));
    // read reports the samples actually taken from the file.
    QCOMPARE(read, 2);
    // The count becomes the buffer size the claim was limited to, not the two read.
    QCOMPARE(core.NumPointsInBuf(), TExperimentCore::ADCBufferSize);
    QCOMPARE(core.ADC()[0], int16_t(1));
    QCOMPARE(core.ADC()[1], int16_t(-1));
    // Slots past the file's samples are zero-filled; the first ten of them are checked.
    QVERIFY(std::all_of(core.ADC() + 2, core.ADC() + 12, [](int16_t s) { return s == 0; }));
    // Loaded this way, the buffer is full, so recording cannot go on.
    QVERIFY(core.IsBufferFull());
}

void ExperimentCoreTest::failedSaveKeepsUnsaved() {
    QTemporaryDir dir;
    TExperimentCore core(2);
    core.StartRecording();
    Record(core, 10);
    // The folder "none" does not exist, so the file cannot be opened for writing.
    const tavrel::Outcome r = core.SaveExperimentToFile(dir.filePath("none/x.tvl"));
    QVERIFY(!r.Ok);
    // The reason names the file that could not be written.
    QVERIFY2(r.Reason.find("x.tvl") != std::string::npos, r.Reason.c_str());
    QVERIFY(core.UnsavedData());

    QCOMPARE(int(r.Kind), int(tavrel::OutcomeKind::NotFound));
    // Kind and Writing together mark this as a missing path met while writing.
    QVERIFY(r.Writing);

    // A header that cannot hold every marker keeps the whole pairs that fit, for readers of the
    // header alone; the trailer keeps every one, so a load gives them all back.
    for (int i = 0; i < 400; ++i)
        core.AddChartMarker("a fairly long note for marker " + QString::number(i));
    QVERIFY(core.SaveExperimentToFile(dir.filePath("full.tvl")).Ok);
    tavrel::files::ExperimentFileReader header;
    QVERIFY(header.Open(tavrel::NativePath(dir.filePath("full.tvl"))));
    const size_t inHeader = header.Header().Markers.size();
    // Long texts overflow the header, so only some of the 400 markers fit there.
    QVERIFY(inHeader > 100 && inHeader < 400);
    TExperimentCore other(3);
    QVERIFY(other.LoadExperimentFromFile(dir.filePath("full.tvl")).Ok);
    QCOMPARE(other.MarkerList(), core.MarkerList());
}

QTEST_GUILESS_MAIN(ExperimentCoreTest)
#include "ExperimentCoreTest.moc"
