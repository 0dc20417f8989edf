/*
 * Reads a student's answers file for marking. ReadAnswersFile reads it with the answers size limit
 * through ReadSmallFile, hands the bytes and expected ID to student::ParseAnswers, and on failure
 * builds the message with AnswersErrorSentence, prefixed by the file's name.
 */
#include "Answers.h"

#include <QCoreApplication>

#include "ClassFile.h"

namespace tavrel::classroom {

QString AnswersErrorSentence(const student::TAnswersError& e) {
    // The sentences are marked where student/ defines them, in this context.
    constexpr const char* context = "tavrel::classroom";
    QString why = QCoreApplication::translate(context, student::AnswersFaultText(e.Fault));
    // Only the OtherStudent and GivenTwice sentences have placeholders to fill; every other
    // fault's sentence is used as translated.
    if (e.Fault == student::TAnswersFault::OtherStudent)
        why = why.arg(QString::fromStdString(e.Given), QString::fromStdString(e.Expected));
    else if (e.Fault == student::TAnswersFault::GivenTwice)
        why = why.arg(QString::fromStdString(e.Given), QString::number(e.FirstLine));
    // A line of zero or less means the fault belongs to no line, so the sentence gets no line
    // prefix.
    if (e.Line <= 0)
        return why;
    return QCoreApplication::translate(context, student::AnswersLineText()).arg(e.Line).arg(why);
}

std::optional<student::TAnswers> ReadAnswersFile(const QString& fileName, const QString& studentId,
                                                 QString* error) {
    const auto bytes =
        ReadSmallFile(fileName, static_cast<qint64>(student::MaxAnswersBytes), error);
    if (!bytes)
        return std::nullopt;
    student::TAnswersError why;
    auto answers = student::ParseAnswers(std::string_view(bytes->constData(), bytes->size()),
                                         studentId.toStdString(), &why);
    if (!answers && error)
        *error = QStringLiteral("%1: %2").arg(fileName, AnswersErrorSentence(why));
    return answers;
}

} // namespace tavrel::classroom
