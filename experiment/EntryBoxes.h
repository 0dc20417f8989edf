// The six numeric entry boxes of the experiment (bath, drug, stimulator): what each holds, how it
// is shown and its limits. The window builds its boxes from this table, the script runner reads
// its numbers through it, and a screenshot of a script's window shows what the script set.
// Plain C++ on the model's limits and defaults, which are defined there once.
#pragma once

#include <array>
#include <cstddef>

#include "Preparation.h"

// Names are marked for the translation tools and translated at the edge in the context
// kEntryBoxesContext (EntryBoxName.h); without Qt the mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace tavrel {

enum class TEntryBox : std::size_t {
    NaConc,           // edNaConc
    KConc,            // edKConc
    DrugConc,         // edDrugConc
    StimulusCurrent,  // edStimulusCurrent
    StimulusDuration, // edStimulusDuration
    StimulusRate,     // edStimulusRate
};
inline constexpr std::size_t kNumEntryBoxes = 6;

inline constexpr const char* kEntryBoxesContext = "EntryBoxes";

// A box holds its value in base (SI) units and shows it multiplied by Scale with Units.
struct TEntryBoxSpec {
    // The box's one name, in English: its label, its accessible name, and the quantity the
    // status bar and the script's warnings speak of ("Sodium (Na)").
    const char* Name;
    float Default;      // base units, before the user types anything
    float Scale;        // shown = value x Scale
    const char* Units;  // of the shown number
    const char* Format; // of the shown number, in the program's number formatting
    float Lo;           // limits of the value, base units
    float Hi;
};

inline constexpr std::array<TEntryBoxSpec, kNumEntryBoxes> kEntryBoxes = {{
    {QT_TRANSLATE_NOOP("EntryBoxes", "Sodium (Na)"), model::StandardNaConc, 1.0f, "mM", "%.3g",
     model::MinSaltConc, model::MaxSaltConc},
    {QT_TRANSLATE_NOOP("EntryBoxes", "Potassium (K)"), model::StandardKConc, 1.0f, "mM", "%.3g",
     model::MinSaltConc, model::MaxSaltConc},
    {QT_TRANSLATE_NOOP("EntryBoxes", "Concentration"), 1e-6f, 1.0f, "M", "%.3g", model::MinDrugDose,
     model::MaxDrugDose},
    {QT_TRANSLATE_NOOP("EntryBoxes", "Amplitude"), model::DefaultStimulusCurrent,
     static_cast<float>(model::NanoampsPerAmp), "nA", "%.4g", model::MinStimulusCurrent,
     model::MaxStimulusCurrent},
    {QT_TRANSLATE_NOOP("EntryBoxes", "Duration"), model::DefaultStimulusDuration,
     static_cast<float>(model::MillisecondsPerSecond), "ms", "%.3f", model::MinStimulusDuration,
     model::MaxStimulusDuration},
    {QT_TRANSLATE_NOOP("EntryBoxes", "Rate"), model::DefaultStimulusRate, 1.0f, "Hz", "%.4g",
     model::MinStimulusRate, model::MaxStimulusRate},
}};

constexpr const TEntryBoxSpec& EntryBoxSpec(TEntryBox box) {
    return kEntryBoxes[static_cast<std::size_t>(box)];
}

// What the boxes hold: one value per box, in base units, within the box's limits.
struct TEntryValues {
    std::array<float, kNumEntryBoxes> Values = [] {
        std::array<float, kNumEntryBoxes> v{};
        for (std::size_t i = 0; i < kNumEntryBoxes; ++i)
            v[i] = kEntryBoxes[i].Default;
        return v;
    }();
    float& operator[](TEntryBox box) { return Values[static_cast<std::size_t>(box)]; }
    float operator[](TEntryBox box) const { return Values[static_cast<std::size_t>(box)]; }
};

} // namespace tavrel
