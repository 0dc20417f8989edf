// Class sessions and marking from end to end: the same ID gives the same nerve, a class
// session's recording replays exactly (and only as its own student), and a marking run over 30
// submissions flags exactly the planted faults: wrong answers, an edited recording, a copied
// answer set.
#include <QtTest>

#include <cmath>
#include <set>

#include "AllCores.h"
#include "Answers.h"
#include "ClassReplay.h"
#include "ClassSession.h"
#include "ExperimentFile.h"
#include "MakeClass.h"
#include "Marking.h"
#include "Protocols.h"
#include "ScriptRun.h"
#include "ScriptRunner.h"
#include "TestFiles.h"
#include "Trailer.h"
#include "TrueAnswers.h"

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

QString Id(int i) {
    return QStringLiteral("S%1").arg(i, 3, 10, QChar('0'));
}

// A cheap stand-in for the protocols' truth, different for every student: the marking only
// compares numbers, whichever way the key got them (the protocols' own truth is tested below).
QMap<QString, TTrueValues> QuickTruth(const TClassKey& key, const QStringList& ids,
                                      const protocols::TRun& = {}) {
    QMap<QString, TTrueValues> out;
    for (const QString& id : ids) {
        const model::TPreparationFactors f = student::StudentFactors(key.Class, id.toStdString());
        TTrueValues v;
        v.insert(ThresholdQuantity, 5.0 * f.Size / f.GNa);
        v.insert(RheobaseQuantity, 3.0 * f.Size * f.GLeak);
        v.insert(ChronaxieQuantity, 0.8 * f.GK);
        for (size_t i = 0; i < key.Unknowns.size(); i++) {
            const model::TDrug& d = f.ExtraDrugs[i];
            if (key.Unknowns[i].Profile == model::TCompoundProfile::PotassiumBlocker)
                v.insert(Ic50Quantity(QString::fromStdString(key.Unknowns[i].Compound.Name)),
                         d.EC50_GK);
            else if (key.Unknowns[i].Profile != model::TCompoundProfile::NoEffect)
                v.insert(Ic50Quantity(QString::fromStdString(key.Unknowns[i].Compound.Name)),
                         d.EC50_GNa);
        }
        out.insert(id, v);
    }
    return out;
}

// A short recording of the student's session: a pulse, compound X, another pulse; saved.
void Record(const student::TClassInfo& info, const QString& id, const QString& file,
            uint64_t seed) {
    TExperimentCore core(seed);
    QString error;
    QVERIFY2(StartStudentSession(core, info, id, &error), qPrintable(error));
    core.StartRecording();
    for (int i = 0; i < 40; i++)
        core.RecordTick();
    core.StimulateNerve(8e-9f, 0.0015f);
    for (int i = 0; i < 150; i++)
        core.RecordTick();
    core.AddDrug(core.DrugIndex("X"), 1e-6f);
    for (int i = 0; i < 100; i++)
        core.RecordTick();
    core.StimulateNerve(12e-9f, 0.0015f);
    for (int i = 0; i < 150; i++)
        core.RecordTick();
    QVERIFY(core.SaveExperimentToFile(file));
}

// A forger's edit: one sample changed and the trailer bound to the changed samples again, so
// that only the replay can tell.
void EditSample(const QString& file, int sample, int16_t value) {
    QByteArray bytes = testing::ReadAll(file);
    const qsizetype at = bytes.indexOf("TVLTRAIL", files::kHeaderBytes);
    QVERIFY(at > 0);
    files::TBindingHash old;
    old.Add(bytes.constData(), static_cast<size_t>(at));
    const files::TTrailerRead trailer = files::ParseTrailer(
        std::string_view(bytes.constData() + at, bytes.size() - at), old.Value());
    QVERIFY(!trailer.Problem);
    std::memcpy(bytes.data() + files::kHeaderBytes + 2 * sample, &value, 2);
    files::TBindingHash binding;
    binding.Add(bytes.constData(), static_cast<size_t>(at));
    const std::string rebuilt = files::BuildTrailer(binding.Value(), trailer.Sections);
    testing::WriteAll(file, bytes.left(at) + QByteArray::fromStdString(rebuilt));
}

