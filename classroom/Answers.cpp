#include "Answers.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

#include "ClassFile.h"

namespace tavrel::classroom {

namespace {

// One CSV line split into fields; false when a quote is left open.
bool SplitCsv(const QString& line, QStringList& fields) {
    fields.clear();
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); i++) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field.trimmed());
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field.trimmed());
    return !quoted;
}

std::optional<double> Number(QString text) {
    text.replace(u',', u'.'); // a decimal comma, quoted
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<TAnswers> ParseAnswers(const QByteArray& bytes, const QString& studentId,
                                     QString* error) {
    auto fail = [error](int line, const QString& why) -> std::optional<TAnswers> {
        if (error)
            *error = line > 0 ? QCoreApplication::translate("tavrel::classroom", "line %1: %2")
                                    .arg(line)
                                    .arg(why)
                              : why;
        return std::nullopt;
    };
    if (bytes.size() > MaxAnswersBytes)
        return fail(
            0, QCoreApplication::translate("tavrel::classroom", "the answers file is too large"));
    if (bytes.contains('\0'))
        return fail(
            0, QCoreApplication::translate("tavrel::classroom", "the answers file is not text"));
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes && !bytes.startsWith("\xEF\xBB\xBF"))
        return fail(0, QCoreApplication::translate("tavrel::classroom",
                                                   "the answers file is not UTF-8 text"));

    TAnswers answers;
    answers.StudentId = studentId;
    QStringList lines = text.split(u'\n');
    int rows = 0;
    for (qsizetype i = 0; i < lines.size(); i++) {
        const int lineNo = static_cast<int>(i + 1);
        QString line = lines.at(i);
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList f;
        if (!SplitCsv(line, f))
            return fail(lineNo,
                        QCoreApplication::translate("tavrel::classroom", "a quote is not closed"));
        if (f.size() != 3)
            return fail(lineNo, QCoreApplication::translate(
                                    "tavrel::classroom",
                                    "expected three columns: student_id,quantity,value"));
        if (rows == 0 && f.at(0) == QLatin1String("student_id") &&
            f.at(1) == QLatin1String("quantity"))
            continue; // the header row
        if (++rows > MaxAnswerRows)
            return fail(lineNo, QCoreApplication::translate("tavrel::classroom", "too many rows"));
        if (answers.StudentId.isEmpty())
            answers.StudentId = f.at(0);
        if (!SameId(f.at(0), answers.StudentId)) // IDs ignore case
            return fail(lineNo, QCoreApplication::translate("tavrel::classroom",
                                                            "the row names student %1, not %2")
                                    .arg(f.at(0).left(64), answers.StudentId));
        const QString& quantity = f.at(1);
        if (quantity.isEmpty() || quantity.size() > 64)
            return fail(lineNo, QCoreApplication::translate("tavrel::classroom",
                                                            "the quantity is missing or too long"));
        if (answers.Values.contains(quantity))
            return fail(lineNo, QCoreApplication::translate("tavrel::classroom",
                                                            "%1 is given twice (first on line %2)")
                                    .arg(quantity)
                                    .arg(answers.Values.value(quantity).Line));
        TAnswer a;
        a.Text = f.at(2).left(200);
        a.Number = Number(a.Text);
        a.Line = lineNo;
        answers.Values.insert(quantity, a);
    }
    if (rows == 0)
        return fail(0, QCoreApplication::translate("tavrel::classroom",
                                                   "the answers file holds no answers"));
    return answers;
}

std::optional<TAnswers> ReadAnswersFile(const QString& fileName, const QString& studentId,
                                        QString* error) {
    const auto bytes = ReadSmallFile(fileName, MaxAnswersBytes, error);
    if (!bytes)
        return std::nullopt;
    QString why;
    auto answers = ParseAnswers(*bytes, studentId, &why);
    if (!answers && error)
        *error = QStringLiteral("%1: %2").arg(fileName, why);
    return answers;
}

} // namespace tavrel::classroom
