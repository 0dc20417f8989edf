// Help > About and the program's icon: the version, the licence, and where the help and the
// installed documentation are. Depends on Qt Gui.
#pragma once

#include <QCoreApplication>
#include <QIcon>
#include <QString>

namespace tavrel {

// The program's icon (the one the desktop entry shows), compiled into the program.
QIcon ProgramIcon();

// The installed documentation folder beside the program, `programFolder`/../share/doc/tavrel
// (licence, changelog, the example script examples/demo.tvs); empty where there is none, as in
// a build tree.
QString DocumentationFolder(const QString& programFolder);

// The About box's text (rich text, translated): name and version, what the program does, its
// licence, and where to read more. `docFolder` as DocumentationFolder gives it.
QString AboutText(const QString& docFolder);

} // namespace tavrel
