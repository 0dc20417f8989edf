// The rules of a class that a student's copy of the program needs: what a student ID is and when
// two IDs are one student, the unknown compounds a class draws from its seed, and the names a
// student gives their profiles. Plain C++; uses model/ only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StudentNerve.h"

namespace tavrel::student {

// A student's ID as the class files accept it: 1 to 64 letters, digits, '-', '_' or '.', not
// starting with '.'. Blanks around it are not part of it.
bool ValidStudentId(std::string_view id);

// IDs ignore case: a student who types s001 for the teacher's S001 is the same student. The
// folded form has ASCII letters in upper case and every other byte as it was, so the IDs
// teachers usually write (S001) fold to themselves and keep the nerves they always had. A
// student's nerve is drawn from the folded form.
std::string FoldedStudentId(std::string_view id);
bool SameStudentId(std::string_view a, std::string_view b);

// "sodium channel blocker", "use-dependent sodium channel blocker", "potassium channel
// blocker", "no effect": the answers name the profiles so, in English whatever the language.
const char* ProfileName(model::TCompoundProfile profile);
// The profile a name stands for: case, surrounding blanks and runs of blanks ignored.
std::optional<model::TCompoundProfile> ProfileFromName(std::string_view name);

// A class's unknown: the compound with its profile and its class potency (the EC50 on the
// target conductance, M; none for a compound without effect).
struct TUnknown {
    model::TCompound Compound;
    model::TCompoundProfile Profile = model::TCompoundProfile::NoEffect;
    std::optional<double> PotencyM;
};

// A class has at most this many unknowns (as many as a student's nerve has potency draws for).
inline constexpr int MaxUnknowns = model::MaxClassCompounds;

// N unknowns named X, Y, Z, W, V, U, ... drawn from the class seed: the profiles shuffled so
// that four unknowns cover all four, each potency log-uniform within its profile's range
// (model::PotencyRange). N is held to 0 ... MaxUnknowns.
std::vector<TUnknown> DrawUnknowns(uint64_t classSeed, int count);

} // namespace tavrel::student
