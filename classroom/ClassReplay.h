// Replaying a class session's recordings: the student's nerve rebuilt from the class and the ID,
// then the journal replayed and every sample compared byte for byte.
#pragma once

#include <QString>

#include "ClassKey.h"
#include "Marking.h"
#include "Replay.h"

namespace tavrel::classroom {

// Rebuilds the nerve from the class file and the ID the recording carries (for `tavrel --replay`
// of one file); a recording of no class session replays on the standard nerve.
TReplayNerve NerveOfRecordedClass();

// Rebuilds the nerve from the teacher's class (for `tavrel --replay FILE --key KEY`): the student
// is the one whose ID the recording carries, the class is the key's whatever the recording holds.
// A recording of no class session, or of another class (another name, or the same name and
// another seed), is refused with a reason naming the class and the ID checked.
TReplayNerve NerveOfClass(const student::TClassInfo& info);

// Replays `file` as the work of student `id` of the key's class: the nerve is that student's,
// whatever the file says. The note names the first sample that differs, and says so when the
// file belongs to another class or carries another student's ID (the same ID in another case is
// the same student).
TReplayCheck ReplayAsStudent(const QString& file, const TClassKey& key, const QString& id);

// The sentence for a replay that is not exact.
QString ReplayProblem(const TReplayResult& result);

} // namespace tavrel::classroom
