#include "StudentNerve.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tavrel::model {

namespace {

constexpr const char* kProfileNames[NumCompoundProfiles] = {
    "sodium channel blocker",
    "use-dependent sodium channel blocker",
    "potassium channel blocker",
    "no effect",
};

// Names of the unknowns in the order they are drawn; no I or O, which read as digits.
constexpr const char* kUnknownNames[MaxUnknowns] = {"X", "Y", "Z", "W", "V", "U", "T",
                                                    "S", "R", "Q", "P", "N", "M", "L",
                                                    "K", "J", "H", "G", "F", "E"};

// Draw numbers: each factor owns a block of twelve.
enum : uint32_t {
    DrawSize = 0,
    DrawGNa = 12,
    DrawGK = 24,
    DrawLeak = 36,
    DrawTTX = 48,
    DrawDAP = 60,
    DrawCompounds = 72, // compound i uses 72 + 12 i
    // After every compound's, so that the draws before it keep their bits.
    DrawCapacitance = DrawCompounds + 12 * MaxUnknowns,
};

// The ID the class's own draws (its unknowns) are hashed with; no student's ID can be empty.
constexpr std::string_view kClassDraws{};

double Uniform(uint64_t h) {
    return static_cast<double>(h >> 11) * 0x1p-53;
}

// A factor around 1 with the given CV; kept above a tenth, so a wide CV still gives a nerve.
double Factor(uint64_t seed, std::string_view id, uint32_t first, double cv) {
    const double f = 1.0 + cv * StudentNormal(seed, id, first);
    return f < 0.1 ? 0.1 : f;
}

// A factor as likely to be 1 / f as f: 1 + cv z above 1, 1 / (1 + cv |z|) below. It stays well
// above 0 however wide the spread (a membrane with almost no capacitance is no nerve), and only
// adds and divides, so every platform derives the same bits.
double RatioFactor(uint64_t seed, std::string_view id, uint32_t first, double cv) {
    const double z = StudentNormal(seed, id, first);
    return z >= 0 ? 1.0 + cv * z : 1.0 / (1.0 - cv * z);
}

std::string Collapsed(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char ch : s) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return out;
}

} // namespace

const char* ProfileName(TCompoundProfile profile) {
    return kProfileNames[static_cast<int>(profile)];
}

std::optional<TCompoundProfile> ProfileFromName(std::string_view name) {
    const std::string wanted = Collapsed(name);
    for (int i = 0; i < NumCompoundProfiles; i++)
        if (wanted == kProfileNames[i])
            return static_cast<TCompoundProfile>(i);
    return std::nullopt;
}

std::pair<double, double> PotencyRange(TCompoundProfile profile) {
    switch (profile) {
    // Both kinds of sodium blocker share one range, so that a potency does not tell which kind
    // a compound is: only a train shows the use-dependence.
    case TCompoundProfile::SodiumBlocker:
    case TCompoundProfile::UseDependentSodiumBlocker:
        return {1e-8, 1e-5};
    case TCompoundProfile::PotassiumBlocker: // aminopyridines, tetraethylammonium
        return {3e-7, 3e-5};
    case TCompoundProfile::NoEffect:
        break;
    }
    return {1000, 1000};
}

TCompound MakeCompound(const std::string& name, TCompoundProfile profile, double potencyM) {
    TCompound c;
    c.Name = name;
    switch (profile) {
    case TCompoundProfile::SodiumBlocker:
        c.EC50Na = potencyM;
        break;
    case TCompoundProfile::UseDependentSodiumBlocker:
        // As lidocaine: inactivated channels bind some 25 times tighter than resting ones and
        // let go over half a second, so the block builds up in a fast train and wears off at rest.
        c.EC50Na = potencyM;
        c.UseDependent = true;
        c.KdInactivated = potencyM / 25;
        c.RecoveryTauS = 0.5;
        break;
    case TCompoundProfile::PotassiumBlocker:
        c.EC50K = potencyM;
        break;
    case TCompoundProfile::NoEffect:
        break;
    }
    return c;
}

