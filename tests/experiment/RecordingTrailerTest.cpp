// A saved recording keeps its stimuli, its bath, every marker and its journal: load -> Responses
// gives the rows measured before saving, byte for byte, and the journals replay every sample from
// the first; samples that no journal recorded, and journals with counts beyond what the recording
// can hold, are refused.
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "ExperimentCore.h"
#include "ForgedRecording.h"
#include "Replay.h"
#include "ScriptRunner.h"
#include "TestFiles.h"

using tavrel::TExperimentCore;
using tavrel::TReplayResult;
using tavrel::TScriptRunner;
using Verdict = tavrel::TReplayResult::Verdict;

namespace {

// Runs the script with the working folder set to dir, so file names in it such as a.tvl land in
// the test's temporary folder. The old folder is put back before the check, because a failing
// QVERIFY2 returns at once and would leave the process in dir. That return leaves only this
// helper; the calling test goes on. The runner's error text becomes the failure message.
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

// Renders the responses as CSV text, so two cores can be compared row by row, byte for byte, in
// one QCOMPARE.
std::string Csv(const TExperimentCore& core) {
    return tavrel::analysis::ResponsesCsv(core.Responses());
}

} // namespace

class RecordingTrailerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt calls init before every test function, so each one gets an empty temporary folder of its
    // own. The previous folder is deleted when the pointer is replaced.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void savedAndLoaded_data();
    void savedAndLoaded();
    void recordedOnAfterALoad();
    void loadedSamplesWithoutJournal_data();
    void loadedSamplesWithoutJournal();
    void countsBeyondTheRecording_data();
    void countsBeyondTheRecording();
    void timeLimitEndsAReplay();
    void journalStartsAtTheSourcesFirstNumber();
    void stoppedRecorderAndBathWhileStopped();
    void differenceIsNamed();
    void untrustedTrailerIsIgnored_data();
    void untrustedTrailerIsIgnored();
    void oldFileLoadsAsBefore();
    void recordRoundTrip();
    void protocolRunsAreReplayed();

private:
    // Path of name inside the current test's temporary folder.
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
    // Each repetition changes the bath and records one point, giving 260 salt markers. A stimulus
    // follows so that the stimulus log is not empty.
    QTest::newRow("more markers than the header holds")
        << QString("salt 120 20\nrecord 1 points\n").repeated(260) + "stimulate\nrecord 20 ms\n";
}

void RecordingTrailerTest::savedAndLoaded() {
    QFETCH(QString, script);
    // Seeds 11 and 99 differ, so rows equal to those measured before can only come from the file,
    // not from the loaded core's own random source.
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
    // No row was found by searching the trace; each one comes from the stimuli kept in the file.
    for (const auto& row : loaded.Responses())
        QVERIFY(!row.Detected);

    const TReplayResult r = tavrel::ReplayFile(tavrel::NativePath(File("r.tvl")));
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
    // The replay rebuilds every sample of the buffer, from the first to the last.
    QCOMPARE(r.Replayed, core.NumPointsInBuf());

    // Loaded and saved again unchanged, it still replays: the file's own journal is kept.
    QVERIFY(loaded.SaveExperimentToFile(File("again.tvl")).Ok);
    QCOMPARE(tavrel::ReplayFile(tavrel::NativePath(File("again.tvl"))).Result, Verdict::Exact);
    // Only the first 8192 bytes plus two bytes per sample are compared, so the two files must
    // agree up to that point and may differ only after it.
    QCOMPARE(testing::ReadAll(File("again.tvl")).left(8192 + 2 * core.NumPointsInBuf()),
             testing::ReadAll(File("r.tvl")).left(8192 + 2 * core.NumPointsInBuf()));
}