void WriteAnswers(const QString& file, const QString& id, const TClassKey& key,
                  const TTrueValues& values, const QMap<QString, QString>& identities = {}) {
    QString csv = QStringLiteral("student_id,quantity,value\n");
    for (auto v = values.cbegin(); v != values.cend(); ++v)
        csv += QStringLiteral("%1,%2,%3\n").arg(id, v.key(), QString::number(v.value(), 'g', 4));
    for (const student::TUnknown& u : key.Unknowns) {
        const QString q = IdentityQuantity(QString::fromStdString(u.Compound.Name));
        csv += QStringLiteral("%1,%2,%3\n")
                   .arg(id, q,
                        identities.value(q, QString::fromUtf8(student::ProfileName(u.Profile))));
    }
    testing::WriteAll(file, csv.toUtf8());
}

// A class whose key holds the students' true answers as the protocols measure them.
std::optional<TClassKey> MeasuredClassKey(const TMakeClassRequest& request,
                                          QString* error = nullptr) {
    return NewClassKey(
        request,
        [](const TClassKey& k, const QStringList& ids, const protocols::TRun&) {
            return TrueValuesOfClass(k, ids, testing::AllCores());
        },
        error);
}

// The real replay, with the measurements of a careful student added to a recording that replays:
// a protocol run for every number of the student's answers file, and the clamp runs that
// identify each unknown. (The end-to-end test below makes them in a session instead.)
TReplayCheck ReplayWithMeasurements(const QString& file, const TClassKey& key, const QString& id) {
    TReplayCheck c = ReplayAsStudent(file, key, id);
    const QDir dir = QFileInfo(file).dir();
    std::optional<student::TAnswers> answers;
    for (const QString& name : dir.entryList({"*.csv"}, QDir::Files))
        if (name.chopped(4).compare(id, Qt::CaseInsensitive) == 0)
            answers = ReadAnswersFile(dir.filePath(name), id, nullptr);
    if (!c.Ok || !answers)
        return c;
    auto number = [&](const QString& q) {
        const auto given = answers->Values.find(q.toStdString());
        const auto n = given == answers->Values.end() ? std::nullopt : given->second.Number;
        return n ? QString::number(*n, 'g', 17).toStdString() : std::string("none");
    };
    c.Runs.push_back({"threshold", -1, {}, "threshold: threshold_nA=" + number(ThresholdQuantity)});
    c.Runs.push_back({"strength-duration",
                      -1,
                      {},
                      "strength-duration: rheobase_nA=" + number(RheobaseQuantity) +
                          " chronaxie_ms=" + number(ChronaxieQuantity)});
    for (size_t i = 0; i < key.Unknowns.size(); i++) {
        const int32_t drug = model::LidocaineIndex + 1 + int32_t(i);
        const std::string ic50 =
            number(Ic50Quantity(QString::fromStdString(key.Unknowns[i].Compound.Name)));
        c.Runs.push_back({"clamp-concentration",
                          drug,
                          {},
                          "clamp-concentration: ic50_na_M=" + ic50 + " ic50_k_M=" + ic50});
        c.Runs.push_back({"clamp-train", drug, {}, "clamp-train: phasic_block_10Hz=0"});
    }
    return c;
}

} // namespace

class MarkingTest : public QObject {
    Q_OBJECT
private slots:
    // A key's IC50 is what the student's own clamp-concentration prints, run as a script in the
    // student's session: the same figure, bit for bit as printed.
    void keyIc50IsWhatTheStudentsProtocolPrints() {
        TMakeClassRequest request;
        request.Name = "Clamp";
        request.Seed = 20261213;
        request.StudentIds = {"S001", "S002"};
        const auto key = MeasuredClassKey(request);
        QVERIFY(key);
        QTemporaryDir dir;
        int compared = 0;
        for (const QString& id : request.StudentIds) {
            for (const student::TUnknown& u : key->Unknowns) {
                if (u.Profile == model::TCompoundProfile::NoEffect)
                    continue;
                const std::string item = u.Profile == model::TCompoundProfile::PotassiumBlocker
                                             ? "ic50_k_M"
                                             : "ic50_na_M";
                TExperimentCore session(1);
                QVERIFY(StartStudentSession(session, key->Class, id, nullptr));
                const QString name = QString::fromStdString(u.Compound.Name);
                const testing::ScriptRun run =
                    testing::RunScript(session, "clamp-concentration " + name + "\n", dir.path());
                QCOMPARE(run.Status, 0);
                // The key's value printed as the protocol prints its summary.
                protocols::TResult printed;
                printed.Summary.push_back(
                    {item, key->Students.value(id).value(Ic50Quantity(name))});
                const std::string line = protocols::SummaryLine("clamp-concentration", printed);
                const size_t from = line.find(item), to = line.find(" trials=");
                const std::string expected = line.substr(from, to - from);
                QVERIFY2(run.Out.contains(QString::fromStdString(" " + expected + " ")),
                         qPrintable(run.Out + " lacks " + QString::fromStdString(expected)));
                ++compared;
            }
        }
        QCOMPARE(compared, 2 * 3);
    }

