// The membrane integration step. Every stored value (record fields, rates, increments, drug
// sums, block factors) is rounded to float the moment it is computed; everything in between
// is evaluated in Real (double for the program).
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Preparation.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVREL_X86 1
#endif

namespace tavrel::model {

namespace {

// A decimal constant in the working precision (0.01L for long double, 0.01 for double).
#define REAL(v) (std::is_same_v<Real, long double> ? static_cast<Real>(v##L) : static_cast<Real>(v))

template <typename Real> inline float F(Real v) {
    return static_cast<float>(v);
}

// Exact relaxation of a gate towards its steady state over one step at constant potential.
// Used where the Euler step is unstable ((a + b) dt >= 2), i.e. below about -118 mV, where
// Euler would swing the gate out of [0, 1] with growing amplitude; and under the voltage
// clamp, where the potential is constant and the relaxation is the exact solution.
[[gnu::noinline]] float RelaxGate(float g, double a, double b, double dt) {
    double steady;
    if (std::isinf(b))
        steady = std::isinf(a) ? 0.5 : 0.0;
    else if (std::isinf(a))
        steady = 1.0;
    else
        steady = a / (a + b);
    if (!(steady >= 0.0 && steady <= 1.0))
        steady = 0.5;
    double decay = std::exp(-(a + b) * dt);
    if (!(decay >= 0.0 && decay <= 1.0))
        decay = 0.0;
    const double next = steady + (static_cast<double>(g) - steady) * decay;
    return static_cast<float>(std::isfinite(next) ? next : steady);
}

// One forward-Euler step of a gate: g + ((1 - g) a - b g) dt, increment rounded.
template <typename Real> inline float AdvanceGate(float g, float a, float b, float dt) {
    const Real k = (static_cast<Real>(a) + b) * dt;
    if (k < 2) [[likely]] {
        const float dg = F(((1 - static_cast<Real>(g)) * a - static_cast<Real>(b) * g) * dt);
        return F(static_cast<Real>(g) + dg);
    }
    return RelaxGate(g, a, b, dt);
}

// Exact relaxation of the membrane towards the potential where the currents balance, for
// conductances so large that the Euler step of Vm would be unstable. Never reached from
// the physiological range; keeps Vm finite whatever the stimulus.
[[gnu::noinline, gnu::cold]] float RelaxPotential(const TCell& c, double v, double gSum,
                                                  double noise) {
    const double balance =
        (static_cast<double>(c.Na.G) * c.Na.VRev + static_cast<double>(c.K.G) * c.K.VRev +
         static_cast<double>(c.Cl.GMAX) * c.Cl.VRev + c.Stim.I - noise) /
        gSum;
    const double next = balance + (v - balance) * std::exp(-gSum * c.dt / c.c);
    return static_cast<float>(std::isfinite(next) ? next : c.K.VRev);
}

} // namespace

int64_t PulseSteps(float duration, double stepsPerSecond) {
    const double steps = std::nearbyint(static_cast<double>(duration) * stepsPerSecond);
    if (!(steps >= 1))
        return 1;
    return steps < 1e15 ? static_cast<int64_t>(steps) : int64_t{1000000000000000};
}

// Use-dependent block of local anaesthetics. The drug binds the sodium channel with an affinity
// that depends on the channel's state: low at rest, high while inactivated or open (Hille 1977,
// modulated receptor; Hondeghem & Katzung 1977). The tonic block 1 / (1 + C / EC50) stays as the
// resting affinity; a phasic fraction u_i of channels, bound through the inactivated (and, with
// OpenAccess, the open) state, comes on top:
//   gNa = gNa_max m^3 h B_tonic (1 - U),   U = sum of u_i,
//   du_i/dt = C_i (1 - U) [k_I max(0, h_rest - h - margin) + k_O m^3 h] - u_i / tau_i,
//   k_I = 1 / (tau_i Kd_i h_rest).
// At rest h stays above h_rest - margin, so u decays to 0 and a pulse from rest meets the tonic
// block alone; held depolarised (h -> 0) u approaches C / (C + Kd). A 20 Hz train then builds
// block pulse by pulse, as in Courtney 1975 (use dependence in frog nerve) and Miller's
// Anesthesia Fig. 14-8 (0.8 mM lidocaine at 20 Hz: action potential down to about 30 %), and it
// wears off with tau after the train. Each u_i relaxes exactly over the step with the others
// held, so the step is stable at any concentration.
bool TPreparation::PhasicActive(const TDrug& d) const {
    return d.UseDependent && d.RecoveryTau > 0 &&
           (!d.PhasicFollowsSetting || FAnaestheticBlock == TAnaesthesticBlock::UseDependent);
}

template <typename Real> Real TPreparation::AdvancePhasicBlock() {
    const Real h = Cell.Na.h, m = Cell.Na.m;
    const Real inactivated =
        std::max(Real(0), static_cast<Real>(RestingInactivation) - h - PhasicBindingMargin);
    const Real open = m * m * m * h;
    const Real dt = Cell.dt;
    Real total = 0;
    for (int i = 0; i < NumDrugs; i++)
        if (PhasicActive(Drugs[i]))
            total += Drugs[i].PhasicBlock;
    for (int i = 0; i < NumDrugs; i++) {
        TDrug& d = Drugs[i];
        if (!PhasicActive(d))
            continue;
        const Real tau = d.RecoveryTau;
        const Real kI =
            d.Kd_Inactivated > 0 ? 1 / (tau * d.Kd_Inactivated * RestingInactivation) : Real(0);
        const Real a = static_cast<Real>(d.BathConcentration) * (kI * inactivated + d.OpenAccess * open);
        const Real others = total - d.PhasicBlock;
        const Real free = std::max(Real(0), 1 - others);
        const Real rate = a + 1 / tau;
        const Real steady = a * free / rate;
        const float next = F(steady + (d.PhasicBlock - steady) * std::exp(-rate * dt));
        d.PhasicBlock = std::isfinite(next) ? std::clamp(next, 0.0f, 1.0f) : 0.0f;
        total = others + d.PhasicBlock;
    }
    return std::max(Real(0), 1 - total);
}

template <typename Real> float TPreparation::RunModelIn() {
    using std::exp;
    using std::log;
    TCell& c = Cell;
    const Real dt = c.dt;

    // A. Set-up in the first call after InitialiseExperiment.
    if (c.Step == 0) {
        c.t = 0;
        c.Noise = SetUpNoise;
        // The factors are 1 for the standard nerve; a product with 1 is exact.
        c.Na.GMAX = F(REAL(0.12) * c.Area * static_cast<Real>(Factors.GNa));
        c.K.GMAX = F(REAL(0.036) * c.Area * static_cast<Real>(Factors.GK));
        c.Cl.GMAX = F(REAL(0.005) * c.Area * static_cast<Real>(Factors.GLeak));
        // Stimulated before the first point, the pulse starts with this first step (number
        // 0), with the amplitude and duration it was given.
        c.Stim.Start = 0;
        if (!FStimulusInProgress) {
            c.Stim.Amplitude = 0;
            c.Stim.Duration = 0.0001f;
        }
    }
    const double stepsPerSecond = StepsPerSecond();

    // B. Bath exchange and reversal potentials, once per call.
    const Real rtf = c.rtf;
    float d = F((static_cast<Real>(c.Na.FinalCOut) - c.Na.COut) * BathExchangeRate * dt);
    c.Na.COut = F(static_cast<Real>(c.Na.COut) + d);
    c.Na.VRev = F(rtf * log(static_cast<Real>(c.Na.COut) / c.Na.CIn));
    d = F((static_cast<Real>(c.K.FinalCOut) - c.K.COut) * BathExchangeRate * dt);
    c.K.COut = F(static_cast<Real>(c.K.COut) + d);
    c.K.VRev = F(rtf * log(static_cast<Real>(c.K.COut) / c.K.CIn));
    c.Cl.CIn = F(c.Cl.COut / exp(-static_cast<Real>(c.K.VRev) / rtf) + 1);
    c.Cl.VRev = F(-rtf * log(static_cast<Real>(c.Cl.COut) / c.Cl.CIn));
    for (int i = 0; i < NumDrugs; i++) {
        TDrug& drug = Drugs[i];
        d = F((static_cast<Real>(drug.FinalBathConcentration) - drug.BathConcentration) * BathExchangeRate *
              dt);
        drug.BathConcentration = F(static_cast<Real>(drug.BathConcentration) + d);
    }

    // Both block factors depend only on the bath, which stays put during the steps below,
    // so they are the same in every step of the call.
    float sNa = 0, sK = 0;
    for (int i = 0; i < NumDrugs; i++)
        sNa = F(static_cast<Real>(Drugs[i].BathConcentration) / Drugs[i].EC50_GNa + sNa);
    for (int i = 0; i < NumDrugs; i++)
        sK = F(static_cast<Real>(Drugs[i].BathConcentration) / Drugs[i].EC50_GK + sK);
    const float bNa = F(1 / (1 + static_cast<Real>(sNa)));
    const float bK = F(1 / (1 + static_cast<Real>(sK)));

    // Phasic block runs only while a drug whose phasic block runs is in the bath or still bound.
    bool phasic = false;
    for (int i = 0; i < NumDrugs; i++)
        if (PhasicActive(Drugs[i]) && (Drugs[i].BathConcentration > 0 || Drugs[i].PhasicBlock > 0))
            phasic = true;

    // Under the clamp the potential is imposed and the gates relax exactly at it.
    const bool clamped = FClampPotential.has_value();
    const float clampV = clamped ? *FClampPotential : 0.0f;

    // Small alpha values near x = 0 are replaced by the mean of the two sides.
    const Real alphaMNear0 = 5 * (1 / (exp(REAL(0.01)) - 1) - 1 / (exp(REAL(-0.01)) - 1));
    const Real alphaNNear0 = REAL(0.5) * (1 / (exp(REAL(0.01)) - 1) - 1 / (exp(REAL(-0.01)) - 1));

    // Products instead of quotients below: a division costs several multiplications, and
    // rounding each store to float hides the last-bit difference of the double result (checked
    // over millions of steps at rest, in trains and with drugs: every stored value is the same).
    const Real dtOverC = dt / c.c;

    // C. Integration steps.
    for (int step = 0; step < c.NumStepsPerDisplayPoint; step++) {
        if (clamped) [[unlikely]]
            c.Vm = clampV;
        const Real v = c.Vm;
        const Real x = -v - REAL(0.05);
        const bool nearZero = !(std::fabs(x) > REAL(0.0001));
        // exp(x / 0.01) and 1 / (exp(x / 0.01) - 1) appear in both alpha m and alpha n.
        const Real ex = exp(x * 100);

        // Sodium activation.
        const Real rEx1 = 1 / (ex - 1);
        const float am = F(nearZero ? alphaMNear0 : 100000 * x * rEx1);
        const float bm = F(4000 * exp(-(v + REAL(0.06)) * (1 / REAL(0.018))));
        if (c.Step == 0)
            c.Na.m = F(am / (static_cast<Real>(am) + bm));
        c.Na.m = clamped ? RelaxGate(c.Na.m, am, bm, dt) : AdvanceGate<Real>(c.Na.m, am, bm, c.dt);

        // Sodium inactivation.
        const float ah = F(70 * exp(-(v + REAL(0.06)) * 50));
        const float bh = F(1000 / (exp((-v - REAL(0.03)) * 100) + 1));
        if (c.Step == 0)
            c.Na.h = F(ah / (static_cast<Real>(ah) + bh));
        c.Na.h = clamped ? RelaxGate(c.Na.h, ah, bh, dt) : AdvanceGate<Real>(c.Na.h, ah, bh, c.dt);

        const Real m = c.Na.m;
        // Exactly 1 without phasic block, which leaves the product unchanged.
        const Real unbound = phasic ? AdvancePhasicBlock<Real>() : Real(1);
        c.Na.G = F(m * m * m * c.Na.h * c.Na.GMAX * bNa * unbound);
        c.Na.I = F((v - c.Na.VRev) * c.Na.G);

        // Potassium activation.
        const float an = F(nearZero ? alphaNNear0 : 10000 * x * rEx1);
        const float bn = F(125 * exp((-v - REAL(0.06)) * REAL(12.5)));
        if (c.Step == 0)
            c.K.n = F(an / (static_cast<Real>(an) + bn));
        c.K.n = clamped ? RelaxGate(c.K.n, an, bn, dt) : AdvanceGate<Real>(c.K.n, an, bn, c.dt);

        const Real n = c.K.n;
        c.K.G = F(n * n * n * n * c.K.GMAX * bK);
        c.K.I = F((v - c.K.VRev) * c.K.G);

        c.Cl.I = F((v - c.Cl.VRev) * c.Cl.GMAX);

        // Stimulus rule in whole steps: the pulse's current flows in its steps start ...
        // start + length - 1; the step after them carries none and ends the pulse.
        if (!FStimulusInProgress) {
            c.Stim.I = 0;
        } else {
            const int64_t now = c.Step;
            const int64_t length = PulseSteps(c.Stim.Duration, stepsPerSecond);
            if (now >= FPulseStartStep) {
                c.Stim.I = c.Stim.Amplitude;
                if (!FPulseFlowing) {
                    FPulseFlowing = true;
                    FPulseCut = false;
                    ++FPulsesBegun;
                    FPulseStepsDelivered = 0;
                    FPulseStepsGiven = length;
                }
            }
            if (now >= FPulseStartStep + length) {
                c.Stim.I = 0;
                FPulseFlowing = false;
                if (FRepeatedStimulus) {
                    // A new rate counts the spacing afresh from the pulse that ends.
                    if (FTrainRate != FStimulusRate) {
                        FTrainOrigin = FPulseStartStep;
                        FTrainPulse = 0;
                        FTrainRate = FStimulusRate;
                    }
                    ++FTrainPulse;
                    FPulseStartStep =
                        FTrainOrigin +
                        std::llround(static_cast<double>(FTrainPulse) * stepsPerSecond / FTrainRate);
                    c.Stim.Start = F(static_cast<double>(FPulseStartStep) / stepsPerSecond);
                } else {
                    FStimulusInProgress = false;
                }
            }
            if (FPulseFlowing)
                ++FPulseStepsDelivered;
        }

        // Membrane current with a fresh uniform noise, and the potential.
        const Real noise = (static_cast<Real>(Random()) - REAL(0.5)) * c.Noise;
        const Real ionic = static_cast<Real>(c.Na.I) + c.K.I + c.Cl.I;
        if (clamped) [[unlikely]] {
            // The current the clamp supplies to hold Vm; it shunts the stimulator's current.
            c.Im = F(noise + ionic);
            c.Vm = clampV;
        } else {
            c.Im = F(noise + (ionic - c.Stim.I));
            const Real gSum = static_cast<Real>(c.Na.G) + c.K.G + c.Cl.GMAX;
            if (gSum * dtOverC < 2) [[likely]] {
                const float dv = F(-static_cast<Real>(c.Im) * dtOverC);
                c.Vm = F(static_cast<Real>(c.Vm) + dv);
            } else {
                c.Vm = RelaxPotential(c, static_cast<double>(v), static_cast<double>(gSum),
                                      static_cast<double>(noise));
            }
        }

        // Saturates rather than wrapping to 0, which would redo the set-up.
        if (c.Step < std::numeric_limits<int32_t>::max())
            c.Step++;
        c.t = F(static_cast<double>(c.Step) / stepsPerSecond);
    }
    return c.Vm;
}

#undef REAL

template float TPreparation::RunModelIn<double>();
template float TPreparation::RunModelIn<long double>();

#if TAVREL_X86
namespace {

// The model is SSE code and calls the C library's exp and log. Whatever ran before (a GUI
// start-up, a library's string routine) may leave the upper halves of the AVX registers
// marked in use; on many processors every SSE instruction then pays for merging them, which
// made a step up to ten times slower. One vzeroupper per call clears that state; machines
// without AVX must not execute it.
[[gnu::target("avx")]] void ClearUpperHalves() {
    _mm256_zeroupper();
}

const bool HaveAvx = [] {
    __builtin_cpu_init(); // may run before the library's own CPU detection
    return __builtin_cpu_supports("avx") != 0;
}();

} // namespace
#endif

float TPreparation::RunModel() {
#if TAVREL_X86
    if (HaveAvx)
        ClearUpperHalves();
#endif
    return RunModelIn<double>();
}

} // namespace tavrel::model
