// Failed outcomes in the user's language: the window and the script runner say each kind of
// failure with one translated sentence. Qt Core only.
#pragma once

#include <QString>

#include "Outcome.h"

namespace tavrel {

// One sentence on what went wrong with `fileName` (shown as given), from the outcome's kind, in
// the user's language; for a failure of no particular kind, its reason as it is.
QString OutcomeSentence(const Outcome& outcome, const QString& fileName);

// The sentence and, in brackets, the system's own words for its error when it gave one (as a
// script prints it).
QString OutcomeMessage(const Outcome& outcome, const QString& fileName);

} // namespace tavrel
