// Fuzz entry for the rows of an answers file, each made a row of one student before it is read
// (see FuzzAnswers.cpp).
#define TAVREL_FUZZ_ANSWER_ROWS
#include "FuzzAnswers.cpp"