    void sessionRecordingReplays();
    void markingFlagsExactlyThePlantedFaults();
    void markingIgnoresTheIdsCase();
    void trueAnswersFromTheProtocols();
    void measurementsPassNeighboursDoNot_data();
    void measurementsPassNeighboursDoNot();
    void sessionRevealsNothing();
    void answersNeedTheirMeasurement();
    void formulasStayText();
};

void MarkingTest::sessionRecordingReplays() {
    TMakeClassRequest request;
    request.Name = "Replay class";
    request.Seed = 31;
    const auto key = NewClassKey(request, {}, nullptr);
    QVERIFY(key);
    QTemporaryDir dir;
    const QString a = dir.filePath("S001.tvl"), b = dir.filePath("S001-again.tvl");
    Record(key->Class, "S001", a, 5);
    Record(key->Class, "S001", b, 5);
    // The same ID and seed give the same recording, byte for byte in its samples.
    QCOMPARE(testing::ReadAll(a).left(testing::SizeBeforeTrailer(a)),
             testing::ReadAll(b).left(testing::SizeBeforeTrailer(b)));

    // On its own (the class comes from the recording) and as the student's work: exact.
    const TReplayResult alone = ReplayFile(tavrel::NativePath(a), NerveOfRecordedClass());
    QVERIFY2(alone.Result == TReplayResult::Verdict::Exact, qPrintable(ReplayProblem(alone)));
    QVERIFY(alone.Replayed > 400);
    QVERIFY(ReplayAsStudent(a, *key, "S001").Ok);
    // Without the class it is not taken for a standard recording.
    QCOMPARE(ReplayFile(tavrel::NativePath(a)).Result, TReplayResult::Verdict::NotReplayable);

    // Handed in by another student: that student's nerve does not give these samples.
    const TReplayCheck other = ReplayAsStudent(a, *key, "S002");
    QVERIFY(!other.Ok);
    QVERIFY2(other.Note.contains("does not replay: sample") && other.Note.contains("S001"),
             qPrintable(other.Note));
    // A recording of the standard nerve is no class work.
    TExperimentCore plain(9);
    plain.StartRecording();
    for (int i = 0; i < 50; i++)
        plain.RecordTick();
    const QString p = dir.filePath("S001-plain.tvl");
    QVERIFY(plain.SaveExperimentToFile(p));
    const TReplayCheck notClass = ReplayAsStudent(p, *key, "S001");
    QVERIFY(!notClass.Ok);
    QVERIFY2(notClass.Note.contains("not recorded in a class session"), qPrintable(notClass.Note));
}

