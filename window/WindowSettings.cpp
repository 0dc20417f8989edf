#include "WindowSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace tavrel {

namespace {

// One file in the user's configuration folder, whatever the application's names are set to.
// None when that file is not a regular one (a pipe would block the window for ever, a device
// would be read without end): then the defaults serve and nothing is kept.
std::unique_ptr<QSettings> Store() {
    if (!TWindowSettings::Usable())
        return nullptr;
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

QString TWindowSettings::FileName() {
    // Opening the settings themselves would read the file, so a settings object of a name no
    // file has tells where the files of this scope go (the user's folder, or the one a test set).
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tavrel"),
                          QStringLiteral("tavrel-unused-name"));
    return QFileInfo(probe.fileName()).absolutePath() + QStringLiteral("/tavrel.conf");
}

bool TWindowSettings::Usable() {
    const QFileInfo f(FileName());
    return !f.exists() || f.isFile();
}

QStringList TWindowSettings::RecentFiles() {
    const auto store = Store();
    if (!store)
        return {};
    QStringList list = store->value(QLatin1String(kRecentKey)).toStringList();
    list.removeAll(QString());
    while (list.size() > kMaxRecentFiles)
        list.removeLast();
    return list;
}

void TWindowSettings::AddRecentFile(const QString& file) {
    if (const auto store = Store())
        store->setValue(QLatin1String(kRecentKey), WithRecentFile(RecentFiles(), file));
}

void TWindowSettings::RemoveRecentFile(const QString& file) {
    QStringList list = RecentFiles();
    const QString key = QFileInfo(file).absoluteFilePath();
    list.removeIf([&](const QString& f) { return QFileInfo(f).absoluteFilePath() == key; });
    if (const auto store = Store())
        store->setValue(QLatin1String(kRecentKey), list);
}

QString TWindowSettings::LastFolder() {
    const auto store = Store();
    return store ? store->value(QLatin1String(kFolderKey)).toString() : QString();
}

void TWindowSettings::SetLastFolder(const QString& folder) {
    if (const auto store = Store())
        store->setValue(QLatin1String(kFolderKey), QDir(folder).absolutePath());
}

QByteArray TWindowSettings::Geometry() {
    const auto store = Store();
    return store ? store->value(QLatin1String(kGeometryKey)).toByteArray() : QByteArray();
}

void TWindowSettings::SetGeometry(const QByteArray& geometry) {
    if (const auto store = Store())
        store->setValue(QLatin1String(kGeometryKey), geometry);
}

} // namespace tavrel
