// The teacher's commands without a window: making a class and marking it. Each prints what it
// did to `out`, problems to `err`, and returns the program's exit status.
#pragma once

#include <QString>
#include <QTextStream>

#include "MakeClass.h"

namespace tavrel::classroom {

// `tavrel --make-class NAME [--students IDS.txt] [--unknowns N] [--out DIR] [--force]`: the two
// files, and a line naming them, the unknowns' count and the students in the key. A class of that
// name in the folder is replaced only with --force (request.Replace), else refused with 1.
int RunMakeClass(const TMakeClassRequest& request, const QString& studentsFile, QTextStream& out,
                 QTextStream& err);

// `tavrel --mark NAME.tvkey SUBMISSIONS/`: marks.csv in the folder and one line a student. A key
// without students (a class made without a list) marks the students who handed in answers,
// their true answers measured as MakeClass measures them. 0 when marked (whatever the marks), 1
// when the key or the folder cannot be read, when such a key finds no answers to mark, or when
// marks.csv cannot be written.
int RunMark(const QString& keyFile, const QString& folder, QTextStream& out, QTextStream& err);

} // namespace tavrel::classroom
