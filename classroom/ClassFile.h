// The class file as the window and the scripts handle it: read and written by a file name as Qt
// gives it, every reason in the user's language, and the class pack's ID rules for Qt's strings.
// The format itself, the student's nerve and the rules are student/'s. Uses student/, files/
// and Qt Core.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "ClassFileCodec.h"
#include "ClassRules.h"
#include "Outcome.h"
#include "StudentPreparation.h"

namespace tavrel::classroom {

// Why a class file could not be read, in the user's language.
QString ClassFileErrorSentence(const student::TClassFileError& error);

// Whole files, written safely (an earlier file stays whole on failure) and read with a size
// limit; anything but a regular file is refused. The error names the file.
Outcome WriteClassFile(const QString& fileName, const student::TClassInfo& info);
std::optional<student::TClassInfo> ReadClassFile(const QString& fileName, QString* error);

// IDs ignore ASCII case (student::FoldedStudentId): the form to compare and look IDs up by.
// Other characters, as in a file's name, stay as they are.
QString FoldedId(const QString& id);
bool SameId(const QString& a, const QString& b);

// Reads a small file from outside whole: a regular file of at most maxBytes. None with `error`
// naming the file.
std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes, QString* error);

} // namespace tavrel::classroom
