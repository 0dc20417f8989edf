// What the window keeps between runs: the recent files, the folder last used by a file dialog
// and the window's geometry. Kept with QSettings in the user's configuration folder
// ($XDG_CONFIG_HOME/tavrel/tavrel.conf); the program writes no other settings. Depends on QtCore.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrel {

// File > Recent holds at most this many files, the latest first.
inline constexpr int kMaxRecentFiles = 8;

// `list` with `file` moved (or added) to the front, without duplicates, cut to `max` entries.
QStringList WithRecentFile(QStringList list, const QString& file, int max = kMaxRecentFiles);

class TWindowSettings {
public:
    // The settings file ($XDG_CONFIG_HOME/tavrel/tavrel.conf), found without opening it.
    static QString FileName();
    // False when that file exists but is not a regular file (a pipe, a device, a folder): it is
    // then never opened, the getters give the defaults and the setters keep nothing.
    static bool Usable();
    static QStringList RecentFiles();
    static void AddRecentFile(const QString& file);
    static void RemoveRecentFile(const QString& file);
    // The folder of the file last loaded or saved; empty at first.
    static QString LastFolder();
    static void SetLastFolder(const QString& folder);
    // QWidget::saveGeometry of the main window; empty at first.
    static QByteArray Geometry();
    static void SetGeometry(const QByteArray& geometry);
};

} // namespace tavrel
