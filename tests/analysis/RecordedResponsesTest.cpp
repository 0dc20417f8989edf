// Responses the model records: one action potential, none to 5 nA, a 100 Hz train, TTX, and
// detection without a log against the log. The recorder runs RunModel once a point (six
// integration steps, 0.12 ms), stores each potential as a sample of 200/2047 mV, and logs
// each pulse with the sample it began in, as the experiment's recorder does.
#include <QtTest>

#include <cmath>
#include <vector>

#include "Analysis.h"
#include "Preparation.h"

using namespace tavrel;
using analysis::TResponse;

namespace {

const double ChanScale = double(200.0f / 2047.0f);

class TRecorder {
public:
    explicit TRecorder(bool noise) {
        prep.Seed(7);
        if (!noise)
            prep.SetUpNoise = 0;
        prep.InitialiseExperiment();
    }

    void Tick() {
        const float before = prep.Cell.Stim.Start;
        const bool was = prep.StimulusInProgress();
        const float vm = prep.RunModel();
        samples.push_back(int16_t(std::nearbyint(double(vm) * 1000.0 / ChanScale)));
        // A pulse begins in the first tick with a step at or after its start time.
        // A train stopped before its next pulse drops that pulse.
        if (!was)
            pending.reset();
        if (pending && *pending < prep.Cell.t - prep.Cell.dt / 2) {
            events.push_back({int32_t(samples.size() - 1), amplitudeNA, durationMs});
            pending.reset();
        }
        // A train moves the start on when a pulse ends: the next pulse is due.
        if (was && prep.StimulusInProgress() && prep.Cell.Stim.Start != before)
            pending = prep.Cell.Stim.Start;
    }
    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i)
            Tick();
    }
    void Stimulate(float amps, float seconds = 0.0015f) {
        prep.SetStimulusAmplitude(amps);
        prep.SetStimulusDuration(seconds);
        prep.StimulateNerve();
        amplitudeNA = double(prep.StimulusAmplitude()) * 1e9;
        durationMs = double(prep.StimulusDuration()) * 1e3;
        pending = prep.Cell.Stim.Start;
    }
    void Mark(const std::string& text) { markers.push_back({text, int32_t(samples.size())}); }

    analysis::TTrace Trace() const {
        return {samples, ChanScale, 0.12, double(prep.Cell.c) * 1e12, {145, 5, {}}, 0.04};
    }
    std::vector<TResponse> Logged() const {
        return analysis::AnalyseResponses(Trace(), markers,
                                          std::span<const analysis::TStimulusEvent>(events));
    }
    std::vector<TResponse> Detected() const {
        return analysis::AnalyseResponses(Trace(), markers, std::nullopt);
    }

    model::TPreparation prep;
    std::vector<int16_t> samples;
    std::vector<analysis::TStimulusEvent> events;
    std::vector<TMarker> markers;

private:
    std::optional<float> pending;
    double amplitudeNA = 0, durationMs = 0;
};

// 20 pulses at 100 Hz (6 nA, 1.5 ms) after a rest, and a rest after them.
void RecordTrain(TRecorder& r) {
    r.Run(400);
    r.prep.SetRepeatedStimulus(true);
    r.Stimulate(6e-9f);
    while (r.events.size() < 20)
        r.Tick();
    r.Run(40); // the 20th pulse runs to its end
    r.prep.StopStimulus();
    r.Run(400);
}

std::vector<int32_t> FiredOnsets(const std::vector<TResponse>& rows, bool peaks = false) {
    std::vector<int32_t> out;
    for (const TResponse& r : rows)
        if (r.Fired.value_or(false))
            out.push_back(peaks ? r.PeakSample.value() : r.OnsetSample);
    return out;
}

} // namespace

class RecordedResponsesTest : public QObject {
    Q_OBJECT
private slots:
    void freshBathIsTheDefault();
    void actionPotentialAt6nA();
    void noResponseTo5nA();
    void trainOf20();
    void detectionFindsTheLoggedActionPotentials_data();
    void detectionFindsTheLoggedActionPotentials();
    void ttxBlocksAndIsInTheRow();
    void firedIsRegenerative_data();
    void firedIsRegenerative();
    void nearThresholdWithNoise();
    void actingBathFollowsTheModel();
};

