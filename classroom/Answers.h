// A student's answers file (ID.csv) read by its name, for the marking, with every reason in the
// user's language. The format is student/'s (AnswersFile.h). Uses Qt Core.
#pragma once

#include <QString>

#include <optional>

#include "AnswersFile.h"

namespace tavrel::classroom {

// Why an answers file does not read, in the user's language: "line 3: a is given twice ...".
QString AnswersErrorSentence(const student::TAnswersError& error);

// `studentId`: the ID every row must name (the file's own name), in any case; empty accepts the
// first row's. None with `error` naming the file.
std::optional<student::TAnswers> ReadAnswersFile(const QString& fileName, const QString& studentId,
                                                 QString* error);

} // namespace tavrel::classroom
