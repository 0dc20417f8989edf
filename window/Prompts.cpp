/*
 * Implements TQtPrompts. Each method opens a modal Qt box or dialog over parent_, waits in exec()
 * and turns the button pressed into the TPrompts answer. Boxes built here are titled with the
 * application's name. Any close other than the named buttons gives the cautious answer: Dismissed,
 * Cancel, false, an empty file name or no text. The file dialogs open in StartFolder(), which this
 * code reads but never changes.
 */
#include "Prompts.h"

#include <QInputDialog>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace tavrel {

TPrompts::Answer TQtPrompts::AskYesNo(const QString& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    // exec() returns the standard button pressed; anything else, such as closing the box from its
    // title bar, counts as Dismissed.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Dismissed;
    }
}

void TQtPrompts::Warn(const QString& text) {
    QMessageBox::warning(parent_, QApplication::applicationName(), text);
}

void TQtPrompts::WarnWithDetails(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent_);
    // Unlike the base class, which appends the details to the text, this keeps them behind the
    // box's Show Details button.
    box.setDetailedText(details);
    box.exec();
}

void TQtPrompts::Inform(const QString& title, const QString& text) {
    // QMessageBox::about shows the caller's title rather than the application name, and its text
    // may be rich text.
    QMessageBox::about(parent_, title, text);
}

TPrompts::SaveChoice TQtPrompts::AskSaveChanges(const QString& question) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    // Enter chooses Save and Escape chooses Cancel, so a hasty key press keeps the recording.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

bool TQtPrompts::SetUpPrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, parent_);
    dialog.setWindowTitle(QApplication::translate("TQtPrompts", "Printer Setup"));
    // This dialog only chooses; printing is File > Print. Its accept button says so.
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
        if (QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QApplication::translate("TQtPrompts", "OK"));
    // Only an accepted dialog returns true.
    return dialog.exec() == QDialog::Accepted;
}

QString TQtPrompts::ChooseOpenFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent_, title, StartFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only the folder has to exist; a missing file is reported when it is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // An accepted dialog with no selected file is treated like a cancel, so callers only have to
    // test for an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TQtPrompts::ChooseSaveFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent_, title, StartFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets a new name be typed; in AcceptSave mode the dialog asks before an existing file
    // is replaced.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TQtPrompts::ChoosePdfFile(const QString& title) {
    // With this suffix, a name typed as "report" comes back as "report.pdf".
    return ChooseSaveFile(title, QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
}

std::optional<QString> TQtPrompts::AskText(const QString& title, const QString& label,
                                           const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, label, QLineEdit::Normal, initial, &ok);
    // ok is false only on cancel; an accepted empty line comes back as an empty string, which is
    // not the same as nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace tavrel