// Every recording starts from a fresh preparation, so its bath is the analysis' default.
void RecordedResponsesTest::freshBathIsTheDefault() {
    model::TPreparation p;
    const analysis::TBath fresh{145, 5, {}};
    QCOMPARE(fresh.NaMM, double(p.Cell.Na.FinalCOut));
    QCOMPARE(fresh.KMM, double(p.Cell.K.FinalCOut));
}

void RecordedResponsesTest::actionPotentialAt6nA() {
    TRecorder r(false);
    r.Run(400);
    r.Stimulate(6e-9f);
    r.Run(400);
    const auto rows = r.Logged();
    QCOMPARE(rows.size(), size_t{1});
    const TResponse& ap = rows[0];
    QCOMPARE(ap.OnsetSample, 399); // the pulse's current flows from the 401st tick on
    QVERIFY(qAbs(ap.StimulusNA.value() - 6.0) < 1e-6);
    QVERIFY(qAbs(ap.DurationMs.value() - 1.5) < 1e-4);
    QVERIFY2(qAbs(ap.PeakMV.value() - 53.5) <= 0.2, qPrintable(QString::number(*ap.PeakMV)));
    // The peak falls in the 12th point after the onset: 1.44 ms.
    QVERIFY2(qAbs(ap.TimeToPeakMs.value() - 1.4) < 0.1,
             qPrintable(QString::number(*ap.TimeToPeakMs)));
    QVERIFY(qAbs(ap.BaselineMV.value() - -78.5) < 0.5);
    QVERIFY(ap.AmplitudeMV.value() > 125);
    QVERIFY(ap.HalfWidthMs.value() > 1.0 && ap.HalfWidthMs.value() < 3.0);
    QVERIFY(ap.MaxRiseVPerS.value() > 100);
    QVERIFY(ap.AhpMV.value() < ap.BaselineMV.value());
    QCOMPARE(ap.Fired.value(), true);
}

void RecordedResponsesTest::noResponseTo5nA() {
    TRecorder r(false);
    r.Run(400);
    r.Stimulate(5e-9f);
    r.Run(400);
    const auto rows = r.Logged();
    QCOMPARE(rows.size(), size_t{1});
    QCOMPARE(rows[0].Fired.value(), false);
    QVERIFY(rows[0].PeakMV.value() < -40);
    QVERIFY(r.Detected().empty());
}

void RecordedResponsesTest::trainOf20() {
    TRecorder r(false);
    RecordTrain(r);
    const auto rows = r.Logged();
    QCOMPARE(rows.size(), size_t{20});
    QCOMPARE(FiredOnsets(rows).size(), size_t{14});
    // Pulses every 10 ms: 83 or 84 points apart.
    for (size_t i = 1; i < rows.size(); ++i) {
        const int gap = rows[i].OnsetSample - rows[i - 1].OnsetSample;
        QVERIFY2(gap == 83 || gap == 84, qPrintable(QString::number(gap)));
    }
}

void RecordedResponsesTest::detectionFindsTheLoggedActionPotentials_data() {
    QTest::addColumn<bool>("noise");
    QTest::newRow("noise off") << false;
    QTest::newRow("noise on") << true;
}

// The trace alone gives the same action potentials as the log. Without noise they begin at
// the logged onsets; with noise a late-firing one may be seen to start later, but each is
// the same action potential, so the peaks agree.
void RecordedResponsesTest::detectionFindsTheLoggedActionPotentials() {
    QFETCH(bool, noise);
    TRecorder r(noise);
    r.Run(400);
    r.Stimulate(6e-9f);
    r.Run(400);
    r.Stimulate(5e-9f);
    r.Run(400);
    RecordTrain(r);
    const auto logged = r.Logged();
    const auto detected = r.Detected();
    for (const TResponse& d : detected)
        QVERIFY(d.Detected && d.Fired.value());
    QCOMPARE(FiredOnsets(detected, true), FiredOnsets(logged, true));
    if (!noise)
        QCOMPARE(FiredOnsets(detected), FiredOnsets(logged));
}

