// The stimulus rule: which integration steps carry current, trains, mode and rate changes,
// and Stop. Each RunModel call here makes one integration step, so Stim.I is seen per step.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Preparation.h"

using tavrel::model::TPreparation;

namespace {

struct StepRecord {
    float t;         // time at the start of the step
    float current;   // Stim.I of the step
    bool inProgress; // after the step
};

// A preparation past its first call, stepping one integration step per call, noise off; with
// `presetT` (s) its clock is moved on as if it had run that long.
void Prepare(TPreparation& p, double presetT = -1) {
    p.Seed(5);
    p.InitialiseExperiment();
    p.RunModel();
    p.Cell.NumStepsPerDisplayPoint = 1;
    p.Cell.Noise = 0;
    if (presetT >= 0) {
        p.Cell.Step = static_cast<int32_t>(std::llround(presetT * 50000));
        p.Cell.t = static_cast<float>(presetT);
    }
}

StepRecord Step(TPreparation& p) {
    const float t = p.Cell.t;
    p.RunModel();
    return {t, p.Cell.Stim.I, p.StimulusInProgress()};
}

// Steps until the stimulator is no longer in progress (at most `limit` steps).
std::vector<StepRecord> RunUntilReady(TPreparation& p, int limit = 100000) {
    std::vector<StepRecord> steps;
    while (p.StimulusInProgress() && int(steps.size()) < limit)
        steps.push_back(Step(p));
    return steps;
}

int CountWithCurrent(const std::vector<StepRecord>& steps) {
    int n = 0;
    for (const auto& s : steps)
        n += s.current != 0;
    return n;
}

// Indices of the steps where a pulse begins.
std::vector<int> Onsets(const std::vector<StepRecord>& steps) {
    std::vector<int> onsets;
    for (size_t i = 0; i < steps.size(); i++)
        if (steps[i].current != 0 && (i == 0 || steps[i - 1].current == 0))
            onsets.push_back(int(i));
    return onsets;
}

} // namespace

class StimulatorTest : public QObject {
    Q_OBJECT
private slots:
    void singlePulseCoversItsSteps();
    void pulseLengthIsExact_data();
    void pulseLengthIsExact();
    void trainSpacing_data();
    void trainSpacing();
    void rateChangeCountsAfresh();
    void cutPulsesAreCounted();
    void shortPulsesDeliverTheirCharge();
    void settingsTakenAtTheRightMoment();
    void modeSwitchedDuringStimulation();
    void stopMidPulse();
    void longPulsesMerge();
    void stimulusBeforeFirstPoint_data();
    void stimulusBeforeFirstPoint();
    void limitsAsTyped_data();
    void limitsAsTyped();
};

void StimulatorTest::singlePulseCoversItsSteps() {
    TPreparation p;
    Prepare(p);
    for (int i = 0; i < 10; i++)
        Step(p);
    QVERIFY(!p.StimulusInProgress());
    p.StimulateNerve();
    QVERIFY(p.StimulusInProgress());
    const float start = p.Cell.Stim.Start, duration = p.Cell.Stim.Duration;
    QCOMPARE(start, p.Cell.t);
    QCOMPARE(duration, 0.0015f);
    QCOMPARE(p.Cell.Stim.Amplitude, 6e-9f);

    const auto steps = RunUntilReady(p);
    QCOMPARE(int(steps.size()), 76); // 75 with current, the last one ends the pulse
    for (const auto& s : steps) {
        const bool inside = start <= s.t && double(s.t) < double(start) + duration;
        QCOMPARE(s.current, inside ? 6e-9f : 0.0f);
        QCOMPARE(s.inProgress, inside);
    }
    // Ready: no current afterwards.
    for (int i = 0; i < 20; i++)
        QCOMPARE(Step(p).current, 0.0f);
}

// round(D / 20 us) steps at any point of a long recording: the clock is a step count.
void StimulatorTest::pulseLengthIsExact_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<float>("duration");
    QTest::addColumn<int>("steps");
    for (double t : {1.0, 20.0, 70.0, 119.0}) {
        const QByteArray at = QByteArray::number(t) + " s, ";
        QTest::newRow(at + "1.5 ms") << t << 0.0015f << 75;
        QTest::newRow(at + "0.02 ms") << t << 2e-5f << 1;
        QTest::newRow(at + "0.04 ms") << t << 4e-5f << 2;
        QTest::newRow(at + "0.1 ms") << t << 1e-4f << 5;
    }
}

