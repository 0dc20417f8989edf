/*
 * Defines the standard script commands. Each handler takes the runner and the command's arguments,
 * checks them with the runner's helpers (ExpectEnd, ExpectNoArgs, ReadNumber, ReadBox, OneFile,
 * FailUsage), then acts on the runner's experiment core or entry boxes. Handlers are gathered by
 * group into tables of TScriptCommand rows, and AddStandardCommands registers the groups with the
 * runner in a fixed order. Commands that change the recording or the bath call MarkTouched, and
 * those that write a file report it with NoteWritten.
 */
#include "ScriptCommands.h"

#include <cmath>

#include "Format.h"

namespace tavrel {

// How to add a script command: write its handler, a function (runner, arguments), beside the
// others of its group, and add a row {name, usage, TR_MARK("tavrel::TScriptRunner", summary),
// handler} to the group's table below. The summary can only be made by TR_MARK, so it always
// reaches the translation: after `cmake --build build --target update_translations`, translate
// the new texts in translations/tavrel_de.ts. Messages of a handler go through
// TScriptRunner::tr. A layer above this one adds its own group the same way (window/ does:
// AddWindowCommands); a new group here joins AddStandardCommands.

namespace {

using Args = const QStringList&;

// --- The recording ---

void Seed(TScriptRunner& r, Args a) {
    if (a.isEmpty())
        r.FailUsage(TScriptRunner::tr("missing seed"));
    bool ok = false;
    // Only the first argument is the seed; ExpectEnd then refuses anything after it.
    const qulonglong seed = a.first().toULongLong(&ok);
    if (!ok)
        r.FailUsage(TScriptRunner::tr("bad seed %1").arg(TScriptRunner::Quote(a.first())));
    r.ExpectEnd(a, 1);
    r.Seed(seed);
}

void Noise(TScriptRunner& r, Args a) {
    // The word is compared as typed, so only lowercase on and off are accepted, and exactly one
    // argument.
    if (a.size() != 1 || (a.first() != "on" && a.first() != "off"))
        r.FailUsage(TScriptRunner::tr("expected on or off"));
    r.SetNoiseOn(a.first() == "on");
}

void NewExperiment(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    r.NewExperiment();
}

void Record(TScriptRunner& r, Args a) {
    int pos = 0;
    QString unit;
    // pos moves past the number and its unit; the unit, when present, must be ms, s or points.
    const double v = r.ReadNumber(a, pos, {"ms", "s", "points"}, &unit);
    r.ExpectEnd(a, pos);
    if (unit.isEmpty())
        r.FailUsage(TScriptRunner::tr("missing unit after %1").arg(a.first()));
    if (v < 0)
        r.FailUsage(TScriptRunner::tr("negative duration"));
    double points = v;
    // Converts to sample points: "record 2 s" gives 2000 ms divided by SampleIntervalMs. Durations
    // in ms or s may give a fractional count, which is rounded to the nearest point below. A count
    // given in points must already be whole, so "record 12.5 points" is refused.
    if (unit == "ms")
        points = v / TExperimentCore::SampleIntervalMs;
    else if (unit == "s")
        points = v * 1000.0 / TExperimentCore::SampleIntervalMs;
    else if (points != std::floor(points))
        r.FailUsage(TScriptRunner::tr("points must be a whole number"));
    const double n = std::nearbyint(points);
    r.MarkTouched();
    // Stops early, with a warning rather than a failure, once Tick reports that it could not
    // record another sample.
    for (double i = 0; i < n; ++i) {
        if (!r.Tick()) {
            r.Warn(TScriptRunner::tr("the sample buffer is full (%1 points); recording stopped")
                       .arg(TExperimentCore::ADCBufferSize));
            break;
        }
    }
}

// --- Files ---

void Load(TScriptRunner& r, Args a) {
    const QString file = r.OneFile(a);
    QStringList warnings;
    const Outcome res = r.Core().LoadExperimentFromFile(file, &warnings);
    if (!res)
        TScriptRunner::Fail(res, file);
    for (const QString& w : warnings)
        r.Warn(QStringLiteral("%1: %2").arg(file, w));
    // Restart and MarkTouched run only after a load that succeeded.
    r.Restart();
    r.MarkTouched();
}

void Save(TScriptRunner& r, Args a) {
    const QString file = r.OneFile(a);
    const Outcome res = r.Core().SaveExperimentToFile(file);
    if (!res)
        TScriptRunner::Fail(res, file);
    // Reported only after the save succeeded.
    r.NoteWritten(file);
}

void ExportCsv(TScriptRunner& r, Args a) {
    double from = 0, to = 0;
    const QString file = r.FileAndSpan(a, from, to);
    if (const Outcome written = r.Core().ExportCsv(file, from, to); !written)
        TScriptRunner::Fail(written, file);
    r.NoteWritten(file);
}

void ExportResponses(TScriptRunner& r, Args a) {
    // Without a span every row, as the Responses page shows them: a pulse with the first point
    // has its onset at -0.12 ms.
    double from = -HUGE_VAL, to = HUGE_VAL;
    // More than one argument means a span follows the file name. With the file alone the span
    // stays unbounded, -HUGE_VAL to HUGE_VAL.
    const QString file = a.size() > 1 ? r.FileAndSpan(a, from, to) : r.OneFile(a);
    if (const Outcome written = r.Core().ExportResponses(file, from, to); !written)
        TScriptRunner::Fail(written, file);
    r.NoteWritten(file);
}

// --- The stimulator ---

// A command that sets one entry box from its argument, as typing into the box would.
TScriptCommand BoxCommand(const char* name, TEntryBox box, TMarkedText summary,
                          void (*then)(TScriptRunner&) = nullptr) {
    const QString word = QString::fromLatin1(name);
    // The usage reads the command's name, then " V ", then the box's units from its entry box
    // spec.
    return {word, word + QStringLiteral(" V ") + QString::fromUtf8(EntryBoxSpec(box).Units),
            summary, [box, then](TScriptRunner& r, Args a) {
                int pos = 0;
                r.ReadBox(a, pos, box);
                r.ExpectEnd(a, pos);
                // then runs after the box holds the new value; ApplyRate, for one, hands the rate
                // to the core. Boxes without then only keep the value for a later command, such as
                // stimulate.
                if (then)
                    then(r);
            }};
}

void ApplyRate(TScriptRunner& r) {
    r.Core().SetStimulusRate(r.Entries()[TEntryBox::StimulusRate]);
}

void Single(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    r.SetRepeated(false);
}

void Repeated(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    r.SetRepeated(true);
}

void Stimulate(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    // Takes the current and duration from the entry boxes, as last set by amplitude and duration.
    r.Core().StimulateNerve(r.Entries()[TEntryBox::StimulusCurrent],
                            r.Entries()[TEntryBox::StimulusDuration]);
    r.MarkTouched();
}

void StopStimulus(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    r.Core().StopStimulus();
}

// --- The bath ---

void Salt(TScriptRunner& r, Args a) {
    int pos = 0;
    // The two concentrations are read in order, sodium first: "salt 140 5" gives Na 140 and K 5.
    const float na = r.ReadBox(a, pos, TEntryBox::NaConc);
    const float k = r.ReadBox(a, pos, TEntryBox::KConc);
    r.ExpectEnd(a, pos);
    r.Core().NewSaltSolution(na, k);
    r.MarkTouched();
}

void StandardSalt(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    // Resets both boxes to their defaults, so they agree with the standard solution given to the
    // core below.
    r.Entries()[TEntryBox::NaConc] = EntryBoxSpec(TEntryBox::NaConc).Default;
    r.Entries()[TEntryBox::KConc] = EntryBoxSpec(TEntryBox::KConc).Default;
    r.Core().StandardSaltSolution();
    r.MarkTouched();
}

void Drug(TScriptRunner& r, Args a) {
    // The concentration is the last number (with an optional M); the name is what precedes.
    int numberAt = a.size() - 1;
    if (numberAt >= 1 && a.at(numberAt) == "M")
        --numberAt;
    if (numberAt < 1)
        r.FailUsage(TScriptRunner::tr("missing drug name or concentration"));
    // The name's words are joined by single spaces, so runs of spaces or tabs between them become
    // one space.
    const QString name = a.mid(0, numberAt).join(u' ');
    // A negative index means the core knows no drug by that name.
    const int index = r.Core().DrugIndex(name);
    if (index < 0)
        r.FailUsage(TScriptRunner::tr("unknown drug %1").arg(TScriptRunner::Quote(name)));
    int pos = numberAt;
    const float conc = r.ReadBox(a, pos, TEntryBox::DrugConc);
    r.Core().AddDrug(index, conc);
    r.MarkTouched();
}

void RemoveDrugs(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    r.Core().RemoveAllDrugs();
    r.MarkTouched();
}

} // namespace

void AnaestheticBlock(TScriptRunner& r, Args a) {
    // Only these exact lowercase words are accepted, as a single argument; anything else is
    // refused before the core is changed.
    if (a.size() != 1 || (a.first() != "classic" && a.first() != "use-dependent"))
        r.FailUsage(TScriptRunner::tr("expected classic or use-dependent"));
    r.Core().SetAnaestheticBlock(a.first() == "classic" ? model::TAnaesthesticBlock::Classic
                                                        : model::TAnaesthesticBlock::UseDependent);
    r.MarkTouched();
}

void Preparation(TScriptRunner& r, Args a) {
    r.ExpectNoArgs(a);
    const model::TPreparation& p = r.Core().Preparation();
    // As the protocols' summary lines write numbers: 4 digits, "1.145E-7".
    const auto ec50 = [](float molar) {
        return QString::fromStdString(text::FormatSignificant(double(molar), 4));
    };
    // One line of three key=value pairs: the tetrodotoxin and lidocaine EC50 for sodium
    // conductance, and the diaminopyridine EC50 for potassium conductance.
    r.Out() << "preparation: ttx_ec50_gna_M=" << ec50(p.Drugs[model::TetrodotoxinIndex].EC50_GNa)
            << " dap_ec50_gk_M=" << ec50(p.Drugs[model::DiaminopyridineIndex].EC50_GK)
            << " lid_ec50_gna_M=" << ec50(p.Drugs[model::LidocaineIndex].EC50_GNa) << Qt::endl;
}

std::vector<TScriptCommand> RecordingCommands() {
    return {
        {"seed", "seed N",
         TR_MARK("tavrel::TScriptRunner",
                 "seed the random source; at the top, redraws the preparation"),
         Seed},
        {"noise", "noise on|off",
         TR_MARK("tavrel::TScriptRunner", "switch the membrane current noise"), Noise},
        {"anaesthetic-block", "anaesthetic-block classic|use-dependent",
         TR_MARK("tavrel::TScriptRunner",
                 "local anaesthetics block at rest only, or use-dependently"),
         AnaestheticBlock},
        {"preparation", "preparation",
         TR_MARK("tavrel::TScriptRunner", "print the nerve's drawn potencies (EC50, M)"),
         Preparation},
        {"new-experiment", "new-experiment",
         TR_MARK("tavrel::TScriptRunner", "a fresh preparation, recording emptied"), NewExperiment},
        {"record", "record DURATION ms|s|points",
         TR_MARK("tavrel::TScriptRunner", "run the recorder for a while"), Record},
    };
}

std::vector<TScriptCommand> FileCommands() {
    return {
        {"load", "load FILE", TR_MARK("tavrel::TScriptRunner", "load an experiment file (.tvl)"),
         Load},
        {"save", "save FILE",
         TR_MARK("tavrel::TScriptRunner", "save the recording and its markers (.tvl)"), Save},
        {"export-csv", "export-csv FILE [FROM TO] (ms)",
         TR_MARK("tavrel::TScriptRunner", "the recording as comma-separated times and potentials"),
         ExportCsv},
        {"export-responses", "export-responses FILE.csv [FROM TO] (ms)",
         TR_MARK("tavrel::TScriptRunner",
                 "one row per stimulus: the pulse, the bath and the response measured"),
         ExportResponses},
    };
}

std::vector<TScriptCommand> StimulatorCommands() {
    return {
        BoxCommand("amplitude", TEntryBox::StimulusCurrent,
                   TR_MARK("tavrel::TScriptRunner", "stimulus current")),
        BoxCommand("duration", TEntryBox::StimulusDuration,
                   TR_MARK("tavrel::TScriptRunner", "stimulus pulse duration")),
        BoxCommand("rate", TEntryBox::StimulusRate,
                   TR_MARK("tavrel::TScriptRunner", "pulse rate of repeated stimuli"), ApplyRate),
        {"single", "single", TR_MARK("tavrel::TScriptRunner", "one pulse a stimulus"), Single},
        {"repeated", "repeated",
         TR_MARK("tavrel::TScriptRunner", "pulses at the rate until stopped"), Repeated},
        {"stimulate", "stimulate", TR_MARK("tavrel::TScriptRunner", "Stimulate Nerve"), Stimulate},
        {"stop-stimulus", "stop-stimulus", TR_MARK("tavrel::TScriptRunner", "Stop Stimulus"),
         StopStimulus},
    };
}

std::vector<TScriptCommand> BathCommands() {
    return {
        {"salt", "salt NA K (mM)", TR_MARK("tavrel::TScriptRunner", "a new salt solution"), Salt},
        {"standard-salt", "standard-salt",
         TR_MARK("tavrel::TScriptRunner", "the standard salt solution"), StandardSalt},
        {"drug", "drug TTX|DAP|LID|NAME CONC (M)",
         TR_MARK("tavrel::TScriptRunner", "add a drug to the bath"), Drug},
        {"remove-drugs", "remove-drugs",
         TR_MARK("tavrel::TScriptRunner", "flush the bath of drugs"), RemoveDrugs},
    };
}

// The order of these calls sets the order in which --help lists the groups, which differs from the
// order of the declarations in the header.
void AddStandardCommands(TScriptRunner& runner) {
    runner.AddCommands(RecordingCommands());
    runner.RevealsPreparation("preparation");
    runner.AddCommands(StimulatorCommands());
    runner.AddCommands(BathCommands());
    runner.AddCommands(FileCommands());
}

} // namespace tavrel
