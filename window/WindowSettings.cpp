#include "WindowSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace tavrel {

namespace {

// One file in the user's configuration folder, whatever the application's names are set to.
std::unique_ptr<QSettings> Store() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("tavrel"), QStringLiteral("tavrel"));
}

const char* const kRecentKey = "files/recent";
const char* const kFolderKey = "files/lastFolder";
const char* const kGeometryKey = "window/geometry";

} // namespace

QStringList WithRecentFile(QStringList list, const QString& file, int max) {
    // The same file reached by another spelling of its path is one entry.
    const QString key = QFileInfo(file).absoluteFilePath();
    list.removeIf([&](const QString& f) { return QFileInfo(f).absoluteFilePath() == key; });
    list.prepend(key);
    while (list.size() > max)
        list.removeLast();
    return list;
}

QStringList TWindowSettings::RecentFiles() {
    QStringList list = Store()->value(QLatin1String(kRecentKey)).toStringList();
    list.removeAll(QString());
    while (list.size() > kMaxRecentFiles)
        list.removeLast();
    return list;
}

void TWindowSettings::AddRecentFile(const QString& file) {
    Store()->setValue(QLatin1String(kRecentKey), WithRecentFile(RecentFiles(), file));
}

void TWindowSettings::RemoveRecentFile(const QString& file) {
    QStringList list = RecentFiles();
    const QString key = QFileInfo(file).absoluteFilePath();
    list.removeIf([&](const QString& f) { return QFileInfo(f).absoluteFilePath() == key; });
    Store()->setValue(QLatin1String(kRecentKey), list);
}

QString TWindowSettings::LastFolder() {
    return Store()->value(QLatin1String(kFolderKey)).toString();
}

void TWindowSettings::SetLastFolder(const QString& folder) {
    Store()->setValue(QLatin1String(kFolderKey), QDir(folder).absolutePath());
}

QByteArray TWindowSettings::Geometry() {
    return Store()->value(QLatin1String(kGeometryKey)).toByteArray();
}

void TWindowSettings::SetGeometry(const QByteArray& geometry) {
    Store()->setValue(QLatin1String(kGeometryKey), geometry);
}

} // namespace tavrel