void MarkingTest::markingFlagsExactlyThePlantedFaults() {
    TMakeClassRequest request;
    request.Name = "Physiology 2";
    request.Seed = 20261212;
    QStringList ids;
    for (int i = 1; i <= 30; i++)
        ids.append(Id(i));
    request.StudentIds = ids;
    const auto key = NewClassKey(request, QuickTruth, nullptr);
    QVERIFY(key);
    QCOMPARE(int(key->Students.size()), 30);

    QTemporaryDir dir;
    for (int i = 1; i <= 30; i++) {
        const QString id = Id(i);
        TTrueValues values = key->Students.value(id);
        QMap<QString, QString> identities;
        if (id == "S005") // wrong threshold
            values[ThresholdQuantity] *= 1.5;
        if (id == "S020") // wrong chronaxie
            values[ChronaxieQuantity] *= 0.5;
        if (id == "S012") { // a wrong identity
            const student::TUnknown& x = key->Unknowns.front();
            identities.insert(IdentityQuantity("X"), x.Profile == model::TCompoundProfile::NoEffect
                                                         ? "sodium channel blocker"
                                                         : "no effect");
        }
        if (id == "S025") // S003's values, handed in as S025's
            values = key->Students.value("S003");
        WriteAnswers(dir.filePath(id + ".csv"), id, *key, values, identities);
        Record(key->Class, id, dir.filePath(id + "_run1.tvl"), 1000 + i);
    }
    EditSample(dir.filePath("S008_run1.tvl"), 250, 400);

    const TMarking m =
        MarkSubmissions(*key, dir.path(), ReplayWithMeasurements, testing::AllCores());
    QCOMPARE(int(m.Summary.size()), 30);
    QVERIFY2(m.Warnings.isEmpty(), qPrintable(m.Warnings.join('\n')));
    std::set<QString> flagged;
    for (const TMarkRow& r : m.Rows)
        if (!r.Ok)
            flagged.insert(r.StudentId);
    QCOMPARE(flagged, (std::set<QString>{"S005", "S008", "S012", "S020", "S025"}));

    auto row = [&](const QString& id, const QString& q) {
        for (const TMarkRow& r : m.Rows)
            if (r.StudentId == id && r.Quantity == q)
                return r;
        return TMarkRow{};
    };
    QVERIFY(!row("S005", ThresholdQuantity).Ok);
    QVERIFY(row("S005", RheobaseQuantity).Ok);
    QVERIFY(!row("S020", ChronaxieQuantity).Ok);
    QVERIFY(!row("S012", "X.identity").Ok);
    QVERIFY2(row("S008", "recording").Note.contains("sample 250"),
             qPrintable(row("S008", "recording").Note));
    QCOMPARE(row("S025", "answers").Note, QStringLiteral("matches student S003"));
    QVERIFY(row("S001", "recording").Ok);
    QCOMPARE(row("S001", "recording").Reported, QStringLiteral("S001_run1.tvl"));

    // marks.csv: the header and one line a row.
    const QByteArray csv = MarksCsv(m);
    QVERIFY(csv.startsWith("student_id,quantity,reported,true,ok,note\n"));
    QCOMPARE(csv.count('\n'), qsizetype(m.Rows.size() + 1));
    QVERIFY(csv.contains("S025,answers,,,0,matches student S003\n"));
}

void MarkingTest::markingIgnoresTheIdsCase() {
    TMakeClassRequest request;
    request.Name = "Cases";
    request.Seed = 606;
    request.Unknowns = 2;
    request.StudentIds = {"S001", "Ab-7", "S002", "S003"};
    const auto key = NewClassKey(request, QuickTruth, nullptr);
    QVERIFY(key);
    QTemporaryDir dir;
    // S001 typed their ID in lower case, at the class and in the answers; Ab-7's files are named
    // in capitals; S003 typed it as listed. All three did honest work.
    WriteAnswers(dir.filePath("s001.csv"), "s001", *key, key->Students.value("S001"));
    Record(key->Class, "s001", dir.filePath("s001_run1.tvl"), 41);
    WriteAnswers(dir.filePath("AB-7.CSV"), "ab-7", *key, key->Students.value("Ab-7"));
    Record(key->Class, "AB-7", dir.filePath("AB-7_run1.TVL"), 42);
    WriteAnswers(dir.filePath("S003.csv"), "S003", *key, key->Students.value("S003"));
    Record(key->Class, "S003", dir.filePath("S003_run1.tvl"), 43);
    // S002 handed in two answers files that differ only in case: which counts is not guessed.
    WriteAnswers(dir.filePath("S002.csv"), "S002", *key, key->Students.value("S002"));
    WriteAnswers(dir.filePath("s002.csv"), "s002", *key, key->Students.value("S002"));
    Record(key->Class, "S002", dir.filePath("S002_run1.tvl"), 44);

    const TMarking m =
        MarkSubmissions(*key, dir.path(), ReplayWithMeasurements, testing::AllCores());
    QVERIFY2(m.Warnings.isEmpty(), qPrintable(m.Warnings.join('\n')));
    QStringList notOk;
    for (const TMarkRow& r : m.Rows)
        if (!r.Ok)
            notOk.append(r.StudentId + ' ' + r.Quantity + ' ' + r.Note);
    QCOMPARE(notOk, QStringList{"S002 answers more than one answers file: S002.csv, s002.csv"});
    // The rows name the student as the key lists them, the files as they were handed in.
    QStringList recordings;
    for (const TMarkRow& r : m.Rows)
        if (r.Quantity == QLatin1String("recording"))
            recordings.append(r.StudentId + ' ' + r.Reported + ' ' + r.Note);
    QCOMPARE(
        recordings,
        (QStringList{"Ab-7 AB-7_run1.TVL replays exactly", "S001 s001_run1.tvl replays exactly",
                     "S002 S002_run1.tvl replays exactly", "S003 S003_run1.tvl replays exactly"}));
    // The recording keeps the ID as typed; replayed as another student it is still refused.
    const TReplayCheck other = ReplayAsStudent(dir.filePath("s001_run1.tvl"), *key, "S003");
    QVERIFY(!other.Ok);
    QVERIFY2(other.Note.contains("carries the ID s001"), qPrintable(other.Note));
}

