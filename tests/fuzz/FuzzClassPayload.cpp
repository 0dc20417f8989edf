// Fuzz entry for the class file's payload, wrapped in a valid file before it is read (see
// FuzzClassFile.cpp).
#define TAVREL_FUZZ_CLASS_PAYLOAD
#include "FuzzClassFile.cpp"
