#include "Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tavrel {

TPrompts::Answer TQtPrompts::AskYesNo(const QString& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent_);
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

QString TQtPrompts::ChooseOpenFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only the folder has to exist; a missing file is reported when it is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TQtPrompts::ChooseSaveFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TQtPrompts::ChoosePdfFile(const QString& title) {
    return ChooseSaveFile(title, QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
}

} // namespace tavrel
