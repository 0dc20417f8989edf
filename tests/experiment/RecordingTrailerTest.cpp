// A saved recording keeps its stimuli, its bath, every marker and its journal: load -> Responses
// gives the rows measured before saving, byte for byte, and the journal replays every sample.
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "ExperimentCore.h"
#include "Replay.h"
#include "ScriptRunner.h"
#include "TestFiles.h"

using tavrel::TExperimentCore;
using tavrel::TReplayResult;
using tavrel::TScriptRunner;
using Verdict = tavrel::TReplayResult::Verdict;

namespace {

void RunScript(TExperimentCore& core, const QString& text, const QString& dir) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    QString out, err;
    QTextStream o(&out), e(&err);
    TScriptRunner runner(core, o, e);
    const int status = runner.RunText(text, "s.tvs");
    QDir::setCurrent(old);
    QVERIFY2(status == 0, qPrintable(err));
}

std::string Csv(const TExperimentCore& core) {
    return tavrel::analysis::ResponsesCsv(core.Responses());
}

} // namespace

class RecordingTrailerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void savedAndLoaded_data();
    void savedAndLoaded();
    void recordedOnAfterALoad();
    void stoppedRecorderAndBathWhileStopped();
    void differenceIsNamed();
    void untrustedTrailerIsIgnored_data();
    void untrustedTrailerIsIgnored();
    void oldFileLoadsAsBefore();
    void recordRoundTrip();
    void protocolRunsAreReplayed();

private:
    QString File(const char* name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void RecordingTrailerTest::savedAndLoaded_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("single pulses with noise")
        << "record 20 ms\nstimulate\nrecord 30 ms\namplitude 3 nA\nstimulate\nrecord 20 ms\n";
    QTest::newRow("train cut by stop")
        << "repeated\nrate 100 Hz\nstimulate\nrecord 105 ms\nstop-stimulus\nrecord 10 ms\n";
    QTest::newRow("bath and drugs")
        << "salt 120 20\nrecord 50 ms\ndrug TTX 1e-7\nrecord 50 ms\nstimulate\nrecord 20 ms\n"
           "remove-drugs\nstandard-salt\nrecord 30 ms\nstimulate\nrecord 20 ms\n";
    QTest::newRow("noise switched, seeded anew, rate changed in a train")
        << "record 10 ms\nnoise off\nstimulate\nrecord 20 ms\nnoise on\nseed 77\n"
           "repeated\nstimulate\nrecord 25 ms\nrate 250 Hz\nrecord 25 ms\nsingle\nrecord 20 ms\n";
    QTest::newRow("new experiment in the middle")
        << "record 20 ms\nstimulate\nrecord 20 ms\nnew-experiment\nrecord 10 ms\nstimulate\n"
           "record 20 ms\n";
    QTest::newRow("use-dependent lidocaine in a train, then classic")
        << "anaesthetic-block use-dependent\ndrug LID 5e-4\nrecord 300 ms\namplitude 15 nA\n"
           "repeated\nrate 20 Hz\nstimulate\nrecord 300 ms\nanaesthetic-block classic\n"
           "record 150 ms\n";
    QTest::newRow("use-dependent setting kept by a new experiment")
        << "anaesthetic-block use-dependent\nrecord 10 ms\nnew-experiment\ndrug LID 5e-4\n"
           "record 300 ms\namplitude 15 nA\nrepeated\nrate 20 Hz\nstimulate\nrecord 300 ms\n";
    QTest::newRow("more markers than the header holds")
        << QString("salt 120 20\nrecord 1 points\n").repeated(260) + "stimulate\nrecord 20 ms\n";
}

void RecordingTrailerTest::savedAndLoaded() {
    QFETCH(QString, script);
    TExperimentCore core(11);
    RunScript(core, script, dir_->path());
    const std::string before = Csv(core);
    QVERIFY(!core.StimulusLog().empty());
    QVERIFY(core.SaveExperimentToFile(File("r.tvl")).Ok);

    TExperimentCore loaded(99);
    QStringList warnings;
    QVERIFY(loaded.LoadExperimentFromFile(File("r.tvl"), &warnings).Ok);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(loaded.MarkerList(), core.MarkerList());
    QCOMPARE(loaded.BathChanges(), core.BathChanges());
    QCOMPARE(Csv(loaded), before);
    for (const auto& row : loaded.Responses())
        QVERIFY(!row.Detected);

    const TReplayResult r = tavrel::ReplayFile(File("r.tvl"));
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
    QCOMPARE(r.From, 0);
    QCOMPARE(r.Replayed, core.NumPointsInBuf());

    // Loaded and saved again unchanged, it still replays: the file's own journal is kept.
    QVERIFY(loaded.SaveExperimentToFile(File("again.tvl")).Ok);
    QCOMPARE(tavrel::ReplayFile(File("again.tvl")).Result, Verdict::Exact);
    QCOMPARE(testing::ReadAll(File("again.tvl")).left(8192 + 2 * core.NumPointsInBuf()),
             testing::ReadAll(File("r.tvl")).left(8192 + 2 * core.NumPointsInBuf()));
}

