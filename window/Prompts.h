// The questions the window asks the user: yes/no confirmations, warnings and file choices. The
// window holds one TPrompts; the program uses TQtPrompts (modal Qt boxes and dialogs), tests
// install a scripted one so nothing ever blocks on a modal box.
#pragma once

#include <QString>

class QWidget;

namespace tavrel {

class TPrompts {
public:
    // Dismissed: the box was closed without choosing Yes or No.
    enum class Answer { Yes, No, Dismissed };

    virtual ~TPrompts() = default;

    // A modal confirmation with Yes and No buttons.
    virtual Answer AskYesNo(const QString& question) = 0;
    // A modal warning with an OK button.
    virtual void Warn(const QString& text) = 0;
    // File dialogs; `filter` is a Qt name filter such as " Nerve Expt. (*.TVL)", `defaultSuffix`
    // is added to a name typed without one ("TVL"). Empty when the user cancels.
    virtual QString ChooseOpenFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) = 0;
    // Asks before replacing an existing file.
    virtual QString ChooseSaveFile(const QString& title, const QString& filter,
                                   const QString& defaultSuffix) = 0;
    // Where printing goes on a machine without a printer; empty when cancelled.
    virtual QString ChoosePdfFile(const QString& title) = 0;
};

// Modal Qt boxes and dialogs over `parent`.
class TQtPrompts : public TPrompts {
public:
    explicit TQtPrompts(QWidget* parent) : parent_(parent) {}

    Answer AskYesNo(const QString& question) override;
    void Warn(const QString& text) override;
    QString ChooseOpenFile(const QString& title, const QString& filter,
                           const QString& defaultSuffix) override;
    QString ChooseSaveFile(const QString& title, const QString& filter,
                           const QString& defaultSuffix) override;
    QString ChoosePdfFile(const QString& title) override;

private:
    QWidget* parent_;
};

} // namespace tavrel
