// A student's answers file (ID.csv): rows "student_id,quantity,value", an optional header row
// naming those columns, values quoted where they hold commas. Read with clear errors, each
// naming its line. Uses Qt Core.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace tavrel::classroom {

struct TAnswer {
    QString Text;                 // as written, unquoted and trimmed
    std::optional<double> Number; // when the text is a number ("1.5", "2e-8", quoted "1,5")
    int Line = 0;
};

struct TAnswers {
    QString StudentId;
    QMap<QString, TAnswer> Values; // by quantity
};

inline constexpr qint64 MaxAnswersBytes = 64 * 1024;
inline constexpr int MaxAnswerRows = 500;

// `studentId`: the ID every row must name (the file's own name), in any case; empty accepts the
// first row's.
std::optional<TAnswers> ParseAnswers(const QByteArray& bytes, const QString& studentId,
                                     QString* error);
std::optional<TAnswers> ReadAnswersFile(const QString& fileName, const QString& studentId,
                                        QString* error);

} // namespace tavrel::classroom