// Recorded on after a load, twice: each part replays from the journal it was recorded with, so
// the whole recording is proved, the loaded samples too.
void RecordingTrailerTest::recordedOnAfterALoad() {
    TExperimentCore core(5);
    RunScript(core,
              "record 30 ms\nstimulate\nrecord 20 ms\nsave a.tvl\nload a.tvl\n"
              "drug DAP 1e-5\nstimulate\nrecord 40 ms\nsave b.tvl\nload b.tvl\n"
              "record 10 ms\nsave c.tvl\n",
              dir_->path());
    // Everything recorded before the second load is 30 + 20 + 40 = 90 ms. At 0.12 ms a sample that
    // is 90 / 0.12 = 750 samples, so the journal in use starts at sample 750.
    const int32_t loadedPart = static_cast<int32_t>(std::lround(90 / 0.12));
    QCOMPARE(core.Journal().Start.From, loadedPart);
    // Each load that followed a recording keeps the journal that recording ended with: one from
    // a.tvl and one from b.tvl.
    QCOMPARE(core.Record().EarlierJournals.size(), size_t(2));
    for (const char* file : {"b.tvl", "c.tvl"}) {
        const TReplayResult r = tavrel::ReplayFile(tavrel::NativePath(File(file)));
        QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
        // Replayed equal to Stored means no part of either file is left unproved.
        QCOMPARE(r.Replayed, r.Stored);
    }
    QCOMPARE(tavrel::ReplayFile(tavrel::NativePath(File("c.tvl"))).Stored, core.NumPointsInBuf());

    TExperimentCore loaded(1);
    QVERIFY(loaded.LoadExperimentFromFile(File("b.tvl")).Ok);
    // b.tvl holds both stimulate commands, including the one from before the load.
    QCOMPARE(loaded.StimulusLog().size(), size_t(2));
    QVERIFY(loaded.LoadExperimentFromFile(File("c.tvl")).Ok);
    QCOMPARE(Csv(loaded), Csv(core));

    // A part changed: the replay names its sample, whichever part it is in.
    testing::ForgeRecord(File("c.tvl"), [](tavrel::TRecordingRecord& r) {
        // EarlierJournals[1] covers samples 417 to 749, recorded between loading a.tvl and saving
        // b.tvl. Its stimulus gets two other float arguments written back in place.
        for (tavrel::TJournalEntry& e : r.EarlierJournals[1].Entries)
            if (e.Kind == uint16_t(tavrel::TJournalKind::Stimulate)) {
                tavrel::files::TBytesOut args;
                args.F32(20e-9f);
                args.F32(1e-3f);
                e.Args = args.Bytes;
            }
    });
    const TReplayResult changed = tavrel::ReplayFile(tavrel::NativePath(File("c.tvl")));
    QVERIFY2(changed.Result == Verdict::Differs, changed.Problem.c_str());
    // The first wrong sample lies inside that part: not before its start at 417, and not in the
    // current journal, which starts at 750.
    QVERIFY(changed.FirstDifference >= 417 && changed.FirstDifference < loadedPart);
}

// Samples that no journal recorded (a file made by hand, or its journal damaged, or an older
// version's recording made after a load) are not proved by recording one more point after them.
void RecordingTrailerTest::loadedSamplesWithoutJournal_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<int>("unproved"); // samples at the start that no journal recorded
    // The first two cases leave all 417 samples unproved. In the continued case the journal is cut
    // to begin at 250, so only samples 0 to 249 are unproved.
    QTest::newRow("written by another program") << "written" << 417;
    QTest::newRow("trailer damaged") << "damaged" << 417;
    QTest::newRow("journal starts after a load") << "continued" << 250;
}

void RecordingTrailerTest::loadedSamplesWithoutJournal() {
    QFETCH(QString, made);
    QFETCH(int, unproved);
    TExperimentCore maker(3);
    // 30 + 20 ms at 0.12 ms a sample gives 417 samples.
    RunScript(maker, "record 30 ms\nstimulate\nrecord 20 ms\nsave m.tvl\n", dir_->path());
    QCOMPARE(maker.NumPointsInBuf(), 417);
    if (made == "written") {
        // Hand-made trace: -700 everywhere, with 200 on every 50th sample. It is written with no
        // markers and no record.
        std::vector<int16_t> samples(417);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(-700 + (i % 50 == 0 ? 900 : 0));
        const std::vector<tavrel::TMarker> markers;
        QVERIFY(tavrel::files::WriteExperimentFile(tavrel::NativePath(File("m.tvl")),
                                                   samples.data(), 417, markers, {})
                    .Ok);
    } else if (made == "damaged") {
        QByteArray bytes = testing::ReadAll(File("m.tvl"));
        // Flipping one bit near the end spoils the trailer while leaving the samples as they were.
        bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 1);
        testing::WriteAll(File("m.tvl"), bytes);
    } else {
        testing::ForgeRecord(File("m.tvl"), [unproved](tavrel::TRecordingRecord& r) {
            // Entries before the new start are dropped, as a journal begun after a load at sample
            // 250 would hold none of them.
            std::erase_if(r.Journal->Entries,
                          [unproved](const auto& e) { return e.Sample < unproved; });
            r.Journal->Start.From = unproved;
        });
    }
    // For 417 samples the message reads samples 0–416; for 250 it reads samples 0–249.
    const std::string why =
        "samples 0\u2013" + std::to_string(unproved - 1) + " were loaded, not recorded";

    TExperimentCore core(4);
    // same.tvl is saved straight after the load. more.tvl is saved after one more point, which
    // must not make the loaded samples count as proved.
    RunScript(core, "load m.tvl\nsave same.tvl\nrecord 1 points\nsave more.tvl\n", dir_->path());
    for (const char* file : {"same.tvl", "more.tvl"}) {
        const TReplayResult r = tavrel::ReplayFile(tavrel::NativePath(File(file)));
        QCOMPARE(r.Result, Verdict::NotReplayable);
        QCOMPARE(r.Problem, why);
    }
}

