// One nerve per student: the factors of a student's preparation drawn from the class's seed and
// the student's ID, and the unknown compounds of a class. Pure arithmetic on a stable hash
// (xxHash), so every platform, a browser build included, derives the same bytes. Plain C++;
// uses the preparation's records only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Preparation.h"

namespace tavrel::model {

// How much the nerves of a class differ: coefficients of variation (standard deviation over
// mean) of each factor. The defaults give a class a threshold CV of about 11 to 12 % (10.8 to
// 12.2 % over 30 students in the classes measured), and every quantity a class is marked on
// (threshold, rheobase, chronaxie, each unknown's IC50) a spread of 10 % or more, so that one
// student's value is seldom within the marking tolerance of another's.
struct TClassVariation {
    double Size = 0.06;    // membrane area
    double GNa = 0.05;     // maximal sodium conductance
    double GK = 0.05;      // maximal potassium conductance
    double Leak = 0.08;    // leak conductance
    double Potency = 0.15; // every drug's EC50 (TTX, 3,4-DAP, the unknowns)
    // Capacitance per unit area: with the leak it sets the membrane time constant and so
    // chronaxie, which the area leaves alone (chronaxie follows it about as its square root).
    // The factor is 1 + cv z above 1 and 1 / (1 + cv |z|) below (z a standard normal draw): as
    // likely 1 / f as f, so it stays well above 0. Its CV is a little less than cv (25 % at 0.30).
    double Capacitance = 0.30;
    bool operator==(const TClassVariation&) const = default;
};

// The kinds of unknown compound, and the answer a student gives for each.
enum class TCompoundProfile {
    SodiumBlocker,
    UseDependentSodiumBlocker,
    PotassiumBlocker,
    NoEffect
};
constexpr int NumCompoundProfiles = 4;
// "sodium channel blocker", "use-dependent sodium channel blocker", "potassium channel
// blocker", "no effect".
const char* ProfileName(TCompoundProfile profile);
// The profile a name stands for: case, surrounding blanks and runs of blanks ignored.
std::optional<TCompoundProfile> ProfileFromName(std::string_view name);

// An unknown compound as the model runs it: a table drug's parameters and nothing of its
// profile. EC50s in M; 1000 M means no effect on that conductance.
struct TCompound {
    std::string Name;     // "X": shown as "Compound X", and the name scripts use
    double EC50Na = 1000; // at rest
    double EC50K = 1000;
    bool UseDependent = false;   // block grows with use (inactivated channels bind tighter)
    double KdInactivated = 1000; // M, for channels in the inactivated state
    double RecoveryTauS = 0;     // s, unbinding from the inactivated state
    bool operator==(const TCompound&) const = default;
};

// A class's unknown: the compound with its profile and its class potency (the EC50 on the
// target conductance, M; none for a compound without effect).
struct TUnknown {
    TCompound Compound;
    TCompoundProfile Profile = TCompoundProfile::NoEffect;
    std::optional<double> PotencyM;
};

// The compound a profile gives at a class potency (M, ignored for no effect).
TCompound MakeCompound(const std::string& name, TCompoundProfile profile, double potencyM);

// N unknowns named X, Y, Z, W, V, U, ... drawn from the class seed: the profiles shuffled so
// that four unknowns cover all four, each potency log-uniform within its profile's range. At
// most 20.
constexpr int MaxUnknowns = 20;
std::vector<TUnknown> DrawUnknowns(uint64_t classSeed, int count);
// The range a profile's potency is drawn from (M), lower and upper bound.
std::pair<double, double> PotencyRange(TCompoundProfile profile);

// A student's ID as the class files accept it: 1 to 64 letters, digits, '-', '_' or '.', not
// starting with '.'. Blanks around it are not part of it.
bool ValidStudentId(std::string_view id);

// IDs ignore case: a student who types s001 for the teacher's S001 is the same student. The
// folded form has ASCII letters in upper case and every other byte as it was, so the IDs
// teachers usually write (S001) fold to themselves and keep the nerves they always had.
std::string FoldedStudentId(std::string_view id);
bool SameStudentId(std::string_view a, std::string_view b);

// The factors of a student's nerve: each a draw around 1 with the class's CV, from the hash of
// seed and folded ID; the unknowns' EC50s scaled by the student's own potency factors. Fixed
// potencies, so the same ID, in any case, always gives the same nerve.
TPreparationFactors StudentFactors(uint64_t classSeed, const TClassVariation& variation,
                                   const std::vector<TCompound>& compounds, std::string_view id);

// The hash under all of it: 64 bits from the class seed, the ID's bytes (all of them, as given)
// and a draw number.
uint64_t StudentHash(uint64_t classSeed, std::string_view id, uint32_t draw);
// A standard normal deviate from draws [first, first + 12) (the sum of twelve uniforms less
// six: only additions, so every platform gives the same bits). Lies within [-6, 6].
double StudentNormal(uint64_t classSeed, std::string_view id, uint32_t first);

} // namespace tavrel::model