void StimulatorTest::pulseLengthIsExact() {
    QFETCH(double, t);
    QFETCH(float, duration);
    QFETCH(int, steps);
    TPreparation p;
    Prepare(p, t);
    p.SetStimulusDuration(duration);
    p.StimulateNerve();
    const auto run = RunUntilReady(p);
    QCOMPARE(CountWithCurrent(run), steps);
    QCOMPARE(int(run.size()), steps + 1); // the step after the pulse ends it
    QCOMPARE(p.PulseStepsDelivered(), int64_t(steps));
    QVERIFY(!p.PulseCut());
}

// A train starts its pulses on the steps nearest k / f, early or late in a recording.
void StimulatorTest::trainSpacing_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("pulses");
    QTest::newRow("100 Hz at 0 s") << 0.0 << 100.0f << 10;
    QTest::newRow("100 Hz at 70 s") << 70.0 << 100.0f << 50;
    QTest::newRow("20 Hz at 110 s") << 110.0 << 20.0f << 8;
    QTest::newRow("30 Hz (no whole step count)") << 5.0 << 30.0f << 12;
    QTest::newRow("1 Hz") << 0.0 << 1.0f << 3;
}

void StimulatorTest::trainSpacing() {
    QFETCH(double, t);
    QFETCH(float, rate);
    QFETCH(int, pulses);
    TPreparation p;
    Prepare(p, t);
    p.SetRepeatedStimulus(true);
    p.SetStimulusRate(rate);
    p.StimulateNerve();
    const double period = 50000.0 / double(rate);
    const int steps = int(std::ceil(pulses * period)) - 1;
    std::vector<StepRecord> run;
    for (int i = 0; i < steps; i++)
        run.push_back(Step(p));
    QVERIFY(p.StimulusInProgress());
    const auto onsets = Onsets(run);
    QCOMPARE(int(onsets.size()), pulses);
    QCOMPARE(CountWithCurrent(run), pulses * 75);
    for (int k = 0; k < pulses; k++)
        QCOMPARE(onsets[size_t(k)], int(std::llround(k * period)));
    QCOMPARE(p.PulsesBegun(), int64_t(pulses));
}

// A new rate applies from the next pulse on, counted from the pulse that was running.
void StimulatorTest::rateChangeCountsAfresh() {
    TPreparation p;
    Prepare(p, 3.0);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    std::vector<StepRecord> run;
    for (int i = 0; i < 1050; i++) // pulses at 0, 500, 1000; into the third
        run.push_back(Step(p));
    p.SetStimulusRate(30);
    for (int i = 0; i < 5000; i++)
        run.push_back(Step(p));
    const auto onsets = Onsets(run);
    QVERIFY(onsets.size() >= 4);
    QCOMPARE(onsets[2], 1000);
    for (size_t k = 3; k < onsets.size(); k++)
        QCOMPARE(onsets[k], 1000 + int(std::llround((k - 2) * 50000.0 / 30)));
}

// Stop and a new pulse cut the pulse flowing; what it delivered is kept.
void StimulatorTest::cutPulsesAreCounted() {
    TPreparation p;
    Prepare(p);
    p.StimulateNerve();
    for (int i = 0; i < 7; i++)
        Step(p);
    QCOMPARE(p.PulsesBegun(), int64_t(1));
    p.StimulateNerve(); // a new pulse over the old one
    QVERIFY(p.PulseCut());
    QCOMPARE(p.PulseStepsDelivered(), int64_t(7));
    Step(p);
    QCOMPARE(p.PulsesBegun(), int64_t(2));
    QVERIFY(!p.PulseCut());
    for (int i = 0; i < 9; i++)
        Step(p);
    p.StopStimulus();
    QVERIFY(p.PulseCut());
    QCOMPARE(p.PulseStepsDelivered(), int64_t(10));
    // Stopping between the pulses of a train cuts nothing.
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (int i = 0; i < 200; i++)
        Step(p);
    p.StopStimulus();
    QVERIFY(!p.PulseCut());
    QCOMPARE(p.PulseStepsDelivered(), int64_t(75));
}

