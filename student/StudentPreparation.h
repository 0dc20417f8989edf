// A student's own nerve in a class: the one place that makes a preparation the student's, for
// the student's session and for the true answers the class is marked against alike. Plain C++;
// uses model/.
#pragma once

#include <string_view>

#include "ClassFileCodec.h"
#include "Preparation.h"

namespace tavrel::student {

// The factors of a student's nerve in this class. Blanks around the ID are not part of it, and
// its case does not matter.
model::TPreparationFactors StudentFactors(const TClassInfo& info, std::string_view studentId);

// How lidocaine blocks in a class: use-dependently, as the class's exercises have it (the
// use-dependent unknown needs no setting).
inline constexpr model::TAnaesthesticBlock StudentAnaestheticBlock =
    model::TAnaesthesticBlock::UseDependent;

// Makes `prep` the student's nerve: the student's factors and the class's block. The factors
// take effect at the preparation's next InitialiseExperiment (every one after it too).
void ApplyStudentNerve(model::TPreparation& prep, const TClassInfo& info,
                       std::string_view studentId);

} // namespace tavrel::student
