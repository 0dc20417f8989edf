// Built by the SummaryRow tests only: a row of the command table with a marked summary compiles,
// one with a bare string does not.
#include "ScriptRunner.h"

#ifdef SUMMARY_MARKED
const tavrel::TScriptCommand row{"hello", "hello", TR_MARK("test", "say hello"), nullptr};
#else
const tavrel::TScriptCommand row{"hello", "hello", "say hello", nullptr};
#endif
