/*
 * Picks a program language from a list of locale tags and installs its translators. Each tag is
 * reduced to a bare lowercase language code, which is checked for a compiled translation in the
 * resources. InstallTranslations installs that translation and, when the system has it, Qt's own
 * base translation; both translators are owned by the application object. The language installed
 * is kept in file-level state for InstalledLanguage().
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavrel {

namespace {

// Where qt_add_translations puts the compiled translations in the resources.
const QString TranslationFolder = QStringLiteral(":/i18n/");

// Set on every return of InstallTranslations after the application object is found; left as it was
// when there is none.
QString gInstalled;

QString ProgramTranslationFile(const QString& language) {
    // For example "de" gives ":/i18n/tavrel_de.qm".
    return TranslationFolder + QStringLiteral("tavrel_") + language + QStringLiteral(".qm");
}

} // namespace

char LocaleDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // Any other separator, even one of several characters, falls back to '.'.
    return point == QLatin1String(",") ? ',' : '.';
}

QStringList UserLanguages() {
    return QLocale::system().uiLanguages();
}

QString ChooseTranslation(const QStringList& languages) {
    for (const QString& tag : languages) {
        // "de-DE", "de_DE.UTF-8" and "de" all ask for German.
        QString language = tag.section(u'.', 0, 0).section(u'@', 0, 0);
        // For example "de_DE.UTF-8" becomes "de_DE" and then "de", and "sr@latin" becomes "sr".
        language = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (language.isEmpty())
            continue;
        // English, C or POSIX ends the search, so {"en", "de"} stays English even when German is
        // translated.
        if (language == QLatin1String("en") || language == QLatin1String("c") ||
            language == QLatin1String("posix"))
            return {};
        // A language without a file is skipped: with only German compiled in, {"fr", "de"} gives
        // "de".
        if (QFileInfo::exists(ProgramTranslationFile(language)))
            return language;
    }
    return {};
}

QString InstallTranslations(const QStringList& languages) {
    auto* app = QCoreApplication::instance();
    if (!app)
        return {};
    const QString language = ChooseTranslation(languages);
    if (language.isEmpty())
        return gInstalled = QString();
    // Parented to the application, which deletes it.
    auto* program = new QTranslator(app);
    // If the file cannot be loaded or installed, the program stays English and nothing is kept.
    if (!program->load(ProgramTranslationFile(language)) ||
        !QCoreApplication::installTranslator(program)) {
        delete program;
        return gInstalled = QString();
    }
    // Qt's own texts (the file and print dialogs' buttons); the system may not have them.
    auto* qt = new QTranslator(app);
    // A missing Qt translation leaves the program's own translation installed.
    if (qt->load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return gInstalled = language;
}

QString InstalledLanguage() {
    return gInstalled;
}

} // namespace tavrel
