// The program's translations and the user's number conventions: picks the user's language and
// installs the translators that are compiled into the program (plus Qt's own, where the system
// has them), and reads the locale's decimal separator for every number the window shows.
// Depends on Qt Core.
#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

// The languages the user asked for, most wanted first, as Qt reports them (LANGUAGE, then
// LC_ALL, LC_MESSAGES or LANG on Unix), e.g. {"de-DE", "de"}.
QStringList UserLanguages();

// The first of `languages` the program has a translation for ("de"); empty for English, which
// needs none. English in the list before any translated language wins.
QString ChooseTranslation(const QStringList& languages);

// Installs the program's translation for `languages` and Qt's translation of its standard
// dialogs, if installed. Needs the application object. Returns the language installed (also
// given by InstalledLanguage()), empty when the program stays English.
QString InstallTranslations(const QStringList& languages = UserLanguages());

// The language InstallTranslations() installed; empty before it ran or for English.
QString InstalledLanguage();

// The decimal separator of the user's locale as the program writes and reads numbers: ',' or
// '.'; '.' for a locale whose separator is neither (the number formatting knows only these two).
// Read here only: the chart, the entry boxes and the pages are handed it.
char LocaleDecimalSeparator();

} // namespace tavrel
