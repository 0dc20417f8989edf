// The standard script commands as a table, one group of rows a function. Uses the script runner
// and the experiment core; Qt Core only.
#pragma once

#include <vector>

#include "ScriptRunner.h"

namespace tavrel {

// The recording itself: seed, noise, new-experiment, record.
std::vector<TScriptCommand> RecordingCommands();
// Files: load, save, export-csv, export-responses.
std::vector<TScriptCommand> FileCommands();
// The stimulator: amplitude, duration, rate, single, repeated, stimulate, stop-stimulus.
std::vector<TScriptCommand> StimulatorCommands();
// The bath: salt, standard-salt, drug, remove-drugs.
std::vector<TScriptCommand> BathCommands();

// Every group above, in the order --help lists them. The runner's constructor calls it.
void AddStandardCommands(TScriptRunner& runner);

} // namespace tavrel
