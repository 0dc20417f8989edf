// The help: finding tavrel.html (compiled into the program's resources) and the modeless help
// window that shows it from there. Nothing is copied anywhere: a copy under a fixed name in a
// shared folder could be planted by someone else. Depends on Qt Widgets.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Translations.h"

class QTextBrowser;

namespace tavrel {

// The help file's name in the program's resources. A translation of the help sits beside it as
// tavrel.<language>.html (tavrel.de.html).
inline constexpr const char* HelpFileName = "tavrel.html";

// Folders searched for the help file, in order: only the program's own resources (":/").
QStringList HelpSearchFolders();

// The first help file found in `folders`, in `language` ("de") where a folder has that
// translation, else in English; empty when there is none. The language defaults to the one the
// program's texts were translated into.
QString FindHelpFile(const QStringList& folders = HelpSearchFolders(),
                     const QString& language = InstalledLanguage());

// A modeless window showing the help file, or a one-line note when the file is missing.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Loads `path` (a file, or a resource such as ":/tavrel.html"); returns false (and shows the
    // note) when it cannot be read.
    bool ShowFile(const QString& path);

    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// Help > Contents: shows `helpFile` in the owner's help window, creating it on first use and
// raising it afterwards; never waits. The new window opens beside the owner, leaving
// `keepClear` (global coordinates, the owner's controls) and, where it can, `newest` (the
// chart's newest part) uncovered (PlaceBeside). Returns the window (owned by `owner`).
HelpWindow* ShowHelpContents(QWidget* owner, const QString& helpFile,
                             const QRect& keepClear = QRect(), const QRect& newest = QRect());

} // namespace tavrel