// Each count a journal gives is held to what the recording can hold before any work; the most
// that a genuine recording can reach is still followed.
void RecordingTrailerTest::countsBeyondTheRecording_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("problem");
    // Verdicts travel as ints through the data table. Problem need only contain the given text,
    // and an empty text matches any problem.
    const int exact = int(Verdict::Exact), differs = int(Verdict::Differs),
              refused = int(Verdict::NotReplayable);
    QTest::newRow("random source 2^63-1 numbers in")
        << "draws 9223372036854775807" << refused << "random source is said to stand";
    // MostDraws(250) is the bound for 250 samples. One above it is refused. The bound itself is
    // followed, and then fails only as Differs, because the samples were not made from that start.
    QTest::newRow("one number more than the samples can draw")
        << "draws most+1" << refused << "that 250 samples can have drawn";
    QTest::newRow("as many as the samples can draw") << "draws most" << differs << "";
    // Up to 1000 entries at one sample are followed; a 1001st is refused.
    QTest::newRow("1001 actions at one sample")
        << "actions 1001" << refused << "more than 1000 actions at sample 50";
    QTest::newRow("1000 actions at one sample") << "actions 1000" << exact << "";
    QTest::newRow("an action after the last sample") << "late" << refused << "out of order";
    // The loop adds 100 earlier parts, which together with the current journal makes 101.
    QTest::newRow("101 parts") << "parts 101" << refused << "more than a replay follows (99)";
}

void RecordingTrailerTest::countsBeyondTheRecording() {
    QFETCH(QString, change);
    QFETCH(int, verdict);
    QFETCH(QString, problem);
    TExperimentCore core(8);
    // 12 + 18 = 30 ms, which at 0.12 ms a sample is 250 samples.
    RunScript(core, "record 12 ms\nstimulate\nrecord 18 ms\n", dir_->path());
    const std::vector<int16_t> samples(core.ADC(), core.ADC() + core.NumPointsInBuf());
    QCOMPARE(samples.size(), size_t(250));
    tavrel::TRecordingRecord record;
    // Only the journal is set, and the record is replayed from memory without a file.
    record.Journal = core.Journal();
    tavrel::TJournal& j = *record.Journal;
    const QStringList words = change.split(' ');
    if (words[0] == "draws")
        j.Start.Draws = words[1] == "most"     ? tavrel::model::MostDraws(250)
                        : words[1] == "most+1" ? tavrel::model::MostDraws(250) + 1
                                               : words[1].toULongLong();
    else if (words[0] == "actions") // while the recorder runs, where nothing else was done
        j.Entries.insert(std::find_if(j.Entries.begin(), j.Entries.end(),
                                      [](const auto& e) { return e.Sample >= 50; }),
                         words[1].toInt(),
                         {50, uint16_t(tavrel::TJournalKind::Repeated), std::string(1, '\0')});
    else if (words[0] == "late")
        j.Entries.push_back({251, uint16_t(tavrel::TJournalKind::StopStimulus), {}});
    else if (words[0] == "parts")
        for (int i = 1; i < words[1].toInt(); ++i) {
            // Each copy keeps the journal's start state but no entries, with From set to 0, 1, 2
            // and so on.
            record.EarlierJournals.push_back(j);
            record.EarlierJournals.back().Start.From = i - 1;
            record.EarlierJournals.back().Entries.clear();
        }
    const TReplayResult r = tavrel::ReplayRecord(record, samples);
    QCOMPARE(int(r.Result), verdict);
    QVERIFY2(QString::fromStdString(r.Problem).contains(problem), r.Problem.c_str());
}

