#include "ClassRules.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavrel::student {

namespace {

constexpr const char* kProfileNames[model::NumCompoundProfiles] = {
    "sodium channel blocker",
    "use-dependent sodium channel blocker",
    "potassium channel blocker",
    "no effect",
};

// Names of the unknowns in the order they are drawn; no I or O, which read as digits.
constexpr const char* kUnknownNames[MaxUnknowns] = {"X", "Y", "Z", "W", "V", "U", "T",
                                                    "S", "R", "Q", "P", "N", "M", "L",
                                                    "K", "J", "H", "G", "F", "E"};

// The ID the class's own draws (its unknowns) are hashed with; no student's ID can be empty.
constexpr std::string_view kClassDraws{};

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

const char* ProfileName(model::TCompoundProfile profile) {
    return kProfileNames[static_cast<int>(profile)];
}

std::optional<model::TCompoundProfile> ProfileFromName(std::string_view name) {
    const std::string wanted = Collapsed(name);
    for (int i = 0; i < model::NumCompoundProfiles; i++)
        if (wanted == kProfileNames[i])
            return static_cast<model::TCompoundProfile>(i);
    return std::nullopt;
}

std::vector<TUnknown> DrawUnknowns(uint64_t classSeed, int count) {
    std::vector<TUnknown> unknowns;
    if (count < 0)
        count = 0;
    if (count > MaxUnknowns)
        count = MaxUnknowns;
    uint32_t draw = 0;
    std::array<int, model::NumCompoundProfiles> deck{};
    for (int i = 0; i < count; i++) {
        // Every four unknowns take the four profiles in a fresh shuffled order.
        if (i % model::NumCompoundProfiles == 0) {
            for (int k = 0; k < model::NumCompoundProfiles; k++)
                deck[k] = k;
            for (int k = model::NumCompoundProfiles - 1; k > 0; k--) {
                const int j = static_cast<int>(model::StudentHash(classSeed, kClassDraws, draw++) %
                                               static_cast<uint64_t>(k + 1));
                std::swap(deck[k], deck[j]);
            }
        }
        const auto profile =
            static_cast<model::TCompoundProfile>(deck[i % model::NumCompoundProfiles]);
        const double u = model::StudentUniform(classSeed, kClassDraws, draw++);
        TUnknown unknown;
        unknown.Profile = profile;
        if (profile != model::TCompoundProfile::NoEffect) {
            const auto [lo, hi] = model::PotencyRange(profile);
            // Log-uniform, rounded to three significant digits as a teacher would write it (the
            // double nearest the decimal, so the key shows 3.74e-07, not 3.7400000000000004e-07).
            char text[32];
            std::snprintf(text, sizeof text, "%.3g", lo * std::pow(hi / lo, u));
            unknown.PotencyM = std::strtod(text, nullptr);
        }
        unknown.Compound =
            model::MakeCompound(kUnknownNames[i], profile, unknown.PotencyM.value_or(0));
        unknowns.push_back(std::move(unknown));
    }
    return unknowns;
}

} // namespace tavrel::student
