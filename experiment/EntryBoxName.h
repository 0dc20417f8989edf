// The entry boxes' names in the user's language. The label beside a box, its accessible name,
// the status bar's "limited to" and the script's warnings all read them here, so a box is
// called the same everywhere. Qt Core.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "EntryBoxes.h"

namespace tavrel {

inline QString EntryBoxName(TEntryBox box) {
    return QCoreApplication::translate(kEntryBoxesContext, EntryBoxSpec(box).Name);
}

} // namespace tavrel
