/*
 * Turns a class and a student ID into that student's nerve: the ID is trimmed, then case-folded,
 * before the model draws factors from it, so s001 with blanks around it and S001 get one nerve.
 */
#include "StudentPreparation.h"

#include "ClassRules.h"
#include "Utf8.h"

namespace tavrel::student {

model::TPreparationFactors StudentFactors(const TClassInfo& info, std::string_view studentId) {
    return model::StudentFactors(info.Seed, info.Variation, info.Compounds,
                                 FoldedStudentId(TrimmedUtf8(studentId)));
}

void ApplyStudentNerve(model::TPreparation& prep, const TClassInfo& info,
                       std::string_view studentId) {
    prep.Factors = StudentFactors(info, studentId);
    prep.SetAnaestheticBlock(StudentAnaestheticBlock);
}

} // namespace tavrel::student
