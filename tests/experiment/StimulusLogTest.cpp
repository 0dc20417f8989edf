// The core's stimulus log against the current the model actually injected, and the responses it
// gives: logged while recording, found in the trace after a load.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "ExperimentCore.h"

using tavrel::TExperimentCore;
using tavrel::analysis::TResponse;
using tavrel::analysis::TStimulusEvent;

namespace {

// Records `points` ticks and returns the samples whose tick ended with stimulus current flowing
// after a tick that ended without: where a pulse of at least a tick's length began.
std::vector<int32_t> RecordWatchingCurrent(TExperimentCore& core, int points,
                                           bool& lastTickHadCurrent) {
    std::vector<int32_t> began;
    for (int i = 0; i < points; ++i) {
        const int32_t sample = core.NumPointsInBuf();
        if (!core.RecordTick())
            break;
        const bool current = core.Preparation().Cell.Stim.I != 0.0f;
        if (current && !lastTickHadCurrent)
            began.push_back(sample);
        lastTickHadCurrent = current;
    }
    return began;
}

std::vector<int32_t> LoggedStarts(const TExperimentCore& core) {
    std::vector<int32_t> starts;
    for (const TStimulusEvent& e : core.StimulusLog())
        starts.push_back(e.StartSample);
    return starts;
}

} // namespace

class StimulusLogTest : public QObject {
    Q_OBJECT
private slots:
    void logMatchesInjectedCurrent_data();
    void logMatchesInjectedCurrent();
    void onePulseShorterThanATick();
    void stopBeforeTheNextPulseLogsNoMore();
    void clearedByNewExperimentAndLoad();
    void loadedRecordingIsDetected();
};

void StimulusLogTest::logMatchesInjectedCurrent_data() {
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<float>("rate");      // Hz
    QTest::addColumn<float>("amplitude"); // A
    QTest::addColumn<float>("duration");  // s
    QTest::addColumn<int>("restBefore");  // ticks before the click
    QTest::addColumn<int>("pulses");      // expected

    QTest::newRow("single") << false << 100.0f << 6e-9f << 0.0015f << 400 << 1;
    QTest::newRow("before the first point") << false << 100.0f << 6e-9f << 0.0015f << 0 << 1;
    QTest::newRow("train 100 Hz") << true << 100.0f << 6e-9f << 0.0015f << 300 << 20;
    QTest::newRow("train 37 Hz, long pulses") << true << 37.0f << 3e-9f << 0.01f << 50 << 7;
    QTest::newRow("hyperpolarising") << false << 100.0f << -5e-9f << 0.002f << 100 << 1;
}

void StimulusLogTest::logMatchesInjectedCurrent() {
    QFETCH(bool, repeated);
    QFETCH(float, rate);
    QFETCH(float, amplitude);
    QFETCH(float, duration);
    QFETCH(int, restBefore);
    QFETCH(int, pulses);

    TExperimentCore core(3);
    core.SetNoiseEnabled(false);
    core.SetStimulusRepeated(repeated);
    core.SetStimulusRate(rate);
    core.StartRecording();
    bool current = false;
    std::vector<int32_t> began = RecordWatchingCurrent(core, restBefore, current);
    core.StimulateNerve(amplitude, duration);
    while (static_cast<int>(began.size()) < pulses) {
        const std::vector<int32_t> more = RecordWatchingCurrent(core, 1, current);
        began.insert(began.end(), more.begin(), more.end());
        QVERIFY(core.NumPointsInBuf() < 20000);
    }
    // Let the last pulse end, then stop before another would begin.
    while (current)
        RecordWatchingCurrent(core, 1, current);
    core.StopStimulus();
    RecordWatchingCurrent(core, 200, current);

    QCOMPARE(LoggedStarts(core), began);
    QCOMPARE(began.front(), restBefore); // the first tick after the click
    for (const TStimulusEvent& e : core.StimulusLog()) {
        QCOMPARE(e.AmplitudeNA, double(amplitude) * 1e9);
        QCOMPARE(e.DurationMs, double(duration) * 1e3);
    }
}

void StimulusLogTest::onePulseShorterThanATick() {
    // 20 us is one integration step of six: it begins and ends within a tick, and the current
    // is off again when the tick ends. It is logged all the same.
    TExperimentCore core(3);
    core.StartRecording();
    for (int i = 0; i < 10; ++i)
        core.RecordTick();
    core.StimulateNerve(6e-9f, 2e-5f);
    for (int i = 0; i < 10; ++i)
        core.RecordTick();
    QCOMPARE(LoggedStarts(core), std::vector<int32_t>{10});
    QVERIFY(!core.StimulusInProgress());
}