void RecordingTrailerTest::recordedOnAfterALoad() {
    TExperimentCore core(5);
    RunScript(core, "record 30 ms\nstimulate\nrecord 20 ms\nsave a.tvl\nload a.tvl\n"
                    "drug DAP 1e-5\nstimulate\nrecord 40 ms\nsave b.tvl\n",
              dir_->path());
    const int32_t loadedPart = static_cast<int32_t>(std::lround(50 / 0.12));
    QCOMPARE(core.Journal().Start.From, loadedPart);
    const TReplayResult r = tavrel::ReplayFile(File("b.tvl"));
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
    QCOMPARE(r.From, loadedPart);
    QCOMPARE(r.Replayed, core.NumPointsInBuf() - loadedPart);

    TExperimentCore loaded(1);
    QVERIFY(loaded.LoadExperimentFromFile(File("b.tvl")).Ok);
    QCOMPARE(Csv(loaded), Csv(core));
    QCOMPARE(loaded.StimulusLog().size(), size_t(2));
}

// The window stops and starts the recorder and changes the bath while it stands still.
void RecordingTrailerTest::stoppedRecorderAndBathWhileStopped() {
    TExperimentCore core(21);
    core.StartRecording();
    for (int i = 0; i < 300; ++i)
        core.RecordTick();
    core.StopRecording();
    core.NewSaltSolution(100, 40);
    core.SetStimulusRepeated(true);
    core.StartRecording();
    core.StimulateNerve(8e-9f, 0.5e-3f);
    for (int i = 0; i < 400; ++i) {
        core.SetStimulusRepeated(true); // as the timer hands it over on every tick
        core.RecordTick();
    }
    const std::vector<int16_t> samples(core.ADC(), core.ADC() + core.NumPointsInBuf());
    const TReplayResult r = tavrel::ReplayJournal(core.Journal(), samples);
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
    QCOMPARE(r.Replayed, 700);
    // Handed over unchanged, the mode is no action.
    int repeatedEntries = 0;
    for (const auto& e : core.Journal().Entries)
        repeatedEntries += e.Kind == uint16_t(tavrel::TJournalKind::Repeated);
    QCOMPARE(repeatedEntries, 1);
}

void RecordingTrailerTest::differenceIsNamed() {
    TExperimentCore core(8);
    RunScript(core, "record 10 ms\nstimulate\nrecord 10 ms\n", dir_->path());
    std::vector<int16_t> samples(core.ADC(), core.ADC() + core.NumPointsInBuf());
    samples[120] = static_cast<int16_t>(samples[120] + 1);
    TReplayResult r = tavrel::ReplayJournal(core.Journal(), samples);
    QCOMPARE(r.Result, Verdict::Differs);
    QCOMPARE(r.FirstDifference, 120);
    QCOMPARE(*r.StoredValue, samples[120]);
    QCOMPARE(*r.ReplayedValue, int16_t(samples[120] - 1));

    // A recording longer than its journal: the first sample the replay did not make.
    tavrel::TJournal shortened = core.Journal();
    std::erase_if(shortened.Entries, [](const auto& e) { return e.Sample > 50; });
    shortened.Entries.push_back({50, uint16_t(tavrel::TJournalKind::RecordStop), {}});
    samples[120] = static_cast<int16_t>(samples[120] - 1);
    r = tavrel::ReplayJournal(shortened, samples);
    QCOMPARE(r.Result, Verdict::Differs);
    QCOMPARE(r.FirstDifference, 50);
    QVERIFY(!r.ReplayedValue);

    // An action of a later version cannot be followed: said, not guessed.
    tavrel::TJournal later = core.Journal();
    later.Entries.push_back({later.Entries.back().Sample, 999, "?"});
    r = tavrel::ReplayJournal(later, samples);
    QCOMPARE(r.Result, Verdict::NotReplayable);
    QVERIFY(r.Problem.find("cannot replay") != std::string::npos);
}

void RecordingTrailerTest::untrustedTrailerIsIgnored_data() {
    QTest::addColumn<int>("change"); // 0: a trailer byte flipped, 1: a sample changed
    QTest::newRow("damaged trailer") << 0;
    QTest::newRow("samples changed by another program") << 1;
}

void RecordingTrailerTest::untrustedTrailerIsIgnored() {
    QFETCH(int, change);
    TExperimentCore core(3);
    RunScript(core, "record 10 ms\nstimulate\nrecord 20 ms\nsave r.tvl\n", dir_->path());
    QByteArray bytes = testing::ReadAll(File("r.tvl"));
    const int at = change == 0 ? bytes.size() - 20 : 8192 + 10;
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    testing::WriteAll(File("r.tvl"), bytes);

    TExperimentCore loaded(4);
    QStringList warnings;
    QVERIFY(loaded.LoadExperimentFromFile(File("r.tvl"), &warnings).Ok);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains("left aside"), qPrintable(warnings.first()));
    // Read as a file without a trailer: the responses are found in the trace.
    QCOMPARE(loaded.StimulusLog().size(), size_t(0));
    for (const auto& row : loaded.Responses())
        QVERIFY(row.Detected);
    const TReplayResult r = tavrel::ReplayFile(File("r.tvl"));
    QCOMPARE(r.Result, Verdict::NotReplayable);
}

