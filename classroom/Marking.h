// Marking a class: each student's answers against the key's true values, every submitted
// recording replayed on the student's own nerve, and answer sets that match another student's
// true values rather than the student's own. Uses Qt Core; replays run in parallel.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "Analysis.h"
#include "ClassKey.h"
#include "Protocols.h"
#include "RecordingTrailer.h"

namespace tavrel::classroom {

// One row of marks.csv. Quantity "recording": a submitted recording (Reported holds its file
// name); "answers": the answer set as a whole (a missing file, a copied set).
struct TMarkRow {
    QString StudentId;
    QString Quantity;
    QString Reported;
    QString True;
    bool Ok = false;
    QString Note;
};

// The outcome of replaying one recording as the given student of the key's class, and, when it
// replays exactly, the measurements it holds: the protocol runs the replay repeated and the
// responses to the pulses it gave.
struct TReplayCheck {
    bool Ok = false;
    QString Note; // why not ("differs from sample 1234 on", "not from a class session" ...)
    std::vector<TProtocolRun> Runs;
    std::vector<analysis::TResponse> Responses;
};
using TReplayFn =
    std::function<TReplayCheck(const QString& file, const TClassKey& key, const QString& id)>;

// One row of grades.csv: a student's score, for a gradebook.
struct TGrade {
    QString StudentId;
    int Score = 0;      // answers right, each with the recorded measurement that gave it
    int Total = 0;      // answers asked
    int Replayed = 0;   // recordings that replay exactly
    QStringList Flags;  // what the teacher should look at: the answers' fault, a copy, a
                        // recording that does not replay, none submitted
};

struct TMarking {
    std::vector<TMarkRow> Rows; // students in ID order, then files that belong to nobody
    std::vector<TGrade> Grades; // students in ID order
    QStringList Summary;        // one line a student
    QStringList Warnings;       // files in the folder that belong to no student of the key
};

// The students who handed in answers: the ID of every ID.csv in the folder (marks.csv and
// names that are no ID aside), once however many cases it was written in, as first in name order.
// A class made without a list is marked with these.
QStringList SubmittedIds(const QString& folder);

// Marks the folder: ID.csv answers and ID*.tvl recordings of every student in the key (a
// recording belongs to the longest ID its name starts with).
// Only plain files are read (no link, pipe or device; those are named in Warnings). The
// recordings are replayed on the threads of `run.ParallelFor` (serial without one), and its
// Progress hears of each one replayed, one call at a time and counting up.
TMarking MarkSubmissions(const TClassKey& key, const QString& folder, const TReplayFn& replay,
                         const protocols::TRun& run = {});

// Whether the recordings behind `checks` that replay exactly hold a measurement that gives
// `value` for the numeric quantity `quantity`: a protocol run that printed it (threshold at the
// asked duration, strength-duration, clamp-concentration of that compound), within the key's
// tolerance; for the threshold also a pulse of the asked duration that fired and one that did
// not, with no drug acting, both within the tolerance of it.
bool Measured(const TClassKey& key, const std::vector<TReplayCheck>& checks,
              const QString& quantity, double value);
// Whether they hold what identifies the unknown at `unknown` (its index in the key) as
// `profile`: its clamp-concentration run, and for a sodium blocker of either kind its clamp-train
// run as well.
bool IdentityMeasured(const TClassKey& key, const std::vector<TReplayCheck>& checks, int unknown,
                      model::TCompoundProfile profile);

// Whether a reported number is right: within the key's tolerance of the true value.
bool WithinTolerance(double reported, double truth, double tolerance);

// marks.csv: "student_id,quantity,reported,true,ok,note", texts quoted where needed. Written
// into the folder marked, where it is no student's answers.
inline constexpr char MarksFileName[] = "marks.csv";
QByteArray MarksCsv(const TMarking& marking);
// grades.csv: "student_id,score,total,percent,recordings_replayed,flags", one row a student, as
// a gradebook imports it: plain numbers with a decimal point (percent to one decimal), the flags
// in one field separated by "; ". Written beside marks.csv.
inline constexpr char GradesFileName[] = "grades.csv";
QByteArray GradesCsv(const TMarking& marking);
// Whether a file in the folder is one marking writes (marks.csv, grades.csv): no student's work.
bool MarkingOutput(const QString& fileName);

} // namespace tavrel::classroom
