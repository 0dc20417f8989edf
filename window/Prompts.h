// The questions the window asks the user: yes/no confirmations, warnings and file choices. The
// window holds one TPrompts; the program uses TQtPrompts (modal Qt boxes and dialogs), tests
// install a scripted one so nothing ever blocks on a modal box.
#pragma once

#include <optional>

#include <QString>

class QPrinter;
class QWidget;

namespace tavrel {

class TPrompts {
public:
    // Dismissed: the box was closed without choosing Yes or No.
    enum class Answer { Yes, No, Dismissed };

    virtual ~TPrompts() = default;

    // A modal confirmation with Yes and No buttons.
    virtual Answer AskYesNo(const QString& question) = 0;
    // Closing, a new experiment or loading while the recording is unsaved: keep it first,
    // throw it away, or go back.
    enum class SaveChoice { Save, Discard, Cancel };

    // A modal warning with an OK button.
    virtual void Warn(const QString& text) = 0;
    // A warning with one plain sentence for the user and the technical detail (file names,
    // system reasons, sizes) behind a Details button. Without its own box it is one warning.
    virtual void WarnWithDetails(const QString& text, const QString& details) {
        Warn(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
    }
    // A modal box that only tells something (Help > About), rich text. Without a box of its own
    // nothing is shown.
    virtual void Inform(const QString& title, const QString& text) {
        (void)title;
        (void)text;
    }
    // Save, Discard or Cancel for `question`. The default goes back: nothing is lost.
    virtual SaveChoice AskSaveChanges(const QString& question) {
        (void)question;
        return SaveChoice::Cancel;
    }
    // The printer set-up dialog on `printer`; true when the user accepted its choices.
    virtual bool SetUpPrinter(QPrinter& printer) {
        (void)printer;
        return false;
    }
    // File dialogs; `filter` is a Qt name filter such as " Nerve Expt. (*.TVL)", `defaultSuffix`
    // is added to a name typed without one ("TVL"). Empty when the user cancels.
    virtual QString ChooseOpenFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) = 0;
    // Asks before replacing an existing file.
    virtual QString ChooseSaveFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) = 0;
    // Where printing goes on a machine without a printer; empty when cancelled.
    virtual QString ChoosePdfFile(const QString& title) = 0;
    // A line of text (a student ID, a number); none when cancelled.
    virtual std::optional<QString> AskText(const QString& title, const QString& label,
                                           const QString& initial) {
        (void)title;
        (void)label;
        (void)initial;
        return std::nullopt;
    }

    // The folder the file dialogs open in (the last one used); empty for the dialog's own choice.
    void SetStartFolder(const QString& folder) { FStartFolder = folder; }
    QString StartFolder() const { return FStartFolder; }

private:
    QString FStartFolder;
};

// Modal Qt boxes and dialogs over `parent`.
class TQtPrompts : public TPrompts {
public:
    explicit TQtPrompts(QWidget* parent) : parent_(parent) {}

    Answer AskYesNo(const QString& question) override;
    void Warn(const QString& text) override;
    void WarnWithDetails(const QString& text, const QString& details) override;
    void Inform(const QString& title, const QString& text) override;
    SaveChoice AskSaveChanges(const QString& question) override;
    bool SetUpPrinter(QPrinter& printer) override;
    QString ChooseOpenFile(const QString& title, const QString& filter,
                           const QString& defaultSuffix) override;
    QString ChooseSaveFile(const QString& title, const QString& filter,
                           const QString& defaultSuffix) override;
    QString ChoosePdfFile(const QString& title) override;
    std::optional<QString> AskText(const QString& title, const QString& label,
                                   const QString& initial) override;

private:
    QWidget* parent_;
};

} // namespace tavrel
