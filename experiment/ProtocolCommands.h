// The script commands of the protocols, one per entry of the registry, written over the
// registry only: "NAME [DRUG] [FILE.csv] [PARAM V1 V2 ... [UNIT]] ...". Each runs the protocol
// on the script's preparation, writes its table safely when a file is named, and prints one
// summary line "NAME: key=value ... trials=N". Uses the script runner and the protocol runner.
#pragma once

namespace tavrel {

class TScriptRunner;

void AddProtocolCommands(TScriptRunner& runner);

} // namespace tavrel
