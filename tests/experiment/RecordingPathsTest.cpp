// One session, recorded three ways: through a script, through the window's core and through the
// plain recorder; and a protocol's trial against the recorder. Each must give the same samples,
// the same stimulus log and the same responses: the tap and the recorder exist once.
#include <QTemporaryDir>
#include <QtTest>

#include "ExperimentCore.h"
#include "ProtocolKit.h"
#include "ScriptRun.h"
#include "Tap.h"

using namespace tavrel;

namespace {

bool SameEvents(const std::vector<analysis::TStimulusEvent>& a,
                const std::vector<analysis::TStimulusEvent>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.StartSample == y.StartSample && x.AmplitudeNA == y.AmplitudeNA &&
               x.DurationMs == y.DurationMs && x.Cut == y.Cut;
    });
}

std::vector<int16_t> Samples(const TRecorder& r) {
    return {r.ADC(), r.ADC() + r.NumPointsInBuf()};
}

// The session the script below records, done by hand.
void RecordByHand(TRecorder& r) {
    r.SeedRandom(7);
    r.InitialiseExperiment();
    r.StartRecording();
    auto ticks = [&r](int n) {
        for (int i = 0; i < n; ++i)
            QVERIFY(r.RecordTick());
    };
    const float amplitude = model::DefaultStimulusCurrent, duration = model::DefaultStimulusDuration;
    ticks(100);
    r.StimulateNerve(amplitude, duration);
    ticks(150);
    r.SetStimulusRepeated(true);
    r.StimulateNerve(amplitude, duration);
    ticks(400);
    r.StopStimulus();
    r.SetStimulusRepeated(false);
    r.AddDrug(r.DrugIndex("TTX"), 1e-7f);
    ticks(50);
    r.NewSaltSolution(100.0f, 20.0f);
    ticks(50);
    r.StimulateNerve(amplitude, duration);
    ticks(150);
}

const char* const Script = "seed 7\n"
                           "record 100 points\n"
                           "stimulate\n"
                           "record 150 points\n"
                           "repeated\n"
                           "stimulate\n"
                           "record 400 points\n"
                           "stop-stimulus\n"
                           "single\n"
                           "drug TTX 1e-7\n"
                           "record 50 points\n"
                           "salt 100 20\n"
                           "record 50 points\n"
                           "stimulate\n"
                           "record 150 points\n";

} // namespace

class RecordingPathsTest : public QObject {
    Q_OBJECT
private slots:
    void scriptCoreAndRecorderRecordAlike() {
        QTemporaryDir dir;
        TExperimentCore scripted(1);
        const testing::ScriptRun run = testing::RunScript(scripted, Script, dir.path());
        QCOMPARE(run.Status, 0);

        TExperimentCore core(2);
        RecordByHand(core);
        TRecorder plain(3);
        RecordByHand(plain);

        QCOMPARE(scripted.NumPointsInBuf(), 900);
        QVERIFY(scripted.StimulusLog().size() > 3); // the train's pulses too
        for (const TRecorder* r : std::initializer_list<const TRecorder*>{&core, &plain}) {
            QVERIFY(Samples(*r) == Samples(scripted));
            QVERIFY(SameEvents(r->StimulusLog(), scripted.StimulusLog()));
            QVERIFY(r->Markers() == scripted.Markers());
            QVERIFY(r->BathChanges() == scripted.BathChanges());
            QCOMPARE(r->ResponsesCsvText(0, 1e9), scripted.ResponsesCsvText(0, 1e9));
            // Saved alike, byte for byte, apart from the journal's record of how it was driven.
            QCOMPARE(r->CsvText(0, 1e9), scripted.CsvText(0, 1e9));
        }
    }

    // A protocol's trial records as the recorder does: a pulse, and a second that cuts it short.
    void trialRecordsAsTheRecorder() {
        TRecorder r(5);
        r.SetNoiseEnabled(false);
        r.Preparation() = protocols::SettledCopy(r.Preparation());
        const model::TPreparation settled = r.Preparation();
        // The second pulse starts 1.2 ms (ten samples) after the first, within its 3 ms.
        const protocols::TTrialSpec trial{{{0.0, 30.0, 3.0}, {1.2, 40.0, 0.5}}, 20.0};
        const protocols::TTrial t = protocols::RunTrial(settled, trial);
        QCOMPARE(t.Events.size(), size_t(2));
        QVERIFY(t.Events[0].Cut);

        r.StartRecording();
        const int32_t first = t.Events[0].StartSample;
        QCOMPARE(t.Events[1].StartSample, first + 10);
        auto pulse = [&r](const protocols::TPulse& p) {
            r.StimulateNerve(static_cast<float>(p.AmplitudeNA / model::NanoampsPerAmp),
                             static_cast<float>(p.DurationMs * 1e-3));
        };
        while (r.NumPointsInBuf() < static_cast<int32_t>(t.Samples.size())) {
            if (r.NumPointsInBuf() == first)
                pulse(trial.Pulses[0]);
            if (r.NumPointsInBuf() == first + 10)
                pulse(trial.Pulses[1]);
            r.RecordTick();
        }
        QVERIFY(Samples(r) == t.Samples);
        QVERIFY(SameEvents(r.StimulusLog(), t.Events));
        QCOMPARE(analysis::ResponsesCsv(r.Responses()), analysis::ResponsesCsv(t.Rows));
    }
};

QTEST_GUILESS_MAIN(RecordingPathsTest)
#include "RecordingPathsTest.moc"
