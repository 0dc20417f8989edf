// Script commands that draw, added to a script runner from the window's layer: the printed page
// (print-pdf), the copied picture (export-image) and the window itself (screenshot). Depends on
// experiment/ and the window.
#pragma once

#include <vector>

#include "ScriptRunner.h"

namespace tavrel {

// print-pdf, export-image, screenshot: rows of the script command table.
std::vector<TScriptCommand> WindowCommands();
void AddWindowCommands(TScriptRunner& runner);

} // namespace tavrel
