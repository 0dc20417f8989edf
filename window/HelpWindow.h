// The help: finding tavrel.html, copying it to the temporary folder at start-up, and the modeless
// help window that shows it. Depends on Qt Widgets.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Translations.h"

class QTextBrowser;

namespace tavrel {

// The help file's name, in the program's resources and in the copy. A translation of the help
// sits beside it as tavrel.<language>.html (tavrel.de.html).
inline constexpr const char* HelpFileName = "tavrel.html";

// Folders searched for the help file, in order: only the program's own resources (":/").
QStringList HelpSearchFolders();

// The first help file found in `folders`, in `language` ("de") where a folder has that
// translation, else in English; empty when there is none. The language defaults to the one the
// program's texts were translated into.
QString FindHelpFile(const QStringList& folders = HelpSearchFolders(),
                     const QString& language = InstalledLanguage());

// Copies the help file found in `folders` to the temporary folder, replacing an older copy, and
// returns the copy's path whether or not the copy succeeded (a missing file shows when Help is
// chosen).
QString PrepareHelpFile(const QStringList& folders = HelpSearchFolders(),
                        const QString& language = InstalledLanguage());

// A modeless window showing the help file, or a one-line note when the file is missing.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Loads `path`; returns false (and shows the note) when it cannot be read.
    bool ShowFile(const QString& path);

    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// Help > Contents: shows `helpFile` in the owner's help window, creating it on first use and
// raising it afterwards; never waits. The new window opens beside the owner, leaving
// `keepClear` (global coordinates, the owner's controls) uncovered where the screen allows.
// Returns the window (owned by `owner`).
HelpWindow* ShowHelpContents(QWidget* owner, const QString& helpFile,
                             const QRect& keepClear = QRect());

} // namespace tavrel
