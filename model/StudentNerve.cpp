#include "StudentNerve.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tavrel::model {

namespace {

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
    DrawCapacitance = DrawCompounds + 12 * MaxClassCompounds,
};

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

} // namespace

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

double StudentUniform(uint64_t classSeed, std::string_view id, uint32_t draw) {
    return Uniform(StudentHash(classSeed, id, draw));
}

double StudentNormal(uint64_t classSeed, std::string_view id, uint32_t first) {
    double sum = 0;
    for (uint32_t k = 0; k < 12; k++)
        sum += StudentUniform(classSeed, id, first + k);
    return sum - 6.0;
}

TPreparationFactors StudentFactors(uint64_t classSeed, const TClassVariation& v,
                                   const std::vector<TCompound>& compounds, std::string_view id) {
    TPreparationFactors f;
    f.Size = Factor(classSeed, id, DrawSize, v.Size);
    f.GNa = Factor(classSeed, id, DrawGNa, v.GNa);
    f.GK = Factor(classSeed, id, DrawGK, v.GK);
    f.GLeak = Factor(classSeed, id, DrawLeak, v.Leak);
    f.Capacitance = RatioFactor(classSeed, id, DrawCapacitance, v.Capacitance);
    f.TTXEC50 = Factor(classSeed, id, DrawTTX, v.Potency);
    f.DAPEC50 = Factor(classSeed, id, DrawDAP, v.Potency);
    f.FixedPotencies = true;
    for (size_t i = 0; i < compounds.size() && i < static_cast<size_t>(MaxClassCompounds); i++) {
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
