/*
 * Connects Qt callers to student/'s class file and files/'s small-file reader. Each reading or
 * writing function turns the Qt file name into a native path with NativePath, calls the student/
 * or files/ function, and on failure writes a sentence of the form "file: reason" to `error` when
 * it is given. The ID helpers compare and look up IDs through student::FoldedStudentId.
 */
#include "ClassFile.h"

#include <QCoreApplication>

#include <algorithm>

#include "ExperimentCore.h"
#include "SafeWrite.h"

namespace tavrel::classroom {

namespace {

// A small file's failure: the system's reason as it gave it, or the limit.
QString ReadingSentence(const files::TSmallFile& read) {
    if (read.TooLarge)
        return QCoreApplication::translate("tavrel::classroom", "the file is too large");
    return QString::fromStdString(read.Read.Reason);
}

} // namespace

QString ClassFileErrorSentence(const student::TClassFileError& error) {
    // An Unreadable fault carries the system's own reason, which is shown as given rather than
    // translated.
    if (error.Fault == student::TClassFileFault::Unreadable)
        return QString::fromStdString(error.Reading.Reason);
    // The sentences are marked where student/ defines them, in this context.
    return QCoreApplication::translate("tavrel::classroom",
                                       student::ClassFileFaultText(error.Fault));
}

Outcome WriteClassFile(const QString& fileName, const student::TClassInfo& info) {
    return student::WriteClassFile(NativePath(fileName), info);
}

std::optional<student::TClassInfo> ReadClassFile(const QString& fileName, QString* error) {
    student::TClassFileError why;
    auto info = student::ReadClassFile(NativePath(fileName), &why);
    if (!info && error)
        *error = QStringLiteral("%1: %2").arg(fileName, ClassFileErrorSentence(why));
    return info;
}

std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes, QString* error) {
    // A negative maxBytes is raised to zero before the conversion to size_t, so it cannot wrap
    // round into a huge limit.
    const files::TSmallFile read = files::ReadSmallFile(
        NativePath(fileName), static_cast<std::size_t>(std::max<qint64>(0, maxBytes)));
    if (!read.Ok()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, ReadingSentence(read));
        return std::nullopt;
    }
    return QByteArray::fromStdString(read.Bytes);
}

QString FoldedId(const QString& id) {
    return QString::fromStdString(student::FoldedStudentId(id.toStdString()));
}

bool SameId(const QString& a, const QString& b) {
    // Unequal sizes give false at once, without folding either ID.
    return a.size() == b.size() && FoldedId(a) == FoldedId(b);
}

} // namespace tavrel::classroom