// The last guard: a replay that runs past its time is given up, with the reason.
void RecordingTrailerTest::timeLimitEndsAReplay() {
    TExperimentCore core(2);
    RunScript(core, "record 10 ms\nstimulate\nrecord 10 ms\nsave t.tvl\n", dir_->path());
    // A limit of zero ends the replay before it can finish. The message names both the limit and
    // the sample count.
    QCOMPARE(tavrel::ReplayFile(tavrel::NativePath(File("t.tvl")), {}, std::chrono::milliseconds(0)).Problem,
             "the replay took longer than the 0 s a recording of " +
                 std::to_string(core.NumPointsInBuf()) + " samples may take");
    // Without the third argument the same file replays in full, so the limit alone caused the
    // failure.
    QCOMPARE(tavrel::ReplayFile(tavrel::NativePath(File("t.tvl"))).Result, Verdict::Exact);
}

// However much the session drew before, an experiment's journal starts at its random source's
// first number, so its replay skips none.
void RecordingTrailerTest::journalStartsAtTheSourcesFirstNumber() {
    TExperimentCore core(6);
    RunScript(core, "record 100 ms\nnew-experiment\nrecord 20 ms\nstimulate\nrecord 20 ms\n",
              dir_->path());
    // The 100 ms before new-experiment drew numbers, yet the journal starts at draw 0, under a
    // seed different from the session's.
    QCOMPARE(core.Journal().Start.Draws, uint64_t(0));
    QVERIFY(core.Journal().Start.Seed != core.Seed());
    const std::vector<int16_t> samples(core.ADC(), core.ADC() + core.NumPointsInBuf());
    const TReplayResult r = tavrel::ReplayJournal(core.Journal(), samples);
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());

    // The same session with the same seed draws the same numbers.
    TExperimentCore again(6);
    RunScript(again, "record 100 ms\nnew-experiment\nrecord 20 ms\nstimulate\nrecord 20 ms\n",
              dir_->path());
    // Seed 6 again gives the same journal and the same samples, so the experiment's seed is
    // determined by the session.
    QCOMPARE(again.Journal(), core.Journal());
    QVERIFY(std::equal(samples.begin(), samples.end(), again.ADC()));
}

// The window stops and starts the recorder and changes the bath while it stands still.
void RecordingTrailerTest::stoppedRecorderAndBathWhileStopped() {
    TExperimentCore core(21);
    // 300 ticks, then a stop; the bath and the repeat mode change while nothing records.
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
    // 300 + 400 ticks: the replay covers the samples from both runs of the recorder.
    QCOMPARE(r.Replayed, 700);
    // Handed over unchanged, the mode is no action.
    int repeatedEntries = 0;
    for (const auto& e : core.Journal().Entries)
        repeatedEntries += e.Kind == uint16_t(tavrel::TJournalKind::Repeated);
    // 401 calls to SetStimulusRepeated(true) leave a single journal entry. The first call changed
    // the mode, and the rest left it as it was.
    QCOMPARE(repeatedEntries, 1);
}

void RecordingTrailerTest::differenceIsNamed() {
    TExperimentCore core(8);
    RunScript(core, "record 10 ms\nstimulate\nrecord 10 ms\n", dir_->path());
    std::vector<int16_t> samples(core.ADC(), core.ADC() + core.NumPointsInBuf());
    // Sample 120 is raised by one, so the stored value is one above what the replay makes.
    samples[120] = static_cast<int16_t>(samples[120] + 1);
    TReplayResult r = tavrel::ReplayJournal(core.Journal(), samples);
    QCOMPARE(r.Result, Verdict::Differs);
    QCOMPARE(r.FirstDifference, 120);
    QCOMPARE(*r.StoredValue, samples[120]);
    QCOMPARE(*r.ReplayedValue, int16_t(samples[120] - 1));

    // A recording longer than its journal: the first sample the replay did not make.
    tavrel::TJournal shortened = core.Journal();
    // Entries after sample 50 are dropped and a stop is added at 50, so the replay makes only
    // samples 0 to 49. The first missing sample is reported, with no replayed value.
    std::erase_if(shortened.Entries, [](const auto& e) { return e.Sample > 50; });
    shortened.Entries.push_back({50, uint16_t(tavrel::TJournalKind::RecordStop), {}});
    // Sample 120 is put back, so the shortened journal is the only difference left.
    samples[120] = static_cast<int16_t>(samples[120] - 1);
    r = tavrel::ReplayJournal(shortened, samples);
    QCOMPARE(r.Result, Verdict::Differs);
    QCOMPARE(r.FirstDifference, 50);
    QVERIFY(!r.ReplayedValue);

    // An action of a later version cannot be followed: said, not guessed.
    tavrel::TJournal later = core.Journal();
    // Kind 999 is unknown to the replay. It sits at the last entry's sample so that order is kept.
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
    // Change 0 flips the byte 20 from the end, in the trailer. Change 1 flips byte 8192 + 10,
    // which lies among the samples.
    const int at = change == 0 ? bytes.size() - 20 : 8192 + 10;
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    testing::WriteAll(File("r.tvl"), bytes);

    TExperimentCore loaded(4);
    QStringList warnings;
    QVERIFY(loaded.LoadExperimentFromFile(File("r.tvl"), &warnings).Ok);
    // Either change makes the loader set the trailer aside with exactly one warning, and the load
    // still succeeds.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains("left aside"), qPrintable(warnings.first()));
    // Read as a file without a trailer: the responses are found in the trace.
    QCOMPARE(loaded.StimulusLog().size(), size_t(0));
    for (const auto& row : loaded.Responses())
        QVERIFY(row.Detected);
    const TReplayResult r = tavrel::ReplayFile(tavrel::NativePath(File("r.tvl")));
    // A trailer that was set aside on load is not replayed either.
    QCOMPARE(r.Result, Verdict::NotReplayable);
}

