#include "StudentSession.h"

#include "ClassRules.h"
#include "StudentPreparation.h"
#include "Utf8.h"

namespace tavrel::student {

bool ApplyStudentSession(TRecorder& recorder, const TClassInfo& info, std::string_view studentId) {
    const std::string_view id = TrimmedUtf8(studentId);
    if (!ValidStudentId(id))
        return false;
    ApplyStudentNerve(recorder.Preparation(), info, id);
    // Set through the recorder too, which journals the setting for a replay.
    recorder.SetAnaestheticBlock(StudentAnaestheticBlock);
    recorder.SetClassSession(TClassRecord{info.Name, info.Seed, std::string(id), ClassFileBytes(info)});
    return true;
}

} // namespace tavrel::student