void MarkingTest::trueAnswersFromTheProtocols() {
    TMakeClassRequest request;
    request.Name = "Truth";
    request.Seed = 4;
    request.StudentIds = {"A1", "B2"};
    const auto key = MeasuredClassKey(request);
    QVERIFY(key);
    for (const QString& id : request.StudentIds) {
        const TTrueValues v = key->Students.value(id);
        QVERIFY(v.value(ThresholdQuantity) > 1 && v.value(ThresholdQuantity) < 50);
        QVERIFY(v.value(RheobaseQuantity) > 0.5 &&
                v.value(RheobaseQuantity) < v.value(ThresholdQuantity));
        QVERIFY(v.value(ChronaxieQuantity) > 0.05 && v.value(ChronaxieQuantity) < 5);
        // The block acts on the conductance as 1 / (1 + C / EC50): the fitted IC50 on the
        // target current is the student's own EC50.
        const model::TPreparation nerve = StudentNerve(key->Class, id);
        for (size_t i = 0; i < key->Unknowns.size(); i++) {
            const student::TUnknown& u = key->Unknowns[i];
            const QString q = Ic50Quantity(QString::fromStdString(u.Compound.Name));
            QCOMPARE(v.contains(q), u.Profile != model::TCompoundProfile::NoEffect);
            if (!v.contains(q))
                continue;
            const model::TDrug& d = nerve.Drugs[model::LidocaineIndex + 1 + i];
            const double ec50 =
                u.Profile == model::TCompoundProfile::PotassiumBlocker ? d.EC50_GK : d.EC50_GNa;
            QVERIFY2(std::fabs(v.value(q) / ec50 - 1) < 0.05,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(q).arg(v.value(q)).arg(ec50)));
        }
    }
    QVERIFY(key->Students.value("A1").value(ThresholdQuantity) !=
            key->Students.value("B2").value(ThresholdQuantity));
}

void MarkingTest::measurementsPassNeighboursDoNot_data() {
    QTest::addColumn<quint64>("seed");
    QTest::newRow("class 20261212") << quint64(20261212);
    QTest::newRow("class 7") << quint64(7);
}