void RecordingTrailerTest::oldFileLoadsAsBefore() {
    TExperimentCore core(3);
    RunScript(core, "record 10 ms\nstimulate\nrecord 20 ms\n", dir_->path());
    std::vector<tavrel::TMarker> markers;
    // No record is passed, so the file holds samples only.
    QVERIFY(tavrel::files::WriteExperimentFile(tavrel::NativePath(File("old.tvl")), core.ADC(),
                                               core.NumPointsInBuf(), markers, {})
                .Ok);
    TExperimentCore loaded(4);
    QStringList warnings;
    QVERIFY(loaded.LoadExperimentFromFile(File("old.tvl"), &warnings).Ok);
    QVERIFY(warnings.isEmpty());
    // With no stimulus log in the file, the log starts after every loaded sample.
    QCOMPARE(loaded.StimulusLogFrom(), core.NumPointsInBuf());
    const auto rows = loaded.Responses();
    // The single stimulus is found by searching the trace.
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(rows.front().Detected);
    QVERIFY(tavrel::ReplayFile(tavrel::NativePath(File("old.tvl"))).Problem.find("no journal") != std::string::npos);
}

void RecordingTrailerTest::recordRoundTrip() {
    tavrel::TRecordingRecord r;
    // The first stimulus is marked cut. The second leaves that field at its default, which must
    // decode as not cut.
    r.Stimuli = std::vector<tavrel::analysis::TStimulusEvent>{{5, -20, 0.5, true}, {9, 6, 1.5}};
    r.StimuliFrom = 3;
    r.Bath = std::vector<tavrel::TBathChange>{{7, 120, 20, {{"TTX", 1e-7}, {"LID", 5e-4}}}};
    // A non-ASCII note, an empty one and a negative position all have to come back unchanged.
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
    // Dropping the last byte of the first section, the one holding the stimuli, leaves it short of
    // what its tag says.
    broken[0].Bytes.pop_back();
    problems.clear();
    const tavrel::TRecordingRecord partly = tavrel::DecodeRecord(broken, &problems);
    QVERIFY(!partly.Stimuli);
    QVERIFY(partly.Journal);
    // Only the damaged section is reported; the journal decodes as before.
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
    const TReplayResult r = tavrel::ReplayFile(tavrel::NativePath(File("a.tvl")));
    QVERIFY2(r.Result == Verdict::Exact, r.Problem.c_str());
    // Both threshold commands are kept, each with the parameters it was given and the summary it
    // printed.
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
            // Replaces the first digit after threshold_nA= (13 characters) with 9, so the summary
            // no longer matches what running the protocol again prints. Only the first protocol
            // entry is changed.
            run.Summary.replace(run.Summary.find("threshold_nA=") + 13, 1, "9");
            e.Args = tavrel::EncodeProtocolRun(run);
            break;
        }
    const std::span<const int16_t> samples(core.ADC(), size_t(core.NumPointsInBuf()));
    // The unedited journal replays exactly, so the refusal below comes from the edit alone.
    QCOMPARE(tavrel::ReplayJournal(core.Journal(), samples).Result, Verdict::Exact);
    const TReplayResult forged = tavrel::ReplayJournal(edited, samples);
    QCOMPARE(forged.Result, Verdict::NotReplayable);
    QVERIFY2(QString::fromStdString(forged.Problem).contains("printed other figures"),
             forged.Problem.c_str());
}

QTEST_GUILESS_MAIN(RecordingTrailerTest)
#include "RecordingTrailerTest.moc"
