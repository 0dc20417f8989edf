/*
 * Builds the callbacks a replay calls to give a recording its nerve, and turns a replay's verdict
 * into a sentence. NerveOfRecordedClass takes the class and ID from the recording itself, while
 * NerveOfClass and ReplayAsStudent take the class from the teacher's side and check the recording
 * against it: the first refuses a mismatch, the second replays anyway and notes it. Each callback
 * that accepts a recording ends in ApplyStudent, which sets the nerve without starting a fresh
 * experiment. ReplayAsStudent gathers every problem of one file into a single note joined by "; ".
 */
#include "ClassReplay.h"

#include <QCoreApplication>

#include "ClassSession.h"

namespace tavrel::classroom {

namespace {

// A class is its name and its seed: the one draws every student's nerve, the other tells the
// teacher which class it is.
bool RecordedIn(const TClassRecord& recorded, const student::TClassInfo& info) {
    // Both must match: the same name with another seed draws other nerves, so it is another class.
    return recorded.ClassSeed == info.Seed && recorded.ClassName == info.Name;
}

} // namespace

// A recording without a class record gets no problem and no ApplyStudent call, so the recorder
// keeps the nerve it already has.
TReplayNerve NerveOfRecordedClass() {
    return [](TRecorder& core, const TRecordingRecord& record) -> std::optional<std::string> {
        if (!record.Class)
            return std::nullopt;
        student::TClassFileFault fault{};
        // The class file stored in the recording is parsed afresh; on failure `fault` says why and
        // becomes part of the returned reason.
        const auto info = student::ParseClassFile(record.Class->ClassFile, &fault);
        if (!info)
            return std::string("the recording's class does not read: ") +
                   student::ClassFileFaultText(fault);
        const QString id = QString::fromStdString(record.Class->StudentId);
        // Checked here because ApplyStudent requires a valid ID and would otherwise build a nerve
        // from it.
        if (!student::ValidStudentId(id.toStdString()))
            return std::string("the recording's student ID is not valid");
        ApplyStudent(core, *info, id);
        return std::nullopt;
    };
}

// `info` is captured by value, so the callback stays usable after the caller's class info is gone.
TReplayNerve NerveOfClass(const student::TClassInfo& info) {
    return [info](TRecorder& core,
                  const TRecordingRecord& record) -> std::optional<std::string> {
        if (!record.Class)
            return QCoreApplication::translate(
                       "tavrel::classroom",
                       "checked against the class %1: not recorded in a class session")
                .arg(QString::fromStdString(info.Name))
                .toStdString();
        const QString id = QString::fromStdString(record.Class->StudentId);
        if (!student::ValidStudentId(id.toStdString()))
            return std::string("the recording's student ID is not valid");
        // The names are compared again only to choose the sentence: equal names here mean the
        // seeds differ.
        if (!RecordedIn(*record.Class, info)) {
            const QString recordedName = QString::fromStdString(record.Class->ClassName);
            const QString name = QString::fromStdString(info.Name);
            const QString why =
                record.Class->ClassName == info.Name
                    ? QCoreApplication::translate(
                          "tavrel::classroom",
                          "checked as student %1 of the class %2: recorded in another class of "
                          "the same name (made with another seed)")
                          .arg(id, name)
                    : QCoreApplication::translate(
                          "tavrel::classroom",
                          "checked as student %1 of the class %2: recorded in the class %3")
                          .arg(id, name, recordedName);
            return why.toStdString();
        }
        ApplyStudent(core, info, id);
        return std::nullopt;
    };
}

QString ReplayProblem(const TReplayResult& r) {
    switch (r.Result) {
    // An empty string means no problem; callers append the sentence only for the other verdicts.
    case TReplayResult::Verdict::Exact:
        return {};
    case TReplayResult::Verdict::Differs:
        // The time is the sample index times the sample interval: with an interval of 0.1 ms,
        // sample 250 shows as "25.00". A side that has no sample at that index reads "missing".
        return QCoreApplication::translate(
                   "tavrel::classroom",
                   "does not replay: sample %1 (at %2 ms) is %3 in the file but %4 in the replay")
            .arg(r.FirstDifference)
            .arg(QString::number(r.FirstDifference * TExperimentCore::SampleIntervalMs, 'f', 2))
            .arg(r.StoredValue ? QString::number(*r.StoredValue)
                               : QCoreApplication::translate("tavrel::classroom", "missing"),
                 r.ReplayedValue ? QString::number(*r.ReplayedValue)
                                 : QCoreApplication::translate("tavrel::classroom", "missing"));
    // Falls out of the switch to the general sentence, which carries the replay's own problem
    // text.
    case TReplayResult::Verdict::NotReplayable:
        break;
    }
    return QCoreApplication::translate("tavrel::classroom", "cannot be replayed: %1")
        .arg(QString::fromStdString(r.Problem));
}

// The callback does no checking: it only keeps the file's class record, if any, and always applies
// the key's class with `id`, so the replay shows whether the samples match that student's nerve.
TReplayCheck ReplayAsStudent(const QString& file, const TClassKey& key, const QString& id) {
    std::optional<TClassRecord> recorded;
    const TReplayResult r = ReplayFile(
        NativePath(file),
        [&](TRecorder& core, const TRecordingRecord& record) -> std::optional<std::string> {
            recorded = record.Class;
            ApplyStudent(core, key.Class, id);
            return std::nullopt;
        });
    TReplayCheck check;
    check.Ok = r.Result == TReplayResult::Verdict::Exact;
    QStringList notes;
    if (!check.Ok)
        notes.append(ReplayProblem(r));
    // The class notes are skipped only when the replay failed and the callback never saw a class
    // record, since then there is nothing recorded to compare.
    if (r.Result != TReplayResult::Verdict::NotReplayable || recorded) {
        if (!recorded) {
            notes.append(QCoreApplication::translate("tavrel::classroom",
                                                     "not recorded in a class session"));
            check.Ok = false;
        } else if (!RecordedIn(*recorded, key.Class)) {
            notes.append(
                QCoreApplication::translate("tavrel::classroom", "recorded in another class"));
            check.Ok = false;
        } else if (!SameId(QString::fromStdString(recorded->StudentId), id)) {
            notes.append(QCoreApplication::translate("tavrel::classroom", "carries the ID %1")
                             .arg(QString::fromStdString(recorded->StudentId)));
            check.Ok = false;
        }
    }
    check.Note = notes.join(QStringLiteral("; "));
    // Runs and responses are handed on only for a good check, so a file that fails carries nothing
    // to mark.
    if (check.Ok) {
        check.Runs = r.ProtocolRuns;
        check.Responses = r.Responses;
    }
    return check;
}

} // namespace tavrel::classroom