// After 1E-6 M TTX has reached the bath a 6 nA pulse fails, and the row names the dose.
void RecordedResponsesTest::ttxBlocksAndIsInTheRow() {
    TRecorder r(false);
    r.Run(400);
    r.Stimulate(6e-9f);
    r.Run(400);
    r.Mark(*r.prep.AddDrug(model::TetrodotoxinIndex, 1e-6f));
    r.Run(800); // a few exchange time constants
    r.Stimulate(6e-9f);
    r.Run(400);
    const auto rows = r.Logged();
    QCOMPARE(rows.size(), size_t{2});
    QCOMPARE(rows[0].Fired.value(), true);
    QVERIFY(rows[0].Bath.Drugs.empty());
    QCOMPARE(rows[1].Fired.value(), false);
    QCOMPARE(rows[1].Bath.Drugs.size(), size_t{1});
    QCOMPARE(rows[1].Bath.Drugs[0].Name, std::string("TTX"));
    QVERIFY(qAbs(rows[1].Bath.Drugs[0].Molar - 1e-6) < 1e-12);
    QCOMPARE(QString::fromStdString(analysis::ResponseCells(rows[1])[13]),
             QStringLiteral("TTX=1E-6 M"));
}

// A passive response, however high it goes, is no action potential; a regenerative one is,
// whatever level it starts from.
void RecordedResponsesTest::firedIsRegenerative_data() {
    QTest::addColumn<float>("na");   // mM
    QTest::addColumn<float>("k");    // mM
    QTest::addColumn<float>("ttx");  // M, 0 for none
    QTest::addColumn<float>("amps"); // nA
    QTest::addColumn<float>("ms");
    QTest::addColumn<bool>("fired");
    QTest::addColumn<bool>("detected"); // found in the trace alone, without the log
    QTest::newRow("20 mM K, TTX, 15 nA (peak -18 mV)") << 120.f << 20.f << 1e-5f << 15.f << 1.5f
                                                       << false << false;
    QTest::newRow("40 mM K, 10 nA (peak -17 mV)") << 120.f << 40.f << 0.f << 10.f << 1.5f << false << false;
    QTest::newRow("TTX, 20 nA (peak -12 mV)") << 145.f << 5.f << 1e-5f << 20.f << 1.5f << false << false;
    QTest::newRow("TTX, 60 nA, 0.5 ms (peak +82 mV)") << 145.f << 5.f << 1e-5f << 60.f << 0.5f
                                                      << false << false;
    QTest::newRow("control, 6 nA") << 145.f << 5.f << 0.f << 6.f << 1.5f << true << true;
    QTest::newRow("control, 5 nA") << 145.f << 5.f << 0.f << 5.f << 1.5f << false << false;
    QTest::newRow("anode break after -20 nA (10 mM K)") << 120.f << 10.f << 0.f << -20.f << 1.5f
                                                        << true << true;
    QTest::newRow("10 mM K, 6 nA") << 120.f << 10.f << 0.f << 6.f << 1.5f << true << true;
    // Driven past the sodium reversal potential by the pulse itself: the sodium conductance
    // slows the fall afterwards, but the net ionic current never turns inward. The membrane
    // did not carry itself anywhere, so there was no action potential. Without the log the
    // pulse is unknown, and a potential held up for a millisecond is all detection can go by.
    QTest::newRow("control, 60 nA, 0.5 ms") << 145.f << 5.f << 0.f << 60.f << 0.5f << false << true;
    QTest::newRow("control, 200 nA, 0.02 ms") << 145.f << 5.f << 0.f << 200.f << 0.02f << true << true;
    QTest::newRow("control, 5 nA, 20 ms") << 145.f << 5.f << 0.f << 5.f << 20.f << true << true;
}

