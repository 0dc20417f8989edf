/*
 * Marks a folder of handed-in work against a class key. MarkSubmissions gives each answers file
 * (ID.csv) and recording (ID*.tvl) to a student of the key by case-folded ID and replays every
 * recording through the caller's replay function, serially or on the run's threads. It then checks
 * each numeric answer and each unknown's identity against the key. An answer counts only when a
 * recording that replays exactly holds the measurement behind it, which Measured and
 * IdentityMeasured decide. CopiedFrom flags answer sets that match another student's true values,
 * and MarksCsv and GradesCsv write the rows and grades the marking collects.
 */
#include "Marking.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

#include "Answers.h"
#include "Format.h"

namespace tavrel::classroom {

namespace {

// Files handed in are read only when they are plain files: no link (which may lead anywhere), no
// pipe or device (QDir lists those only with QDir::System).
constexpr QDir::Filters SubmittedFiles = QDir::Files | QDir::NoSymLinks;

// A true value in the marks file, written as it always has been ("1.02346e-07").
QString Number(double v) {
    return QString::fromStdString(text::FormatSignificant(v, 6, '.', text::TNumberStyle::Marks));
}

// Worked cases: "-3.5" parses as a number and stays as it is, and "=SUM(A1)" becomes "'=SUM(A1)".
// A field holding a comma, quote, newline or carriage return is wrapped in quotes with its inner
// quotes doubled, so a"b,c is written as "a""b,c".
QString CsvField(const QString& text) {
    // A spreadsheet takes a cell that starts with = + - @ (or a tab or carriage return before
    // them) for a formula: a student's text could run one on the teacher's machine. Such a text,
    // unless it is a plain number, is kept as text by a leading apostrophe.
    QString s = text;
    bool isNumber = false;
    s.toDouble(&isNumber);
    if (!s.isEmpty() && QStringLiteral("=+-@\t\r").contains(s.front()) && !isNumber)
        s.prepend(u'\'');
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The ID an answers file's name gives (ID.csv, the extension in any case), folded; none for
// another file and for what marking writes.
std::optional<QString> AnswersFileId(const QString& file) {
    const QString folded = FoldedId(file);
    // MarkingOutput compares the unfolded name exactly, so only marks.csv and grades.csv in that
    // very spelling are excluded here.
    if (!folded.endsWith(QLatin1String(".CSV")) || MarkingOutput(file))
        return std::nullopt;
    // chopped(4) drops the four-character extension, leaving the folded ID.
    return folded.chopped(4);
}

// The answer given for `quantity`; none when it was not given.
const student::TAnswer* Given(const student::TAnswers& answers, const QString& quantity) {
    // The answers are keyed by std::string, so the quantity name is converted before the lookup; a
    // missing key gives nullptr rather than an empty answer.
    const auto at = answers.Values.find(quantity.toStdString());
    return at == answers.Values.end() ? nullptr : &at->second;
}

// One student's work as marking gathers it. Answers is empty when no single answers file could be
// read, and AnswersError then says why. Replays runs parallel to Recordings, one slot per file at
// the same index.
struct TStudentWork {
    QString Id;
    std::optional<student::TAnswers> Answers;
    QString AnswersError;
    QStringList Recordings;
    std::vector<TReplayCheck> Replays;
};

// Every student's true value of each quantity, in ascending order: the students whose value lies
// near a reported one are found by bisection, not by looking at every student.
using TTruthIndex = QHash<QString, std::vector<std::pair<double, QString>>>;
// Pairs sort by value and then by ID, so equal values keep a fixed order between runs.
TTruthIndex IndexTruths(const TClassKey& key) {
    TTruthIndex index;
    for (auto s = key.Students.cbegin(); s != key.Students.cend(); ++s)
        for (auto v = s->cbegin(); v != s->cend(); ++v)
            index[v.key()].emplace_back(v.value(), s.key());
    for (auto& values : index)
        std::sort(values.begin(), values.end());
    return index;
}

// The student whose true values the reported numbers match, when that is not the student: every
// number within tolerance of the other's value and nearer to it than to the student's own.
std::optional<QString> CopiedFrom(const TClassKey& key, const TTruthIndex& index,
                                  const TStudentWork& w) {
    if (!w.Answers || !key.Students.contains(w.Id))
        return std::nullopt;
    const TTrueValues& own = key.Students.value(w.Id);
    QList<QPair<double, QString>> reported; // value, quantity
    for (const QString& q : key.NumericQuantities()) {
        const student::TAnswer* a = Given(*w.Answers, q);
        if (a && a->Number && own.contains(q))
            reported.append({*a->Number, q});
    }
    // A single reported number is too little to tell a copy from chance, so at least two numeric
    // answers with true values are needed.
    if (reported.size() < 2)
        return std::nullopt;
    std::optional<QString> best;
    double bestDistance = 0;
    // Only students whose value of the first quantity lies within the tolerance of the reported
    // one can match: those around it in the index.
    const auto& [first, firstQuantity] = reported.front();
    const auto& candidates = index[firstQuantity];
    // If a student's value v is within tolerance t of the reported number x, then |x - v| <= t|v|,
    // so v lies within t|x|/(1-t) of x. For x = 100 and t = 0.05 the reach is about 5.26, and v =
    // 105.26 is exactly at the edge. The denominator is clamped so a tolerance of 1 or more gives
    // a huge reach instead of a division by zero or a sign flip.
    const double reach = key.Tolerance * std::fabs(first) / std::max(1e-300, 1 - key.Tolerance);
    // The empty QString is the smallest second element, so a student whose value equals first -
    // reach exactly is still included.
    auto from = std::lower_bound(candidates.begin(), candidates.end(),
                                 std::pair<double, QString>(first - reach, QString()));
    for (; from != candidates.end() && from->first <= first + reach; ++from) {
        const auto other = key.Students.constFind(from->second);
        // The student's own entry is skipped: matching one's own true values is the expected case,
        // not a copy.
        if (other == key.Students.cend() || other.key() == w.Id)
            continue;
        bool matches = true;
        double distance = 0;
        for (const auto& [value, q] : reported) {
            if (!other->contains(q)) {
                matches = false;
                break;
            }
            const double theirs = other->value(q), mine = own.value(q);
            const double dTheirs = std::fabs(value - theirs), dMine = std::fabs(value - mine);
            // The strict comparison means a number that is as near the student's own value as the
            // other's does not count toward a copy.
            if (!WithinTolerance(value, theirs, key.Tolerance) || !(dTheirs < dMine)) {
                matches = false;
                break;
            }
            // The relative deviations are summed over all reported quantities. The candidate with
            // the smallest sum wins, and an exact tie goes to the lower ID.
            distance += dTheirs / std::fabs(theirs);
        }
        if (matches && (!best || distance < bestDistance ||
                        (distance == bestDistance && other.key() < *best))) {
            best = other.key();
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

namespace {

// Only a parameter given exactly one value is returned; a parameter swept over several values
// yields none.
std::optional<double> Param(const TProtocolRun& run, const std::string& name) {
    for (const auto& [param, values] : run.Params)
        if (param == name && values.size() == 1)
            return values.front();
    return std::nullopt;
}

// Runs of `name` (on `drug`, where given) among the recordings that replay exactly.
template <typename F>
bool AnyRun(const std::vector<TReplayCheck>& checks, const char* name, std::optional<int32_t> drug,
            F&& gives) {
    // Checks that did not replay exactly are ignored, so measurements in a recording that differs
    // on replay never count.
    for (const TReplayCheck& c : checks)
        if (c.Ok)
            for (const TProtocolRun& run : c.Runs)
                if (run.Name == name && (!drug || run.Drug == *drug) && gives(run))
                    return true;
    return false;
}

} // namespace

bool Measured(const TClassKey& key, const std::vector<TReplayCheck>& checks,
              const QString& quantity, double value) {
    const double tolerance = key.Tolerance;
    // printed(k) builds a predicate that copies value and tolerance. It accepts a run whose
    // summary line k is within tolerance of the reported value.
    auto printed = [&](const char* summaryKey) {
        return [=](const TProtocolRun& run) {
            const auto v = SummaryLineValue(run.Summary, summaryKey);
            return v && WithinTolerance(value, *v, tolerance);
        };
    };
    if (quantity == QLatin1String(ThresholdQuantity)) {
        // A run with no single duration parameter is taken as run at ThresholdDurationMs, the
        // default that value_or supplies.
        const auto atDuration = [&](const TProtocolRun& run) {
            return Param(run, "duration").value_or(ThresholdDurationMs) == ThresholdDurationMs &&
                   printed("threshold_nA")(run);
        };
        if (AnyRun(checks, "threshold", std::nullopt, atDuration))
            return true;
        // By hand: a pulse that fired and a weaker one that did not, both as near as the
        // tolerance allows.
        std::optional<double> lowestFired, highestSilent;
        for (const TReplayCheck& c : checks) {
            if (!c.Ok)
                continue;
            for (const analysis::TResponse& r : c.Responses) {
                // Only uncut, drug-free responses at ThresholdDurationMs that record whether they
                // fired, with a stimulus within tolerance of the reported value, take part.
                if (!r.Fired || !r.StimulusNA || !r.DurationMs || r.Cut ||
                    !r.Acting.Drugs.empty() ||
                    std::fabs(*r.DurationMs - ThresholdDurationMs) > 1e-6 ||
                    !WithinTolerance(*r.StimulusNA, value, tolerance))
                    continue;
                if (*r.Fired)
                    lowestFired = std::min(lowestFired.value_or(*r.StimulusNA), *r.StimulusNA);
                else
                    highestSilent = std::max(highestSilent.value_or(*r.StimulusNA), *r.StimulusNA);
            }
        }
        // Example with value 10 and tolerance 0.05: a silent pulse at 9.8 nA and a firing one at
        // 10.2 nA pass. A firing pulse at 9.8 with a silent one at 10.2 fail, because the bracket
        // is inverted.
        return lowestFired && highestSilent && *highestSilent < *lowestFired;
    }
    if (quantity == QLatin1String(RheobaseQuantity))
        return AnyRun(checks, "strength-duration", std::nullopt, printed("rheobase_nA"));
    if (quantity == QLatin1String(ChronaxieQuantity))
        return AnyRun(checks, "strength-duration", std::nullopt, printed("chronaxie_ms"));
    // An IC50 quantity is tied to unknown i by the compound's name. The run must be on that
    // unknown's drug index, and either the sodium or the potassium IC50 it printed may match.
    for (size_t i = 0; i < key.Unknowns.size(); i++)
        if (quantity == Ic50Quantity(QString::fromStdString(key.Unknowns[i].Compound.Name)))
            return AnyRun(checks, "clamp-concentration", model::ExtraDrugIndex(static_cast<int>(i)),
                          [&](const TProtocolRun& run) {
                              return printed("ic50_na_M")(run) || printed("ic50_k_M")(run);
                          });
    // Any quantity that none of the cases above names is never measured.
    return false;
}

bool IdentityMeasured(const TClassKey& key, const std::vector<TReplayCheck>& checks, int unknown,
                      model::TCompoundProfile profile) {
    // An unknown index outside the key gives false, not an out-of-range access.
    if (unknown < 0 || static_cast<size_t>(unknown) >= key.Unknowns.size())
        return false;
    const int32_t drug = model::ExtraDrugIndex(unknown);
    auto any = [](const TProtocolRun&) { return true; };
    if (!AnyRun(checks, "clamp-concentration", drug, any))
        return false;
    // Only the two sodium-blocker profiles also need a clamp-train run; every other profile is
    // settled by clamp-concentration alone.
    const bool sodium = profile == model::TCompoundProfile::SodiumBlocker ||
                        profile == model::TCompoundProfile::UseDependentSodiumBlocker;
    return !sodium || AnyRun(checks, "clamp-train", drug, any);
}

bool WithinTolerance(double reported, double truth, double tolerance) {
    // The tolerance is relative to the true value: with truth 2.0 and tolerance 0.1, 2.1 passes
    // and 2.3 fails. A true value of 0 accepts only an exact 0. NaN and infinite reports always
    // fail.
    return std::isfinite(reported) && std::fabs(reported - truth) <= tolerance * std::fabs(truth);
}

QStringList SubmittedIds(const QString& folder) {
    QStringList ids;
    QSet<QString> seen; // folded
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.csv")}, SubmittedFiles, QDir::Name);
    for (const QString& file : files) {
        const std::optional<QString> folded = AnswersFileId(file);
        if (!folded || seen.contains(*folded))
            continue;
        const QString id = file.chopped(4);
        // A name that is not a valid ID is not recorded as seen, so it cannot hide a later
        // spelling of the same folded name.
        if (!student::ValidStudentId(id.toStdString()))
            continue;
        seen.insert(*folded);
        ids.append(id);
    }
    return ids;
}

TMarking MarkSubmissions(const TClassKey& key, const QString& folder, const TReplayFn& replay,
                         const protocols::TRun& run) {
    TMarking marking;
    const QDir dir(folder);
    std::vector<TStudentWork> work;
    // One entry per key student, in the key's iteration order. The vector is not resized after
    // this, so the pointers taken below stay valid.
    for (auto s = key.Students.cbegin(); s != key.Students.cend(); ++s)
        work.push_back({s.key(), {}, {}, {}, {}});

    // IDs ignore case, and so do the names of the files handed in: S001.csv and s001_run1.tvl
    // are S001's. Each recording belongs to the longest ID its name starts with.
    QHash<QString, TStudentWork*> byId; // folded ID
    for (TStudentWork& w : work)
        byId.insert(FoldedId(w.Id), &w);
    QHash<TStudentWork*, QStringList> answerFiles;
    const QStringList files = dir.entryList({QStringLiteral("*.tvl"), QStringLiteral("*.csv")},
                                            SubmittedFiles, QDir::Name);
    // What the folder holds under those names that is not a plain file (a link, which may lead
    // out of the folder; a pipe, a device) is never opened.
    for (const QFileInfo& odd : dir.entryInfoList(
             {QStringLiteral("*.tvl"), QStringLiteral("*.csv")},
             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if ((odd.isSymLink() || !odd.isFile()) && !MarkingOutput(odd.fileName()))
            marking.Warnings.append(
                QCoreApplication::translate("tavrel::classroom", "%1 is not a plain file: not read")
                    .arg(odd.fileName()));
    for (const QString& file : files) {
        const QString folded = FoldedId(file);
        // A CSV matches a student only by its whole folded ID. A marking output gets no ID and no
        // warning, so marks.csv and grades.csv are skipped silently.
        if (folded.endsWith(QLatin1String(".CSV"))) {
            const std::optional<QString> id = AnswersFileId(file);
            if (TStudentWork* owner = id ? byId.value(*id) : nullptr)
                answerFiles[owner].append(file);
            else if (id)
                marking.Warnings.append(
                    QCoreApplication::translate("tavrel::classroom",
                                                "%1 belongs to no student of the key")
                        .arg(file));
            continue;
        }
        // The longest ID the name starts with: IDs are at most 64 characters.
        TStudentWork* owner = nullptr;
        // Trying lengths from the longest down settles overlapping IDs. With students S1 and S10,
        // "S10_run1.tvl" matches S10 at length 3 before S1 is tried at length 2.
        for (qsizetype n = std::min<qsizetype>(folded.size(), 64); n > 0 && !owner; --n)
            owner = byId.value(folded.left(n));
        if (owner)
            owner->Recordings.append(file);
        else
            marking.Warnings.append(QCoreApplication::translate(
                                        "tavrel::classroom", "%1 belongs to no student of the key")
                                        .arg(file));
    }

    // Answers, then every recording replayed, spread over the run's threads.
    for (TStudentWork& w : work) {
        // Only exactly one file is read. S001.csv and s001.CSV both fold to S001, so together they
        // give the "more than one" error listing both.
        const QStringList answers = answerFiles.value(&w);
        if (answers.size() == 1)
            w.Answers = ReadAnswersFile(dir.filePath(answers.first()), w.Id, &w.AnswersError);
        else if (answers.isEmpty())
            w.AnswersError =
                QCoreApplication::translate("tavrel::classroom", "no answers file %1.csv")
                    .arg(w.Id);
        else // which one counts is not for the marking to guess
            w.AnswersError =
                QCoreApplication::translate("tavrel::classroom", "more than one answers file: %1")
                    .arg(answers.join(QStringLiteral(", ")));
        // Sizing Replays before any job runs lets each job write its own slot without the vector
        // reallocating under another thread.
        w.Replays.resize(static_cast<size_t>(w.Recordings.size()));
    }
    // Jobs are flattened to (student, recording) pairs, so ParallelFor spreads single recordings
    // rather than whole students.
    std::vector<std::pair<int, int>> jobs; // student, recording
    for (size_t s = 0; s < work.size(); s++)
        for (int r = 0; r < work[s].Recordings.size(); r++)
            jobs.emplace_back(static_cast<int>(s), r);
    std::mutex reporting;
    int replayed = 0;
    // Each job writes only its own Replays slot, so the slot needs no lock. Only the shared
    // counter and the Progress call are serialised, which makes reports arrive one at a time and
    // counting up.
    const auto replayOne = [&](int j) {
        TStudentWork& w = work[static_cast<size_t>(jobs[static_cast<size_t>(j)].first)];
        const int r = jobs[static_cast<size_t>(j)].second;
        w.Replays[static_cast<size_t>(r)] = replay(dir.filePath(w.Recordings.at(r)), key, w.Id);
        const std::lock_guard lock(reporting);
        ++replayed;
        if (run.Progress)
            run.Progress(replayed, static_cast<int>(jobs.size()));
    };
    // Without a replay function every slot keeps its default TReplayCheck, not Ok and with an
    // empty note, so every recording is marked as not replaying.
    if (replay && run.ParallelFor)
        run.ParallelFor(static_cast<int>(jobs.size()), replayOne);
    else if (replay)
        for (int j = 0; j < static_cast<int>(jobs.size()); j++)
            replayOne(j);

    const TTruthIndex truths = IndexTruths(key);
    for (const TStudentWork& w : work) {
        const size_t firstRow = marking.Rows.size();
        // Every work entry comes from the key's students, so this lookup finds that student's true
        // values.
        const TTrueValues& truth = key.Students.value(w.Id);
        int right = 0, asked = 0;
        auto add = [&](const QString& quantity, const QString& reported, const QString& trueText,
                       bool ok, const QString& note) {
            marking.Rows.push_back({w.Id, quantity, reported, trueText, ok, note});
        };
        // An unreadable or missing answers set gives a single "answers" row carrying the reason;
        // right and asked stay 0.
        if (!w.Answers) {
            add(QStringLiteral("answers"), {}, {}, false, w.AnswersError);
        } else {
            for (const QString& q : key.NumericQuantities()) {
                ++asked;
                const student::TAnswer* a = Given(*w.Answers, q);
                const QString text = a ? QString::fromStdString(a->Text) : QString();
                const bool known = truth.contains(q);
                const QString trueText = known ? Number(truth.value(q)) : QString();
                if (!a) {
                    add(q, {}, trueText, false,
                        QCoreApplication::translate("tavrel::classroom", "not reported"));
                } else if (!a->Number) {
                    add(q, text, trueText, false,
                        QCoreApplication::translate("tavrel::classroom", "not a number"));
                } else if (!known) {
                    add(q, text, {}, false,
                        QCoreApplication::translate("tavrel::classroom",
                                                    "the key holds no true value"));
                } else {
                    // The signed relative error feeds the note: reported 11 against truth 10 gives
                    // 0.1, shown as "off by 10 %".
                    const double off = (*a->Number - truth.value(q)) / std::fabs(truth.value(q));
                    const bool correct = WithinTolerance(*a->Number, truth.value(q), key.Tolerance);
                    // A right number counts only with the measurement that gave it.
                    const bool measured = correct && Measured(key, w.Replays, q, *a->Number);
                    // The bool adds 1 only for an answer that is both within tolerance and backed
                    // by a replayed measurement.
                    right += measured;
                    add(q, text, trueText, measured,
                        !correct ? QCoreApplication::translate("tavrel::classroom", "off by %1 %")
                                       .arg(QString::number(100 * off, 'f', 0))
                        : measured ? QString()
                                   : QCoreApplication::translate("tavrel::classroom",
                                                                 "no recorded measurement"));
                }
            }
            // Each unknown in the key is asked for its identity, including those with no IC50
            // among the true values.
            for (size_t ui = 0; ui < key.Unknowns.size(); ui++) {
                const student::TUnknown& u = key.Unknowns[ui];
                ++asked;
                const QString q = IdentityQuantity(QString::fromStdString(u.Compound.Name));
                const QString trueText = QString::fromUtf8(student::ProfileName(u.Profile));
                const student::TAnswer* a = Given(*w.Answers, q);
                if (!a) {
                    add(q, {}, trueText, false,
                        QCoreApplication::translate("tavrel::classroom", "not reported"));
                    continue;
                }
                const QString given = QString::fromStdString(a->Text);
                const auto profile = student::ProfileFromName(a->Text);
                // The answer must name a profile the key's names recognise and equal the key's
                // profile. IdentityMeasured then receives that same profile.
                const bool named = profile && *profile == u.Profile;
                const bool ok =
                    named && IdentityMeasured(key, w.Replays, static_cast<int>(ui), *profile);
                right += ok;
                add(q, given, trueText, ok,
                    ok        ? QString()
                    : named   ? QCoreApplication::translate("tavrel::classroom",
                                                            "no recorded measurement")
                    : profile ? QCoreApplication::translate("tavrel::classroom", "another profile")
                              : QCoreApplication::translate("tavrel::classroom",
                                                            "names none of the four profiles"));
            }
            // The copy check runs only for answers that were read and adds a second "answers" row,
            // which later becomes a flag and part of the summary.
            if (const auto from = CopiedFrom(key, truths, w))
                add(QStringLiteral("answers"), {}, {}, false,
                    QCoreApplication::translate("tavrel::classroom", "matches student %1")
                        .arg(*from));
        }
        // This count covers only this student's recordings and feeds both the grade and the
        // summary.
        int replayed = 0;
        for (int r = 0; r < w.Recordings.size(); r++) {
            const TReplayCheck& c = w.Replays[static_cast<size_t>(r)];
            replayed += c.Ok;
            add(QStringLiteral("recording"), w.Recordings.at(r), {}, c.Ok,
                c.Ok ? QCoreApplication::translate("tavrel::classroom", "replays exactly")
                     : c.Note);
        }
        if (w.Recordings.isEmpty())
            add(QStringLiteral("recording"), {}, {}, false,
                QCoreApplication::translate("tavrel::classroom", "no recording submitted"));

        TGrade grade{w.Id, right, asked, replayed, {}};
        // Without answers the total still counts every numeric quantity and every unknown. The
        // grade is then 0 of the full total rather than 0 of 0, which keeps its percent
        // comparable.
        if (!w.Answers)
            grade.Total = static_cast<int>(key.NumericQuantities().size() + key.Unknowns.size());
        // Only this student's rows are scanned, starting at firstRow. Every "answers" row and each
        // failed recording become flags, such as "S001_run2.tvl: " plus the replay note. A row
        // with no file name, such as "no recording submitted", gives its note alone.
        for (size_t i = firstRow; i < marking.Rows.size(); i++) {
            const TMarkRow& row = marking.Rows[i];
            if (row.Quantity == QLatin1String("answers") ||
                (row.Quantity == QLatin1String("recording") && !row.Ok))
                grade.Flags.append(row.Reported.isEmpty() ? row.Note
                                                          : row.Reported + QStringLiteral(": ") +
                                                                row.Note);
        }
        marking.Grades.push_back(std::move(grade));

        QString line = w.Answers ? QCoreApplication::translate("tavrel::classroom",
                                                               "%1: %2 of %3 answers right")
                                       .arg(w.Id)
                                       .arg(right)
                                       .arg(asked)
                                 : QCoreApplication::translate("tavrel::classroom", "%1: %2")
                                       .arg(w.Id, w.AnswersError);
        line += QCoreApplication::translate("tavrel::classroom", "; %1 of %2 recordings replay")
                    .arg(replayed)
                    .arg(w.Recordings.size());
        for (size_t i = firstRow; i < marking.Rows.size(); i++) {
            const TMarkRow& row = marking.Rows[i];
            // When answers were read, the only "answers" rows are copy notes. When they were not,
            // the error is already in the line, so it is not repeated.
            if (row.Quantity == QLatin1String("answers") && w.Answers)
                line += QStringLiteral("; ") + row.Note;
        }
        marking.Summary.append(line);
    }
    return marking;
}

bool MarkingOutput(const QString& fileName) {
    // The comparison is exact and case-sensitive.
    return fileName == QLatin1String(MarksFileName) || fileName == QLatin1String(GradesFileName);
}

// Percent has one decimal, so 7 of 9 gives 77.8, and a total of 0 gives "0.0". The numbers are
// written bare; the IDs and the "; "-joined flags go through CsvField.
QByteArray GradesCsv(const TMarking& marking) {
    QString csv = QStringLiteral("student_id,score,total,percent,recordings_replayed,flags\n");
    for (const TGrade& g : marking.Grades)
        csv += QStringList{CsvField(g.StudentId),
                           QString::number(g.Score),
                           QString::number(g.Total),
                           g.Total > 0 ? QString::number(100.0 * g.Score / g.Total, 'f', 1)
                                       : QStringLiteral("0.0"),
                           QString::number(g.Replayed),
                           CsvField(g.Flags.join(QStringLiteral("; ")))}
                   .join(u',') +
               u'\n';
    // The CSV text is returned as UTF-8 bytes.
    return csv.toUtf8();
}

// One line per row in marking order, with ok written as 1 or 0 and every text field passed through
// CsvField.
QByteArray MarksCsv(const TMarking& marking) {
    QString csv = QStringLiteral("student_id,quantity,reported,true,ok,note\n");
    for (const TMarkRow& r : marking.Rows)
        csv += QStringList{CsvField(r.StudentId),
                           CsvField(r.Quantity),
                           CsvField(r.Reported),
                           CsvField(r.True),
                           r.Ok ? QStringLiteral("1") : QStringLiteral("0"),
                           CsvField(r.Note)}
                   .join(u',') +
               u'\n';
    return csv.toUtf8();
}

} // namespace tavrel::classroom
