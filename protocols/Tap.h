// What a recorder takes from the preparation it records beside the potential: the pulses its
// stimulator gives, counted by the model itself, and the trace as the analysis reads it. The
// experiment's recorder and every protocol trial record through this one tap, so a pulse is
// logged, and a response measured, alike wherever it was given. Plain C++ (model/, analysis/).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Analysis.h"
#include "Preparation.h"

namespace tavrel::protocols {

class TStimulusTap {
public:
    // Pulses the preparation has begun until now are not logged.
    void Skip(const model::TPreparation& prep) { FPulsesLogged = prep.PulsesBegun(); }
    // Call after every model call and every stimulator action. Logs each pulse the model began
    // since the last call, at `sample` (the sample being recorded: the first with its current
    // flowing) with its amplitude and the steps it is given, unless `logging` is false; then
    // writes what a pulse cut short delivered into its entry and marks it Cut.
    void Update(const model::TPreparation& prep, int32_t sample,
                std::vector<analysis::TStimulusEvent>& log, bool logging = true);

private:
    int64_t FPulsesLogged = 0; // the model's count of pulses begun, up to which the log is written
};

// The bath the preparation's acting bath moves to: its targets, and the drugs with one above 0.
analysis::TBath TargetBath(const model::TPreparation& prep);

// Samples recorded from `prep` (one per model call, encoded by analysis::EncodeSample) as the
// analysis reads them: the membrane's capacitance and the bath exchange of `prep`, and the bath
// the recording started in.
analysis::TTrace RecordedTrace(std::span<const int16_t> samples, const model::TPreparation& prep,
                               analysis::TBath startBath);

} // namespace tavrel::protocols