void RecordedResponsesTest::firedIsRegenerative() {
    QFETCH(float, na);
    QFETCH(float, k);
    QFETCH(float, ttx);
    QFETCH(float, amps);
    QFETCH(float, ms);
    QFETCH(bool, fired);
    QFETCH(bool, detected);
    TRecorder r(false);
    r.Run(1);
    r.prep.NewSaltSolution(na, k);
    if (ttx > 0)
        r.prep.AddDrug(model::TetrodotoxinIndex, ttx);
    r.Run(500); // 60 ms: the bath has settled
    r.Stimulate(amps * 1e-9f, ms * 1e-3f);
    r.Run(300);
    const auto rows = r.Logged();
    QCOMPARE(rows.size(), size_t{1});
    QCOMPARE(rows[0].Fired, std::optional<bool>(fired));
    // Without the log, a passive response is not taken for an action potential either (the
    // bath change before it may fire the nerve on its own: only the pulse's time counts).
    int found = 0;
    for (const TResponse& d : r.Detected())
        found += d.OnsetSample >= rows[0].OnsetSample - 2 && d.OnsetSample <= rows[0].OnsetSample + 80;
    QCOMPARE(found, detected ? 1 : 0);
}

// Near threshold with noise, fired agrees with whether a full action potential followed.
void RecordedResponsesTest::nearThresholdWithNoise() {
    int firedCount = 0;
    for (int i = 0; i < 30; ++i) {
        TRecorder r(true);
        r.prep.Seed(1000 + i);
        r.prep.InitialiseExperiment();
        r.Run(300);
        r.Stimulate((5.0f + 0.01f * i) * 1e-9f);
        r.Run(200);
        const auto rows = r.Logged();
        QCOMPARE(rows.size(), size_t{1});
        const bool ap = rows[0].PeakMV.value() > 0;
        QVERIFY2(rows[0].Fired == std::optional<bool>(ap),
                 qPrintable(QString("%1: peak %2").arg(i).arg(*rows[0].PeakMV)));
        firedCount += ap;
    }
    QVERIFY(firedCount > 0 && firedCount < 30); // both kinds were seen
}

// The acting bath the analysis computes from the markers is the model's own at the onset.
void RecordedResponsesTest::actingBathFollowsTheModel() {
    TRecorder r(false);
    r.Run(100);
    r.Mark(r.prep.NewSaltSolution(120, 20));
    r.Mark(*r.prep.AddDrug(model::TetrodotoxinIndex, 1e-7f));
    r.Run(83); // 10 ms
    const model::TCell c = r.prep.Cell;
    const float ttx = r.prep.Drugs[model::TetrodotoxinIndex].BathConcentration;
    r.Stimulate(6e-9f);
    r.Run(100);
    const auto rows = r.Logged();
    QCOMPARE(rows.size(), size_t{1});
    const analysis::TBath& acting = rows[0].Acting;
    QVERIFY2(qAbs(acting.NaMM - c.Na.COut) < 1e-4, qPrintable(QString::number(acting.NaMM)));
    QVERIFY2(qAbs(acting.KMM - c.K.COut) < 1e-4, qPrintable(QString::number(acting.KMM)));
    QCOMPARE(acting.Drugs.size(), size_t{1});
    QVERIFY(qAbs(acting.Drugs[0].Molar / ttx - 1) < 1e-5);
    // 83 points: 1 - 0.96^83 = 97 % of the way; the targets are what was asked for.
    QCOMPARE(rows[0].Bath.KMM, 20.0);
    QVERIFY(!analysis::Settling(acting.NaMM, 120));
    QVERIFY(acting.KMM > 19.3 && acting.KMM < 19.7);
    // Ten points after the change, 1 - 0.96^10 = 34 %: settling.
    const analysis::TBath early = analysis::ActingBathAt(r.Trace(), r.markers, 109);
    QVERIFY(analysis::Settling(early.KMM, 20));
}

QTEST_GUILESS_MAIN(RecordedResponsesTest)
#include "RecordedResponsesTest.moc"