void MarkingTest::measurementsPassNeighboursDoNot() {
    // A class of 30 as --make-class makes it: four unknowns, one of each kind, the default
    // variation and tolerance, true answers from the protocols.
    QFETCH(quint64, seed);
    TMakeClassRequest request;
    request.Name = "Spread";
    request.Seed = seed;
    for (int i = 1; i <= 30; i++)
        request.StudentIds.append(Id(i));
    QString error;
    const auto key = MeasuredClassKey(request, &error);
    QVERIFY2(key, qPrintable(error));
    QCOMPARE(key->Tolerance, DefaultTolerance);
    const QStringList quantities = key->NumericQuantities();
    QCOMPARE(int(quantities.size()), 3 + 3);

    // Each student runs the protocols with their defaults on the nerve of their own session; the
    // clamp reads the sodium and the potassium current alike. Every result is right.
    auto value = [](const protocols::TResult& r, const char* item) -> std::optional<double> {
        for (const protocols::TSummaryItem& s : r.Summary)
            if (s.Key == item)
                return s.Value;
        return std::nullopt;
    };
    const int firstUnknown = model::LidocaineIndex + 1;
    std::vector<QMap<QString, std::optional<double>>> measured(request.StudentIds.size());
    testing::AllCores().ParallelFor(int(request.StudentIds.size()), [&](int student) {
        TExperimentCore session(1);
        StartStudentSession(session, key->Class, request.StudentIds.at(student), nullptr);
        const model::TPreparation& nerve = session.Preparation();
        auto& m = measured[static_cast<size_t>(student)];
        m[ThresholdQuantity] =
            value(protocols::RunProtocol("threshold", nerve, {}, -1), "threshold_nA");
        const protocols::TResult sd = protocols::RunProtocol("strength-duration", nerve, {}, -1);
        m[RheobaseQuantity] = value(sd, "rheobase_nA");
        m[ChronaxieQuantity] = value(sd, "chronaxie_ms");
        for (size_t i = 0; i < key->Unknowns.size(); i++) {
            const student::TUnknown& u = key->Unknowns[i];
            if (u.Profile == model::TCompoundProfile::NoEffect)
                continue;
            m[Ic50Quantity(QString::fromStdString(u.Compound.Name))] = value(
                protocols::RunProtocol("clamp-concentration", nerve, {},
                                       firstUnknown + static_cast<int>(i)),
                u.Profile == model::TCompoundProfile::PotassiumBlocker ? "ic50_k_M" : "ic50_na_M");
        }
    });
    for (qsizetype s = 0; s < request.StudentIds.size(); s++) {
        const QString& id = request.StudentIds.at(s);
        const TTrueValues truth = key->Students.value(id);
        for (const QString& q : quantities) {
            const std::optional<double> m = measured[static_cast<size_t>(s)].value(q);
            QVERIFY2(m && WithinTolerance(*m, truth.value(q), key->Tolerance),
                     qPrintable(QStringLiteral("%1 %2: measured %3, true %4")
                                    .arg(id, q)
                                    .arg(m.value_or(qQNaN()))
                                    .arg(truth.value(q))));
        }
    }

    // A neighbour's true value, handed in as one's own, is seldom right: for every quantity in at
    // most 15 % of the ordered pairs of students.
    for (const QString& q : quantities) {
        std::vector<double> v;
        for (const QString& id : request.StudentIds)
            v.push_back(key->Students.value(id).value(q));
        int pairs = 0, passed = 0;
        double mean = 0, squares = 0;
        for (size_t i = 0; i < v.size(); i++) {
            mean += v[i] / static_cast<double>(v.size());
            for (size_t j = 0; j < v.size(); j++) {
                if (i == j)
                    continue;
                ++pairs;
                passed += WithinTolerance(v[j], v[i], key->Tolerance);
            }
        }
        for (double x : v)
            squares += (x - mean) * (x - mean);
        const double cv = std::sqrt(squares / static_cast<double>(v.size() - 1)) / mean;
        const double rate = static_cast<double>(passed) / pairs;
        qInfo("%-16s CV %4.1f %%, a neighbour's value right in %4.1f %% of pairs", qPrintable(q),
              100 * cv, 100 * rate);
        QVERIFY2(rate <= 0.15, qPrintable(q));
    }
}

