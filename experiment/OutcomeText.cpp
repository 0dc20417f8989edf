/*
 * Turns a failed Outcome into text for the user. OutcomeSentence picks one translated sentence by
 * the outcome's kind, with %1 replaced by the file name as given. OutcomeMessage appends the
 * system's own error text when there is one.
 */
#include "OutcomeText.h"

#include <QCoreApplication>

#include <system_error>

namespace tavrel {

// Each text is translated where it is written (not through a helper), so that the translation
// tools find it.
QString OutcomeSentence(const Outcome& o, const QString& fileName) {
    const QString& name = fileName;
    // For NotFound and NotAllowed, the Writing flag chooses between the writing wording and the
    // reading one; the other kinds have a single sentence.
    switch (o.Kind) {
    case OutcomeKind::NotFound:
        return o.Writing
                   ? QCoreApplication::translate("Outcome", "The folder for %1 could not be found.")
                         .arg(name)
                   : QCoreApplication::translate("Outcome", "The file %1 could not be found.")
                         .arg(name);
    case OutcomeKind::NotRegularFile:
        return QCoreApplication::translate(
                   "Outcome",
                   "%1 is not a regular file (it is a folder, a pipe or a device); it was left "
                   "alone.")
            .arg(name);
    case OutcomeKind::NotAllowed:
        return o.Writing
                   ? QCoreApplication::translate("Outcome", "You are not allowed to write %1.")
                         .arg(name)
                   : QCoreApplication::translate("Outcome",
                                                 "You are not allowed to read the file %1.")
                         .arg(name);
    case OutcomeKind::TooShort:
        return QCoreApplication::translate("Outcome",
                                           "%1 is not a Tavrel recording: it is too short.")
            .arg(name);
    case OutcomeKind::NotARecording:
        return QCoreApplication::translate("Outcome", "%1 is not a Tavrel recording.").arg(name);
    case OutcomeKind::DiskFull:
        return QCoreApplication::translate(
                   "Outcome",
                   "There is no room left on the disk for %1; an earlier file of that name is "
                   "kept as it was.")
            .arg(name);
    case OutcomeKind::DamagedTrailer:
        return QCoreApplication::translate(
                   "Outcome",
                   "The part of %1 after its samples (its stimuli, bath changes, markers and "
                   "journal) is damaged or was changed by another program; it was left aside.")
            .arg(name);
    case OutcomeKind::ReadError:
        return QCoreApplication::translate("Outcome", "The file %1 could not be read.").arg(name);
    case OutcomeKind::WriteError:
        return QCoreApplication::translate(
                   "Outcome",
                   "%1 could not be written; an earlier file of that name is kept as it was.")
            .arg(name);
    // None and Other have no sentence of their own and fall through to the outcome's Reason,
    // untranslated.
    case OutcomeKind::None:
    case OutcomeKind::Other:
        break;
    }
    return QString::fromStdString(o.Reason);
}

QString OutcomeMessage(const Outcome& o, const QString& fileName) {
    QString message = OutcomeSentence(o, fileName);
    // Zero means the system gave no error, and the sentence is returned as it is.
    if (o.SystemError != 0) {
        if (message.endsWith(u'.'))
            message.chop(1);
        message += QStringLiteral(" (") +
                   QString::fromStdString(std::generic_category().message(o.SystemError)) +
                   QStringLiteral(").");
    }
    return message;
}

} // namespace tavrel
