#include "ScriptRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "Format.h"
#include "NumberEntry.h"
#include "ProtocolCommands.h"
#include "OutcomeText.h"
#include "SafeWrite.h"
#include "ScriptLine.h"

namespace tavrel {

namespace {

using text::Format;

// A word that is a number run, optionally followed directly by a unit ("6nA").
struct NumberWord {
    QString Number;
    QString Suffix;
};

bool IsNumberChar(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'E' ||
           c == u'e';
}

NumberWord SplitNumberWord(const QString& word) {
    int i = 0;
    while (i < word.size() && IsNumberChar(word.at(i)))
        ++i;
    // No unit starts with e or E, so an exponent letter always belongs to the number.
    return {word.left(i), word.mid(i)};
}

QString Quote(const QString& s) {
    return u'\'' + s + u'\'';
}

// The entry boxes' quantities (EntryBoxes.h) as messages name them, for the translation.
[[maybe_unused]] const char* const kQuantityNames[] = {
    QT_TRANSLATE_NOOP("EntryBoxes", "sodium"),
    QT_TRANSLATE_NOOP("EntryBoxes", "potassium"),
    QT_TRANSLATE_NOOP("EntryBoxes", "drug concentration"),
    QT_TRANSLATE_NOOP("EntryBoxes", "amplitude"),
    QT_TRANSLATE_NOOP("EntryBoxes", "duration"),
    QT_TRANSLATE_NOOP("EntryBoxes", "rate"),
};

QString Ms(double ms) {
    return QString::fromStdString(Format("%.2f", {ms}));
}

} // namespace

TScriptRunner::TScriptRunner(TExperimentCore& core, QTextStream& out, QTextStream& err)
    : FCore(core), FOut(out), FErr(err) {
    AddStandardCommands();
    AddProtocolCommands(*this);
}

void TScriptRunner::AddCommand(const QString& name, const QString& usage, const QString& summary,
                               Handler handler) {
    const QString key = name.toLower();
    if (!FCommands.contains(key))
        FOrder.append(key);
    FCommands.insert(key, Command{usage, summary, std::move(handler)});
}

QString TScriptRunner::CommandHelp() const {
    qsizetype width = 0;
    for (const QString& name : FOrder)
        width = std::max(width, FCommands.value(name).Usage.size());
    QString help;
    for (const QString& name : FOrder) {
        const Command c = FCommands.value(name);
        help += QStringLiteral("  ") + c.Usage.leftJustified(width + 2) +
                tr(c.Summary.toUtf8().constData()) + u'\n';
    }
    return help;
}

bool TScriptRunner::HasCommand(const QString& name) const {
    return FCommands.contains(name.toLower());
}

void TScriptRunner::RevealsPreparation(const QString& name) {
    if (!FRevealing.contains(name.toLower()))
        FRevealing.append(name.toLower());
}

void TScriptRunner::Report(const QString& message) {
    FErr << EscapeControls(FScriptName) << ':' << FLine << ": " << EscapeControls(message)
         << Qt::endl;
}

void TScriptRunner::Warn(const QString& message) {
    Report(tr("warning: %1").arg(message));
}

void TScriptRunner::Fail(const QString& message) {
    throw TScriptError(message);
}

void TScriptRunner::Fail(const Outcome& outcome, const QString& fileName) {
    QString message = OutcomeMessage(outcome, fileName);
    // A failure of no particular kind shows its detail unless the reason already says it.
    if (outcome.Kind == OutcomeKind::Other && !outcome.Detail.empty() &&
        outcome.Reason.find(outcome.Detail) == std::string::npos)
        message += QStringLiteral(" (") + QString::fromStdString(outcome.Detail) + u')';
    Fail(message);
}

void TScriptRunner::FailUsage(const QString& problem) const {
    Fail(problem + tr(" (usage: %1)").arg(FCurrentUsage));
}

void TScriptRunner::NoteWritten(const QString& path) {
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (!FWritten.contains(abs))
        FWritten.append(abs);
}

bool TScriptRunner::Tick() {
    if (!FCore.RecordTick())
        return false;
    ++FPointsRecorded;
    return true;
}

double TScriptRunner::ReadNumber(const QStringList& args, int& pos, const QStringList& units,
                                 QString* unit) {
    if (pos >= args.size())
        FailUsage(tr("missing number"));
    const NumberWord w = SplitNumberWord(args.at(pos));
    float value = 0.0f;
    if (w.Number.isEmpty() || !text::ExtractFloat(w.Number.toStdString(), value, '.'))
        FailUsage(tr("bad number %1").arg(Quote(args.at(pos))));
    ++pos;
    QString given = w.Suffix;
    if (given.isEmpty() && pos < args.size() && units.contains(args.at(pos))) {
        given = args.at(pos);
        ++pos;
    }
    if (!given.isEmpty() && !units.contains(given))
        FailUsage(tr("unexpected unit %1 after %2").arg(Quote(given), w.Number));
    if (unit)
        *unit = given;
    return static_cast<double>(value);
}

float TScriptRunner::ReadBox(const QStringList& args, int& pos, TEntryBox box) {
    const TEntryBoxSpec& entry = EntryBoxSpec(box);
    const QString unit = QString::fromUtf8(entry.Units);
    const double typed = ReadNumber(args, pos, {unit});
    const float raw = static_cast<float>(typed / static_cast<double>(entry.Scale));
    const float value = text::ApplyLimits(raw, {true, entry.Lo, true, entry.Hi});
    if (value != raw) {
        const double shown = static_cast<double>(value) * static_cast<double>(entry.Scale);
        Warn(tr("%1 %2 %3 is outside the box's limits; set to %4 %3")
                 .arg(QCoreApplication::translate("EntryBoxes", entry.Quantity),
                      QString::fromStdString(Format("%g", {typed})), unit,
                      QString::fromStdString(Format("%.4g", {shown}))));
    }
    FEntries[box] = value;
    return value;
}

void TScriptRunner::ReadTimeSpan(const QStringList& a, int pos, double& from, double& to) {
    from = 0.0;
    to = std::max(0, FCore.NumPointsInBuf() - 1) * TExperimentCore::SampleIntervalMs;
    if (pos >= a.size())
        return;
    from = ReadNumber(a, pos, {"ms"});
    if (pos >= a.size())
        FailUsage(tr("missing TO"));
    to = ReadNumber(a, pos, {"ms"});
    if (pos < a.size())
        FailUsage(tr("unexpected %1").arg(Quote(a.at(pos))));
    if (from > to)
        FailUsage(tr("FROM is after TO"));
}

int TScriptRunner::RunFile(const QString& path) {
    FScriptName = path;
    FLine = 0;
    // A pipe or a device would block or never end: only a regular file is read.
    const Outcome source = files::CheckInputSource(NativePath(path));
    if (!source) {
        Report(OutcomeMessage(source, path));
        return 1;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Report(tr("cannot open script: %1").arg(f.errorString()));
        return 1;
    }
    return Run(f, path);
}

int TScriptRunner::RunText(const QString& text, const QString& scriptName) {
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Run(buffer, scriptName);
}

void TScriptRunner::Restart() {
    // As if Record were pressed again: the recorder runs and the stimulator is Ready.
    FCore.StartRecording();
}

void TScriptRunner::RunLine(const QString& line) {
    const TScriptLine parsed = ParseScriptLine(line);
    if (!parsed.Error.isEmpty())
        Fail(tr(parsed.Error.toUtf8().constData()));
    if (parsed.Command.isEmpty())
        return;
    const auto it = FCommands.constFind(parsed.Command);
    if (it == FCommands.constEnd())
        Fail(tr("unknown command %1").arg(Quote(parsed.Command)));
    FCurrentUsage = it->Usage;
    if (FCore.ClassSession() && FRevealing.contains(parsed.Command))
        Fail(tr("%1 is not available in a class session: finding the nerve's values is the "
                "class's task")
                 .arg(Quote(parsed.Command)));
    it->Run(*this, parsed.Args);
}

int TScriptRunner::Run(QIODevice& source, const QString& scriptName) {
    FScriptName = scriptName;
    FLine = 0;
    FWritten.clear();
    FPointsRecorded = 0;
    FFresh = FCore.NumPointsInBuf() == 0 && FCore.MarkerList().isEmpty() &&
             FCore.Preparation().Cell.Step == 0;
    // The seed the run starts from: given again with --seed, it repeats the run.
    FRunSeed = FCore.Seed();
    Restart();
    TScriptLineReader reader(source);
    try {
        for (;;) {
            QString line;
            const TScriptLineReader::Status status = reader.Next(line);
            if (status == TScriptLineReader::Status::End)
                break;
            ++FLine;
            if (status == TScriptLineReader::Status::TooLong)
                Fail(tr("line is longer than %1 bytes; is this a script?")
                         .arg(TScriptLineReader::MaxLineBytes));
            if (status == TScriptLineReader::Status::ReadError)
                Fail(tr("cannot read script: %1").arg(source.errorString()));
            RunLine(line);
        }
    } catch (const TScriptError& e) {
        Report(e.Message);
        return 1;
    }

    const int32_t n = FCore.NumPointsInBuf();
    const qsizetype markers = FCore.MarkerList().size();
    QString summary = tr("%1: recorded %2 points")
                          .arg(QFileInfo(FScriptName).fileName(), QString::number(FPointsRecorded));
    if (FPointsRecorded != n)
        summary += tr("; the recording holds %1 points").arg(n);
    summary += tr(" (%1 ms), ").arg(Ms(n * TExperimentCore::SampleIntervalMs)) +
               (markers == 1 ? tr("1 marker; ") : tr("%1 markers; ").arg(markers));
    if (FWritten.isEmpty())
        summary += tr("no files written");
    else
        summary += tr("wrote %1").arg(FWritten.join(QStringLiteral(", ")));
    summary += tr("; seed %1").arg(FRunSeed);
    FOut << EscapeControls(summary) << Qt::endl;
    return 0;
}

void TScriptRunner::AddStandardCommands() {
    auto noArgs = [](TScriptRunner& r, const QStringList& a) {
        if (!a.isEmpty())
            r.FailUsage(tr("unexpected %1").arg(Quote(a.first())));
    };
    auto oneFile = [](TScriptRunner& r, const QStringList& a) -> QString {
        if (a.size() != 1)
            r.FailUsage(a.isEmpty() ? tr("missing file name")
                                    : tr("too many arguments (quote a name with spaces)"));
        return a.first();
    };
    auto endOfArgs = [](TScriptRunner& r, const QStringList& a, int pos) {
        if (pos < a.size())
            r.FailUsage(tr("unexpected %1").arg(Quote(a.at(pos))));
    };
    // A command that sets one entry box from its argument.
    auto boxCommand = [this, endOfArgs](const char* name, TEntryBox box, const char* summary,
                                        std::function<void(TScriptRunner&)> then = {}) {
        const TEntryBoxSpec& entry = EntryBoxSpec(box);
        AddCommand(QString::fromLatin1(name),
                   QString::fromLatin1(name) + QStringLiteral(" V ") +
                       QString::fromUtf8(entry.Units),
                   QString::fromUtf8(summary),
                   [box, endOfArgs, then](TScriptRunner& r, const QStringList& a) {
                       int pos = 0;
                       r.ReadBox(a, pos, box);
                       endOfArgs(r, a, pos);
                       if (then)
                           then(r);
                   });
    };

    AddCommand("seed", "seed N",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner",
                                 "seed the random source; at the top, redraws the preparation"),
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(tr("missing seed"));
                   bool ok = false;
                   const qulonglong seed = a.first().toULongLong(&ok);
                   if (!ok)
                       r.FailUsage(tr("bad seed %1").arg(Quote(a.first())));
                   endOfArgs(r, a, 1);
                   r.Core().SeedRandom(seed);
                   // Before anything has happened the preparation is drawn again from the seed,
                   // so a seed at the top of a script repeats a run exactly, potencies included.
                   if (r.FFresh) {
                       r.FRunSeed = seed;
                       r.Core().InitialiseExperiment();
                       r.Restart();
                   }
               });
    AddCommand("noise", "noise on|off",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "switch the membrane current noise"),
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.size() != 1 || (a.first() != "on" && a.first() != "off"))
                       r.FailUsage(tr("expected on or off"));
                   r.FNoiseOn = a.first() == "on";
                   r.Core().SetNoiseEnabled(r.FNoiseOn);
               });
    AddCommand("anaesthetic-block", "anaesthetic-block classic|use-dependent",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner",
                                 "local anaesthetics block at rest only, or use-dependently"),
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.size() != 1 || (a.first() != "classic" && a.first() != "use-dependent"))
                       r.FailUsage(tr("expected classic or use-dependent"));
                   r.Core().SetAnaestheticBlock(a.first() == "classic"
                                                    ? model::TAnaesthesticBlock::Classic
                                                    : model::TAnaesthesticBlock::UseDependent);
                   r.MarkTouched();
               });
    AddCommand("preparation", "preparation",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner",
                                 "print the nerve's drawn potencies (EC50, M)"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   const model::TPreparation& p = r.Core().Preparation();
                   const auto ec50 = [](float molar) {
                       return QString::fromStdString(Format("%.4g", {molar}));
                   };
                   r.FOut << "preparation: ttx_ec50_gna_M="
                          << ec50(p.Drugs[model::TetrodotoxinIndex].EC50_GNa)
                          << " dap_ec50_gk_M=" << ec50(p.Drugs[model::DiaminopyridineIndex].EC50_GK)
                          << " lid_ec50_gna_M=" << ec50(p.Drugs[model::LidocaineIndex].EC50_GNa)
                          << Qt::endl;
               });
    RevealsPreparation("preparation");
    AddCommand("new-experiment", "new-experiment",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "a fresh preparation, recording emptied"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().InitialiseExperiment();
                   r.Restart();
                   r.FFresh = true;
               });
    AddCommand("load", "load FILE",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "load an experiment file (.tvl)"),
               [oneFile](TScriptRunner& r, const QStringList& a) {
                   const QString file = oneFile(r, a);
                   QStringList warnings;
                   const Outcome res = r.Core().LoadExperimentFromFile(file, &warnings);
                   if (!res)
                       Fail(res, file);
                   for (const QString& w : warnings)
                       r.Warn(QStringLiteral("%1: %2").arg(file, w));
                   r.Restart();
                   r.MarkTouched();
               });
    AddCommand(
        "save", "save FILE",
        QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "save the recording and its markers (.tvl)"),
        [oneFile](TScriptRunner& r, const QStringList& a) {
            const QString file = oneFile(r, a);
            const Outcome res = r.Core().SaveExperimentToFile(file);
            if (!res)
                Fail(res, file);
            r.NoteWritten(file);
        });
    AddCommand("record", "record DURATION ms|s|points",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "run the recorder for a while"),
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   int pos = 0;
                   QString unit;
                   const double v = r.ReadNumber(a, pos, {"ms", "s", "points"}, &unit);
                   endOfArgs(r, a, pos);
                   if (unit.isEmpty())
                       r.FailUsage(tr("missing unit after %1").arg(a.first()));
                   if (v < 0)
                       r.FailUsage(tr("negative duration"));
                   double points = v;
                   if (unit == "ms")
                       points = v / TExperimentCore::SampleIntervalMs;
                   else if (unit == "s")
                       points = v * 1000.0 / TExperimentCore::SampleIntervalMs;
                   else if (points != std::floor(points))
                       r.FailUsage(tr("points must be a whole number"));
                   const double n = std::nearbyint(points);
                   r.MarkTouched();
                   for (double i = 0; i < n; ++i) {
                       if (!r.Tick()) {
                           r.Warn(tr("the sample buffer is full (%1 points); recording stopped")
                                      .arg(TExperimentCore::ADCBufferSize));
                           break;
                       }
                   }
               });

    // Stimulator.
    boxCommand("amplitude", TEntryBox::StimulusCurrent,
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "stimulus current"));
    boxCommand("duration", TEntryBox::StimulusDuration,
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "stimulus pulse duration"));
    boxCommand(
        "rate", TEntryBox::StimulusRate,
        QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "pulse rate of repeated stimuli"),
        [](TScriptRunner& r) { r.Core().SetStimulusRate(r.Entries()[TEntryBox::StimulusRate]); });
    AddCommand("single", "single",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "one pulse a stimulus"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.FRepeated = false;
                   r.Core().SetStimulusRepeated(false);
               });
    AddCommand("repeated", "repeated",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "pulses at the rate until stopped"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.FRepeated = true;
                   r.Core().SetStimulusRepeated(true);
               });
    AddCommand("stimulate", "stimulate",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "Stimulate Nerve"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().StimulateNerve(r.Entries()[TEntryBox::StimulusCurrent],
                                           r.Entries()[TEntryBox::StimulusDuration]);
                   r.MarkTouched();
               });
    AddCommand("stop-stimulus", "stop-stimulus",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "Stop Stimulus"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().StopStimulus();
               });

    // Bath.
    AddCommand("salt", "salt NA K (mM)",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "a new salt solution"),
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   int pos = 0;
                   const float na = r.ReadBox(a, pos, TEntryBox::NaConc);
                   const float k = r.ReadBox(a, pos, TEntryBox::KConc);
                   endOfArgs(r, a, pos);
                   r.Core().NewSaltSolution(na, k);
                   r.MarkTouched();
               });
    AddCommand("standard-salt", "standard-salt",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "the standard salt solution"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Entries()[TEntryBox::NaConc] = EntryBoxSpec(TEntryBox::NaConc).Default;
                   r.Entries()[TEntryBox::KConc] = EntryBoxSpec(TEntryBox::KConc).Default;
                   r.Core().StandardSaltSolution();
                   r.MarkTouched();
               });
    AddCommand("drug", "drug TTX|DAP|LID|NAME CONC (M)",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "add a drug to the bath"),
               [](TScriptRunner& r, const QStringList& a) {
                   // The concentration is the last number (with an optional M); the name is what
                   // precedes.
                   int numberAt = a.size() - 1;
                   if (numberAt >= 1 && a.at(numberAt) == "M")
                       --numberAt;
                   if (numberAt < 1)
                       r.FailUsage(tr("missing drug name or concentration"));
                   const QString name = a.mid(0, numberAt).join(u' ');
                   const int index = r.Core().DrugIndex(name);
                   if (index < 0)
                       r.FailUsage(tr("unknown drug %1").arg(Quote(name)));
                   int pos = numberAt;
                   const float conc = r.ReadBox(a, pos, TEntryBox::DrugConc);
                   r.Core().AddDrug(index, conc);
                   r.MarkTouched();
               });
    AddCommand("remove-drugs", "remove-drugs",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "flush the bath of drugs"),
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().RemoveAllDrugs();
                   r.MarkTouched();
               });

    AddCommand("export-csv", "export-csv FILE [FROM TO] (ms)",
               QT_TRANSLATE_NOOP("tavrel::TScriptRunner",
                                 "the recording as comma-separated times and potentials"),
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(tr("missing file name"));
                   const QString file = a.first();
                   double from = 0, to = 0;
                   r.ReadTimeSpan(a, 1, from, to);
                   const Outcome written = r.Core().ExportCsv(file, from, to);
                   if (!written)
                       Fail(written, file);
                   r.NoteWritten(file);
               });

    AddCommand("export-responses", "export-responses FILE.csv [FROM TO] (ms)",
               "one row per stimulus: the pulse, the bath and the response measured",
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(QStringLiteral("missing file name"));
                   const QString file = a.first();
                   double from = 0, to = 0;
                   r.ReadTimeSpan(a, 1, from, to);
                   const Outcome written = r.Core().ExportResponses(file, from, to);
                   if (!written)
                       Fail(written, file);
                   r.NoteWritten(file);
               });
}

} // namespace tavrel