void MarkingTest::sessionRevealsNothing() {
    TMakeClassRequest request;
    request.Name = "Quiet";
    request.Seed = 8;
    const auto key = NewClassKey(request, {}, nullptr);
    QVERIFY(key);
    QTemporaryDir dir;
    const QString file = dir.filePath("S1.tvl");
    Record(key->Class, "S1", file, 3);

    // A script of the session: what it prints, and what it writes.
    TExperimentCore core(3);
    QVERIFY(StartStudentSession(core, key->Class, "S1", nullptr));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    TScriptRunner runner(core, outStream, errStream);
    const QString csv = dir.filePath("S1.csv");
    QCOMPARE(runner.RunText(QStringLiteral("record 5 ms\ndrug X 1e-6 M\nrecord 5 ms\n"
                                           "export-responses \"%1\"\n")
                                .arg(csv),
                            "class.tvs"),
             0);
    // The nerve's drawn values are the class's task: the command that prints them refuses.
    QCOMPARE(runner.RunText("preparation\n", "peek.tvs"), 1);
    QVERIFY2(err.contains("peek.tvs:1: 'preparation' is not available in a class session"),
             qPrintable(err));

    const QByteArray bytes =
        testing::ReadAll(file) + testing::ReadAll(csv) + out.toUtf8() + err.toUtf8();
    for (int p = 0; p < model::NumCompoundProfiles; p++)
        QVERIFY(!bytes.contains(student::ProfileName(static_cast<model::TCompoundProfile>(p))));
    for (const student::TUnknown& u : key->Unknowns) {
        if (!u.PotencyM)
            continue;
        QVERIFY(!bytes.contains(QByteArray::number(*u.PotencyM, 'g', 3)));
        QVERIFY(!bytes.contains(QByteArray::number(*u.PotencyM, 'g', 3).toUpper()));
    }
}

// A right number counts only when a recording that replays holds the measurement that gave it:
// the threshold the student's own protocol run printed scores, the rheobase copied from
// elsewhere (here: the key itself) does not.
void MarkingTest::answersNeedTheirMeasurement() {
    TMakeClassRequest request;
    request.Name = "Evidence";
    request.Seed = 77;
    request.Unknowns = 0;
    request.StudentIds = {"S001"};
    const auto key = MeasuredClassKey(request);
    QVERIFY(key);
    QTemporaryDir dir;
    TExperimentCore core(5);
    QString error;
    QVERIFY2(StartStudentSession(core, key->Class, "S001", &error), qPrintable(error));
    QString out, err;
    QTextStream o(&out), e(&err);
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TScriptRunner runner(core, o, e);
    const int status =
        runner.RunText("record 5 ms\nthreshold\nrecord 5 ms\nsave S001_run1.tvl\n", "s.tvs");
    QDir::setCurrent(old);
    QVERIFY2(status == 0, qPrintable(err));
    const auto printed = SummaryLineValue(out.toStdString(), "threshold_nA");
    QVERIFY2(printed, qPrintable(out));
    TTrueValues answers = key->Students.value("S001");
    answers[ThresholdQuantity] = *printed;
    WriteAnswers(dir.filePath("S001.csv"), "S001", *key, answers);

    const TMarking m = MarkSubmissions(*key, dir.path(), ReplayAsStudent, testing::AllCores());
    QMap<QString, TMarkRow> rows;
    for (const TMarkRow& r : m.Rows)
        rows.insert(r.Quantity, r);
    QVERIFY2(rows.value("recording").Ok, qPrintable(rows.value("recording").Note));
    QVERIFY2(rows.value(ThresholdQuantity).Ok, qPrintable(rows.value(ThresholdQuantity).Note));
    QVERIFY(!rows.value(RheobaseQuantity).Ok);
    QCOMPARE(rows.value(RheobaseQuantity).Note, QStringLiteral("no recorded measurement"));
}

// A student's text that a spreadsheet would run as a formula reaches marks.csv as text; numbers,
// negative ones too, stay numbers.
void MarkingTest::formulasStayText() {
    TMarking m;
    m.Rows.push_back({"S001", ThresholdQuantity, "=HYPERLINK(\"http://x\",\"5\")", "5", false, {}});
    m.Rows.push_back({"S001", RheobaseQuantity, "-4.5", "4.4", false, {}});
    m.Rows.push_back({"S001", "X.identity", "@SUM(A1)", "no effect", false, {}});
    m.Rows.push_back({"S001", "Y.identity", "+1+1", "no effect", false, {}});
    const QByteArray csv = MarksCsv(m);
    QVERIFY2(csv.contains(",\"'=HYPERLINK(\"\"http://x\"\",\"\"5\"\")\","), csv.constData());
    QVERIFY(csv.contains(",-4.5,"));
    QVERIFY(csv.contains(",'@SUM(A1),"));
    QVERIFY(csv.contains(",'+1+1,"));
}

QTEST_GUILESS_MAIN(MarkingTest)
#include "MarkingTest.moc"
