// One nerve per student: the factors of a student's preparation drawn from the class's seed and
// the student's ID, and the compounds a class adds to the drug table. Pure arithmetic on a stable
// hash (xxHash), so every platform, a browser build included, derives the same bytes. What a
// class makes of it (which IDs it takes and when two are one student, the unknowns it draws,
// the names of the profiles) is the class pack's (student/). Plain C++; uses the preparation's
// records only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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

// The kinds of unknown compound. The protocols choose an unknown's concentrations from the
// ranges their potencies lie in (PotencyRange); the class pack names them (student::ProfileName).
enum class TCompoundProfile {
    SodiumBlocker,
    UseDependentSodiumBlocker,
    PotassiumBlocker,
    NoEffect
};
constexpr int NumCompoundProfiles = 4;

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

// The compound a profile gives at a class potency (M, ignored for no effect).
TCompound MakeCompound(const std::string& name, TCompoundProfile profile, double potencyM);

// The range a profile's potency is drawn from (M), lower and upper bound.
std::pair<double, double> PotencyRange(TCompoundProfile profile);

// The compounds of a class whose potencies the student's draws cover: the draws of later factors
// follow theirs, so this number is part of every nerve's bits. Compounds past it are left out.
constexpr int MaxClassCompounds = 20;

// The factors of a student's nerve: each a draw around 1 with the class's CV, from the hash of
// seed and ID; the compounds' EC50s scaled by the student's own potency factors. Fixed
// potencies, so the same ID always gives the same nerve. `id` is hashed byte for byte as given:
// the class pack passes it in the form it compares IDs in (student::FoldedStudentId).
TPreparationFactors StudentFactors(uint64_t classSeed, const TClassVariation& variation,
                                   const std::vector<TCompound>& compounds, std::string_view id);

// The hash under all of it: 64 bits from the class seed, the ID's bytes (all of them, as given)
// and a draw number.
uint64_t StudentHash(uint64_t classSeed, std::string_view id, uint32_t draw);
// A uniform deviate in [0, 1) from one draw: the hash's top 53 bits.
double StudentUniform(uint64_t classSeed, std::string_view id, uint32_t draw);
// A standard normal deviate from draws [first, first + 12) (the sum of twelve uniforms less
// six: only additions, so every platform gives the same bits). Lies within [-6, 6].
double StudentNormal(uint64_t classSeed, std::string_view id, uint32_t first);

} // namespace tavrel::model