std::vector<TUnknown> DrawUnknowns(uint64_t classSeed, int count) {
    std::vector<TUnknown> unknowns;
    if (count < 0)
        count = 0;
    if (count > MaxUnknowns)
        count = MaxUnknowns;
    uint32_t draw = 0;
    std::array<int, NumCompoundProfiles> deck{};
    for (int i = 0; i < count; i++) {
        // Every four unknowns take the four profiles in a fresh shuffled order.
        if (i % NumCompoundProfiles == 0) {
            for (int k = 0; k < NumCompoundProfiles; k++)
                deck[k] = k;
            for (int k = NumCompoundProfiles - 1; k > 0; k--) {
                const int j = static_cast<int>(StudentHash(classSeed, kClassDraws, draw++) %
                                               static_cast<uint64_t>(k + 1));
                std::swap(deck[k], deck[j]);
            }
        }
        const auto profile = static_cast<TCompoundProfile>(deck[i % NumCompoundProfiles]);
        const double u = Uniform(StudentHash(classSeed, kClassDraws, draw++));
        TUnknown unknown;
        unknown.Profile = profile;
        if (profile != TCompoundProfile::NoEffect) {
            const auto [lo, hi] = PotencyRange(profile);
            // Log-uniform, rounded to three significant digits as a teacher would write it (the
            // double nearest the decimal, so the key shows 3.74e-07, not 3.7400000000000004e-07).
            char text[32];
            std::snprintf(text, sizeof text, "%.3g", lo * std::pow(hi / lo, u));
            unknown.PotencyM = std::strtod(text, nullptr);
        }
        unknown.Compound = MakeCompound(kUnknownNames[i], profile, unknown.PotencyM.value_or(0));
        unknowns.push_back(std::move(unknown));
    }
    return unknowns;
}

bool ValidStudentId(std::string_view id) {
    if (id.empty() || id.size() > 64 || id.front() == '.')
        return false;
    for (char ch : id) {
        const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '_' || ch == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string FoldedStudentId(std::string_view id) {
    std::string folded(id);
    for (char& ch : folded)
        if (ch >= 'a' && ch <= 'z') // ASCII only: no locale may change a nerve
            ch = static_cast<char>(ch - 'a' + 'A');
    return folded;
}

bool SameStudentId(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldedStudentId(a) == FoldedStudentId(b);
}

uint64_t StudentHash(uint64_t classSeed, std::string_view id, uint32_t draw) {
    // Little-endian seed and draw number, then the ID's bytes: the same input on every platform.
    // Streamed, so an ID of any length is hashed whole; the result equals the one-shot hash of
    // the same bytes.
    unsigned char head[12];
    for (int i = 0; i < 8; i++)
        head[i] = static_cast<unsigned char>(classSeed >> (8 * i));
    for (int i = 0; i < 4; i++)
        head[8 + i] = static_cast<unsigned char>(draw >> (8 * i));
    XXH64_state_t state;
    XXH64_reset(&state, 0x74617672656c6e76ull); // "tavrelnv"
    XXH64_update(&state, head, sizeof head);
    if (!id.empty()) // an empty ID may have no data at all
        XXH64_update(&state, id.data(), id.size());
    return XXH64_digest(&state);
}

double StudentNormal(uint64_t classSeed, std::string_view id, uint32_t first) {
    double sum = 0;
    for (uint32_t k = 0; k < 12; k++)
        sum += Uniform(StudentHash(classSeed, id, first + k));
    return sum - 6.0;
}

TPreparationFactors StudentFactors(uint64_t classSeed, const TClassVariation& v,
                                   const std::vector<TCompound>& compounds,
                                   std::string_view typedId) {
    const std::string folded = FoldedStudentId(typedId);
    const std::string_view id = folded;
    TPreparationFactors f;
    f.Size = Factor(classSeed, id, DrawSize, v.Size);
    f.GNa = Factor(classSeed, id, DrawGNa, v.GNa);
    f.GK = Factor(classSeed, id, DrawGK, v.GK);
    f.GLeak = Factor(classSeed, id, DrawLeak, v.Leak);
    f.Capacitance = RatioFactor(classSeed, id, DrawCapacitance, v.Capacitance);
    f.TTXEC50 = Factor(classSeed, id, DrawTTX, v.Potency);
    f.DAPEC50 = Factor(classSeed, id, DrawDAP, v.Potency);
    f.FixedPotencies = true;
    for (size_t i = 0; i < compounds.size() && i < static_cast<size_t>(MaxUnknowns); i++) {
        const TCompound& c = compounds[i];
        const double k =
            Factor(classSeed, id, DrawCompounds + 12 * static_cast<uint32_t>(i), v.Potency);
        TDrug d;
        d.Name = "Compound " + c.Name;
        d.ShortName = c.Name;
        // 1000 M stands for no effect and stays so.
        d.EC50_GNa = static_cast<float>(c.EC50Na >= 1000 ? c.EC50Na : c.EC50Na * k);
        d.EC50_GK = static_cast<float>(c.EC50K >= 1000 ? c.EC50K : c.EC50K * k);
        d.Antagonist = true;
        d.Concealed = true;
        d.UseDependent = c.UseDependent;
        d.Kd_Inactivated = static_cast<float>(c.UseDependent ? c.KdInactivated * k : 0);
        d.RecoveryTau = static_cast<float>(c.UseDependent ? c.RecoveryTauS : 0);
        f.ExtraDrugs.push_back(std::move(d));
    }
    return f;
}

} // namespace tavrel::model