void StimulusLogTest::stopBeforeTheNextPulseLogsNoMore() {
    // Stop and Record again between ticks drop the pulse that was due.
    TExperimentCore core(3);
    core.StartRecording();
    core.RecordTick();
    core.StimulateNerve(6e-9f, 0.0015f);
    core.StopStimulus();
    for (int i = 0; i < 50; ++i)
        core.RecordTick();
    core.StimulateNerve(6e-9f, 0.0015f);
    core.StopRecording();
    core.StartRecording();
    for (int i = 0; i < 50; ++i)
        core.RecordTick();
    QVERIFY(core.StimulusLog().empty());
}

void StimulusLogTest::clearedByNewExperimentAndLoad() {
    QTemporaryDir dir;
    TExperimentCore core(3);
    core.StartRecording();
    core.RecordTick();
    core.StimulateNerve(6e-9f, 0.0015f);
    for (int i = 0; i < 100; ++i)
        core.RecordTick();
    QCOMPARE(core.StimulusLog().size(), size_t{1});
    QVERIFY(core.SaveExperimentToFile(dir.filePath("a.tvl")).Ok);

    core.InitialiseExperiment();
    QVERIFY(core.StimulusLog().empty());
    QCOMPARE(core.StimulusLogFrom(), 0);

    core.StartRecording();
    core.StimulateNerve(6e-9f, 0.0015f);
    core.RecordTick();
    QCOMPARE(core.StimulusLog().size(), size_t{1});
    // A load replaces the log with the file's own.
    QVERIFY(core.LoadExperimentFromFile(dir.filePath("a.tvl")).Ok);
    QCOMPARE(core.StimulusLog().size(), size_t{1});
    QCOMPARE(core.StimulusLog().front().StartSample, 1);
    QCOMPARE(core.StimulusLogFrom(), 0);
}

void StimulusLogTest::loadedRecordingIsDetected() {
    // Three pulses: two fire. A file that keeps no log (one of an older version, without the
    // trailer) gives the two action potentials found in the trace, at the logged onsets.
    // Recording on after the load adds logged rows.
    QTemporaryDir dir;
    TExperimentCore core(3);
    core.SetNoiseEnabled(false);
    core.StartRecording();
    auto record = [&core](int n) {
        for (int i = 0; i < n; ++i)
            core.RecordTick();
    };
    record(300);
    core.StimulateNerve(6e-9f, 0.0015f);
    record(300);
    core.StimulateNerve(4e-9f, 0.0015f);
    record(299);
    // Placed with the onset's sample: the bath of the third row has it.
    core.AddDrug(tavrel::model::DiaminopyridineIndex, 1e-5f);
    record(1);
    core.StimulateNerve(8e-9f, 0.0015f);
    record(300);
    const std::vector<TResponse> logged = core.Responses();
    QCOMPARE(logged.size(), size_t{3});
    QVERIFY(!logged[0].Detected);
    QCOMPARE(logged[0].Fired, std::optional<bool>(true));
    QCOMPARE(logged[1].Fired, std::optional<bool>(false));
    QCOMPARE(logged[2].Fired, std::optional<bool>(true));
    QVERIFY(core.SaveExperimentToFile(dir.filePath("r.tvl")).Ok);
    {
        QFile f(dir.filePath("r.tvl"));
        QVERIFY(f.resize(8192 + 2 * core.NumPointsInBuf()));
    }

    TExperimentCore loaded(4);
    QVERIFY(loaded.LoadExperimentFromFile(dir.filePath("r.tvl")).Ok);
    std::vector<TResponse> rows = loaded.Responses();
    QCOMPARE(rows.size(), size_t{2});
    for (int i = 0; i < 2; ++i) {
        const TResponse& found = rows[size_t(i)];
        const TResponse& truth = logged[size_t(i * 2)];
        QVERIFY(found.Detected);
        QCOMPARE(found.OnsetSample, truth.OnsetSample);
        QCOMPARE(found.PeakMV, truth.PeakMV);
        QVERIFY(!found.StimulusNA);
        QCOMPARE(found.Bath, truth.Bath);
    }
    QCOMPARE(rows[1].Bath.Drugs.size(), size_t{1});

    loaded.SetNoiseEnabled(false);
    loaded.StartRecording();
    loaded.StimulateNerve(6e-9f, 0.0015f);
    for (int i = 0; i < 300; ++i)
        loaded.RecordTick();
    rows = loaded.Responses();
    QCOMPARE(rows.size(), size_t{3});
    QVERIFY(!rows[2].Detected);
    QCOMPARE(rows[2].OnsetSample, 1200 - 1);
    QCOMPARE(rows[2].StimulusNA, std::optional<double>(double(6e-9f) * 1e9));
}

QTEST_GUILESS_MAIN(StimulusLogTest)
#include "StimulusLogTest.moc"