// A 0.02 ms pulse moves the membrane about half as far as a 0.04 ms one, wherever it starts:
// neither runs a step long.
void StimulatorTest::shortPulsesDeliverTheirCharge() {
    TPreparation q;
    q.Seed(1);
    q.SetUpNoise = 0;
    q.InitialiseExperiment();
    for (int start = 0; start < 100; start++) {
        for (int i = 0; i < 37; i++)
            q.RunModel();
        float moved[2];
        for (int k = 0; k < 2; k++) {
            TPreparation p = q;
            const float before = p.Cell.Vm;
            p.SetStimulusAmplitude(-10e-9f);
            p.SetStimulusDuration(k == 0 ? 2e-5f : 4e-5f);
            p.StimulateNerve();
            moved[k] = p.RunModel() - before;
        }
        const double ratio = double(moved[0]) / moved[1];
        QVERIFY2(ratio > 0.40 && ratio < 0.55, qPrintable(QString::number(ratio)));
    }
}

// Amplitude and duration are read when stimulation starts, not during a train.
void StimulatorTest::settingsTakenAtTheRightMoment() {
    TPreparation p;
    Prepare(p);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    p.SetStimulusAmplitude(2e-8f);
    p.SetStimulusDuration(0.005f);
    std::vector<StepRecord> steps;
    for (int i = 0; i < 1200; i++)
        steps.push_back(Step(p));
    QCOMPARE(CountWithCurrent(steps), 3 * 75);
    for (const auto& s : steps)
        QVERIFY(s.current == 0 || s.current == 6e-9f);
    p.StopStimulus();
    p.StimulateNerve();
    QCOMPARE(p.Cell.Stim.Amplitude, 2e-8f);
    QCOMPARE(p.Cell.Stim.Duration, 0.005f);
}

void StimulatorTest::modeSwitchedDuringStimulation() {
    // Single checked during a train: the present pulse is the last one.
    TPreparation p;
    Prepare(p);
    p.SetRepeatedStimulus(true);
    p.StimulateNerve();
    for (int i = 0; i < 520; i++) // into the second pulse
        Step(p);
    QVERIFY(p.Cell.Stim.I != 0);
    p.SetRepeatedStimulus(false);
    const auto rest = RunUntilReady(p);
    QVERIFY(rest.size() < 75);
    QCOMPARE(rest.back().current, 0.0f);
    QVERIFY(!p.StimulusInProgress());

    // Repeated checked during a single pulse: it becomes a train.
    TPreparation q;
    Prepare(q);
    q.StimulateNerve();
    Step(q);
    q.SetRepeatedStimulus(true);
    std::vector<StepRecord> steps;
    for (int i = 0; i < 1100; i++)
        steps.push_back(Step(q));
    QVERIFY(q.StimulusInProgress());
    QCOMPARE(int(Onsets(steps).size()), 3); // the rest of the first pulse, then two more
}

void StimulatorTest::stopMidPulse() {
    for (bool repeated : {false, true}) {
        TPreparation p;
        Prepare(p);
        p.SetRepeatedStimulus(repeated);
        p.StimulateNerve();
        for (int i = 0; i < 30; i++)
            QCOMPARE(Step(p).current, 6e-9f);
        p.StopStimulus();
        QVERIFY(!p.StimulusInProgress());
        for (int i = 0; i < 1000; i++)
            QCOMPARE(Step(p).current, 0.0f);
    }
}

// A duration at or above the period gives continuous current, off for one step per pulse.
void StimulatorTest::longPulsesMerge() {
    TPreparation p;
    Prepare(p);
    p.SetRepeatedStimulus(true);
    p.SetStimulusRate(20);
    p.SetStimulusDuration(0.1f);
    p.SetStimulusAmplitude(1e-9f);
    p.StimulateNerve();
    std::vector<StepRecord> steps;
    for (int i = 0; i < 12000; i++)
        steps.push_back(Step(p));
    const int gaps = int(steps.size()) - CountWithCurrent(steps);
    QVERIFY2(gaps >= 2 && gaps <= 3, qPrintable(QString::number(gaps)));
    for (size_t i = 1; i < steps.size(); i++)
        QVERIFY(steps[i].current != 0 || steps[i - 1].current != 0); // never two off in a row
}

