// Script commands that draw, added to a script runner from the window's layer: the printed page
// (print-pdf), the copied picture (export-image) and the window itself (screenshot). Depends on
// experiment/ and the window.
#pragma once

namespace tavrel {

class TScriptRunner;

void AddWindowCommands(TScriptRunner& runner);

} // namespace tavrel
