/*
 * Turns a running preparation into what the analysis reads. TStimulusTap::Update appends one
 * stimulus event for each pulse the model reports begun, and later corrects the duration of a
 * pulse that was cut short. TargetBath lists the bath the preparation moves toward. RecordedTrace
 * wraps recorded samples with the preparation's timing and bath exchange.
 */
#include "Tap.h"

#include "Samples.h"

namespace tavrel::protocols {

void TStimulusTap::Update(const model::TPreparation& prep, int32_t sample,
                          std::vector<analysis::TStimulusEvent>& log, bool logging) {
    // Steps convert to milliseconds through the model's rate: at 50000 steps per second one step
    // is 0.02 ms, so 50 steps given are logged as 1 ms.
    const double msPerStep = 1000.0 / prep.StepsPerSecond();
    // The counter advances even when logging is off, so those pulses are never logged later.
    for (; FPulsesLogged < prep.PulsesBegun(); ++FPulsesLogged)
        if (logging)
            log.push_back({sample,
                           static_cast<double>(prep.Cell.Stim.Amplitude) * model::NanoampsPerAmp,
                           static_cast<double>(prep.PulseStepsGiven()) * msPerStep, false});
    // The Cut flag makes sure an entry is rewritten only once.
    if (prep.PulseCut() && !log.empty() && !log.back().Cut) {
        analysis::TStimulusEvent& last = log.back();
        last.DurationMs = static_cast<double>(prep.PulseStepsDelivered()) * msPerStep;
        last.Cut = true;
    }
}

analysis::TBath TargetBath(const model::TPreparation& prep) {
    analysis::TBath bath{static_cast<double>(prep.Cell.Na.FinalCOut),
                         static_cast<double>(prep.Cell.K.FinalCOut),
                         {}};
    for (int i = 0; i < prep.NumDrugs; ++i)
        if (prep.Drugs[i].FinalBathConcentration > 0)
            bath.Drugs.push_back({prep.Drugs[i].ShortName,
                                  static_cast<double>(prep.Drugs[i].FinalBathConcentration)});
    return bath;
}

analysis::TTrace RecordedTrace(std::span<const int16_t> samples, const model::TPreparation& prep,
                               analysis::TBath startBath) {
    const model::TCell& c = prep.Cell;
    return {samples,
            analysis::SampleMilliVolts,
            static_cast<double>(model::PointIntervalMs),
            static_cast<double>(c.c) * 1e12,
            std::move(startBath),
            static_cast<double>(model::BathExchangeRate) * static_cast<double>(c.dt)};
}

} // namespace tavrel::protocols