// "Stimulate Nerve" before the first chart point of a fresh preparation: the first call's
// set-up must not swallow the pulse, whether the clock was left at 0 or far on by an earlier
// experiment.
void StimulatorTest::stimulusBeforeFirstPoint_data() {
    QTest::addColumn<float>("earlierT");
    QTest::addColumn<bool>("repeated");
    QTest::newRow("fresh, single") << 0.0f << false;
    QTest::newRow("fresh, train") << 0.0f << true;
    QTest::newRow("after 50 s, single") << 50.0f << false;
    QTest::newRow("after 50 s, train") << 50.0f << true;
}

void StimulatorTest::stimulusBeforeFirstPoint() {
    QFETCH(float, earlierT);
    QFETCH(bool, repeated);
    TPreparation p;
    p.Seed(5);
    p.Cell.t = earlierT;
    p.InitialiseExperiment();
    p.SetUpNoise = 0;
    p.SetRepeatedStimulus(repeated);
    p.StimulateNerve();
    std::vector<StepRecord> steps;
    float peak = -1;
    for (int i = 0; i < 200; i++) {
        const float t = p.Cell.t;
        peak = std::max(peak, p.RunModel());
        steps.push_back({t, p.Cell.Stim.I, p.StimulusInProgress()});
    }
    QCOMPARE(steps.front().current, 6e-9f);
    QCOMPARE(p.Cell.Stim.Duration, 0.0015f);
    // One pulse of 75 steps from the very first step: the last steps of the first twelve
    // calls (six steps each) carry current, the thirteenth call's does not.
    int withCurrent = 0;
    for (int i = 0; i < 13; i++)
        withCurrent += steps[i].current != 0;
    QCOMPARE(withCurrent, 12);
    QCOMPARE(p.StimulusInProgress(), repeated);
    QVERIFY2(peak > 0.04f, qPrintable(QString::number(peak))); // it fired
}

void StimulatorTest::limitsAsTyped_data() {
    using namespace tavrel::model;
    QTest::addColumn<bool>("current");
    QTest::addColumn<double>("shown"); // nA or ms, as protocols and pages use it
    QTest::addColumn<float>("typed");  // the float nearest the decimal, A or s
    QTest::addColumn<float>("model");
    QTest::newRow("most current") << true << MaxStimulusCurrentNA << 2e-7f << MaxStimulusCurrent;
    QTest::newRow("most negative") << true << -MaxStimulusCurrentNA << -2e-7f << MinStimulusCurrent;
    QTest::newRow("default current")
        << true << DefaultStimulusCurrentNA << 6e-9f << DefaultStimulusCurrent;
    QTest::newRow("shortest") << false << MinStimulusDurationMs << 2e-5f << MinStimulusDuration;
    QTest::newRow("longest") << false << MaxStimulusDurationMs << 0.1f << MaxStimulusDuration;
    QTest::newRow("default duration")
        << false << DefaultStimulusDurationMs << 0.0015f << DefaultStimulusDuration;
}

// Each limit and default is one number seen two ways: the model's float in A or s, and the nA or
// ms a protocol or a page speaks. A protocol asking for the limit in its units must get the
// stimulator's limit itself, neither clamped short of it nor beyond it, and the shown value must
// be the decimal a user types ("200", not 199.9999995).
void StimulatorTest::limitsAsTyped() {
    QFETCH(bool, current);
    QFETCH(double, shown);
    QFETCH(float, typed);
    QFETCH(float, model);
    // Exact comparisons: QCOMPARE would let a float's last bits pass.
    QVERIFY(model == typed);
    const double perUnit = current ? tavrel::model::NanoampsPerAmp : 1e3;
    QVERIFY(shown == QString::number(static_cast<double>(typed) * perUnit, 'g', 6).toDouble());
    TPreparation p;
    // As a protocol's trial sets the stimulator from its nA and ms.
    if (current)
        p.SetStimulusAmplitude(static_cast<float>(shown / tavrel::model::NanoampsPerAmp));
    else
        p.SetStimulusDuration(static_cast<float>(shown * 1e-3));
    QVERIFY((current ? p.StimulusAmplitude() : p.StimulusDuration()) == model);
}

QTEST_APPLESS_MAIN(StimulatorTest)
#include "StimulatorTest.moc"