void RecordingTrailerTest::oldFileLoadsAsBefore() {
    TExperimentCore core(3);
    RunScript(core, "record 10 ms\nstimulate\nrecord 20 ms\n", dir_->path());
    std::vector<tavrel::TMarker> markers;
    QVERIFY(tavrel::files::WriteExperimentFile(tavrel::NativePath(File("old.tvl")), core.ADC(),
                                               core.NumPointsInBuf(), markers, {})
                .Ok);
    TExperimentCore loaded(4);
    QStringList warnings;
    QVERIFY(loaded.LoadExperimentFromFile(File("old.tvl"), &warnings).Ok);
    QVERIFY(warnings.isEmpty());
    QCOMPARE(loaded.StimulusLogFrom(), core.NumPointsInBuf());
    const auto rows = loaded.Responses();
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(rows.front().Detected);
    QVERIFY(tavrel::ReplayFile(File("old.tvl")).Problem.find("no journal") != std::string::npos);
}

void RecordingTrailerTest::recordRoundTrip() {
    tavrel::TRecordingRecord r;
    r.Stimuli = std::vector<tavrel::analysis::TStimulusEvent>{{5, -20, 0.5, true}, {9, 6, 1.5}};
    r.StimuliFrom = 3;
    r.Bath = std::vector<tavrel::TBathChange>{{7, 120, 20, {{"TTX", 1e-7}, {"LID", 5e-4}}}};
    r.Markers = std::vector<tavrel::TMarker>{{"µ note", -1}, {"", 2}};
    r.Journal = tavrel::TJournal{{1, 2, 3, 4e-9f, 1e-3f, 50, true, false, 5e-10f, 0}, {{3, 12, "x"}}};
    std::vector<std::string> problems;
    const auto sections = tavrel::EncodeRecord(r);
    const tavrel::TRecordingRecord back = tavrel::DecodeRecord(sections, &problems);
    QVERIFY(problems.empty());
    QCOMPARE(back.Stimuli->size(), size_t(2));
    QVERIFY(back.Stimuli->front().Cut && !back.Stimuli->back().Cut);
    QCOMPARE(back.Stimuli->back().DurationMs, 1.5);
    QCOMPARE(back.StimuliFrom, 3);
    QCOMPARE(*back.Bath, *r.Bath);
    QCOMPARE(*back.Markers, *r.Markers);
    QCOMPARE(*back.Journal, *r.Journal);

    // A section that does not hold what its tag says is left out with a problem; the rest stay.
    auto broken = sections;
    broken[0].Bytes.pop_back();
    problems.clear();
    const tavrel::TRecordingRecord partly = tavrel::DecodeRecord(broken, &problems);
    QVERIFY(!partly.Stimuli);
    QVERIFY(partly.Journal);
    QCOMPARE(problems.size(), size_t(1));
}

// A protocol run during a recording is kept in its journal with what it printed; the replay runs
// it again on the preparation as it stood then, and a summary that was edited afterwards (or
// measured on another nerve) does not replay.
void RecordingTrailerTest::protocolRunsAreReplayed() {
    TExperimentCore core(5);
    RunScript(core, "record 10 ms\nthreshold duration 0.5 ms\ndrug TTX 5e-8\nrecord 20 ms\n"
                    "stimulate\nrecord 10 ms\nthreshold\nsave a.tvl\n",
              dir_->path());
    const TReplayResult r = tavrel::ReplayFile(File("a.tvl"));
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
    QCOMPARE(r.ProtocolRuns.size(), size_t(2));
    QCOMPARE(r.ProtocolRuns[0].Params.front().first, std::string("duration"));
    // The second run saw the drug: its threshold is the higher.
    const auto first = tavrel::SummaryLineValue(r.ProtocolRuns[0].Summary, "threshold_nA");
    const auto second = tavrel::SummaryLineValue(r.ProtocolRuns[1].Summary, "threshold_nA");
    QVERIFY(first && second && *second < *first && *second > 5.2);

    tavrel::TJournal edited = core.Journal();
    for (auto& e : edited.Entries)
        if (e.Kind == static_cast<uint16_t>(tavrel::TJournalKind::Protocol)) {
            auto run = *tavrel::DecodeProtocolRun(e.Args);
            run.Summary.replace(run.Summary.find("threshold_nA=") + 13, 1, "9");
            e.Args = tavrel::EncodeProtocolRun(run);
            break;
        }
    const std::span<const int16_t> samples(core.ADC(), size_t(core.NumPointsInBuf()));
    QCOMPARE(tavrel::ReplayJournal(core.Journal(), samples).Result, Verdict::Exact);
    const TReplayResult forged = tavrel::ReplayJournal(edited, samples);
    QCOMPARE(forged.Result, Verdict::NotReplayable);
    QVERIFY2(QString::fromStdString(forged.Problem).contains("printed other figures"),
             forged.Problem.c_str());
}

QTEST_GUILESS_MAIN(RecordingTrailerTest)
#include "RecordingTrailerTest.moc"
