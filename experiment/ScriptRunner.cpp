#include "ScriptRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "Format.h"
#include "NumberEntry.h"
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

QString Ms(double ms) {
    return QString::fromStdString(Format("%.2f", {ms}));
}

} // namespace

TScriptRunner::TScriptRunner(TExperimentCore& core, QTextStream& out, QTextStream& err)
    : FCore(core), FOut(out), FErr(err) {
    AddStandardCommands();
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
        help += QStringLiteral("  ") + c.Usage.leftJustified(width + 2) + c.Summary + u'\n';
    }
    return help;
}

bool TScriptRunner::HasCommand(const QString& name) const {
    return FCommands.contains(name.toLower());
}

void TScriptRunner::Report(const QString& message) {
    FErr << EscapeControls(FScriptName) << ':' << FLine << ": " << EscapeControls(message)
         << Qt::endl;
}

void TScriptRunner::Warn(const QString& message) {
    Report(QStringLiteral("warning: ") + message);
}

void TScriptRunner::Fail(const QString& message) {
    throw TScriptError(message);
}

void TScriptRunner::Fail(const Outcome& outcome) {
    QString message = QString::fromStdString(outcome.Reason);
    // The detail is shown unless the reason already says it.
    if (!outcome.Detail.empty() && outcome.Reason.find(outcome.Detail) == std::string::npos)
        message += QStringLiteral(" (") + QString::fromStdString(outcome.Detail) + u')';
    Fail(message);
}

void TScriptRunner::FailUsage(const QString& problem) const {
    Fail(problem + QStringLiteral(" (usage: ") + FCurrentUsage + u')');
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
        FailUsage(QStringLiteral("missing number"));
    const NumberWord w = SplitNumberWord(args.at(pos));
    float value = 0.0f;
    if (w.Number.isEmpty() || !text::ExtractFloat(w.Number.toStdString(), value, '.'))
        FailUsage(QStringLiteral("bad number ") + Quote(args.at(pos)));
    ++pos;
    QString given = w.Suffix;
    if (given.isEmpty() && pos < args.size() && units.contains(args.at(pos))) {
        given = args.at(pos);
        ++pos;
    }
    if (!given.isEmpty() && !units.contains(given))
        FailUsage(QStringLiteral("unexpected unit ") + Quote(given) + QStringLiteral(" after ") +
                  w.Number);
    if (unit)
        *unit = given;
    return static_cast<double>(value);
}

float TScriptRunner::ReadBox(const QStringList& args, int& pos, TEntryBox box) {
    const TEntryBoxSpec& spec = EntryBoxSpec(box);
    const QString unit = QString::fromUtf8(spec.Units);
    const double typed = ReadNumber(args, pos, {unit});
    const float raw = static_cast<float>(typed / static_cast<double>(spec.Scale));
    const float value = text::ApplyLimits(raw, {true, spec.Lo, true, spec.Hi});
    if (value != raw) {
        const double shown = static_cast<double>(value) * static_cast<double>(spec.Scale);
        Warn(QString::fromUtf8(spec.Quantity) + QStringLiteral(" ") +
             QString::fromStdString(Format("%g", {typed})) + u' ' + unit +
             QStringLiteral(" is outside the box's limits; set to ") +
             QString::fromStdString(Format("%.4g", {shown})) + u' ' + unit);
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
        FailUsage(QStringLiteral("missing TO"));
    to = ReadNumber(a, pos, {"ms"});
    if (pos < a.size())
        FailUsage(QStringLiteral("unexpected ") + Quote(a.at(pos)));
    if (from > to)
        FailUsage(QStringLiteral("FROM is after TO"));
}

int TScriptRunner::RunFile(const QString& path) {
    FScriptName = path;
    FLine = 0;
    // A pipe or a device would block or never end: only a regular file is read.
    const Outcome source = files::CheckInputSource(NativePath(path));
    if (!source) {
        Report(QString::fromStdString(source.Reason));
        return 1;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Report(QStringLiteral("cannot open script: ") + f.errorString());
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
        Fail(parsed.Error);
    if (parsed.Command.isEmpty())
        return;
    const auto it = FCommands.constFind(parsed.Command);
    if (it == FCommands.constEnd())
        Fail(QStringLiteral("unknown command ") + Quote(parsed.Command));
    FCurrentUsage = it->Usage;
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
                Fail(QStringLiteral("line is longer than %1 bytes; is this a script?")
                         .arg(TScriptLineReader::MaxLineBytes));
            if (status == TScriptLineReader::Status::ReadError)
                Fail(QStringLiteral("cannot read script: ") + source.errorString());
            RunLine(line);
        }
    } catch (const TScriptError& e) {
        Report(e.Message);
        return 1;
    }

    const int32_t n = FCore.NumPointsInBuf();
    const qsizetype markers = FCore.MarkerList().size();
    QString summary = QFileInfo(FScriptName).fileName() + QStringLiteral(": recorded ") +
                      QString::number(FPointsRecorded) + QStringLiteral(" points");
    if (FPointsRecorded != n)
        summary += QStringLiteral("; the recording holds ") + QString::number(n) +
                   QStringLiteral(" points");
    summary += QStringLiteral(" (") + Ms(n * TExperimentCore::SampleIntervalMs) +
               QStringLiteral(" ms), ") + QString::number(markers) +
               (markers == 1 ? QStringLiteral(" marker; ") : QStringLiteral(" markers; "));
    if (FWritten.isEmpty())
        summary += QStringLiteral("no files written");
    else
        summary += QStringLiteral("wrote ") + FWritten.join(QStringLiteral(", "));
    summary += QStringLiteral("; seed ") + QString::number(FRunSeed);
    FOut << EscapeControls(summary) << Qt::endl;
    return 0;
}

void TScriptRunner::AddStandardCommands() {
    auto noArgs = [](TScriptRunner& r, const QStringList& a) {
        if (!a.isEmpty())
            r.FailUsage(QStringLiteral("unexpected ") + Quote(a.first()));
    };
    auto oneFile = [](TScriptRunner& r, const QStringList& a) -> QString {
        if (a.size() != 1)
            r.FailUsage(a.isEmpty()
                            ? QStringLiteral("missing file name")
                            : QStringLiteral("too many arguments (quote a name with spaces)"));
        return a.first();
    };
    auto endOfArgs = [](TScriptRunner& r, const QStringList& a, int pos) {
        if (pos < a.size())
            r.FailUsage(QStringLiteral("unexpected ") + Quote(a.at(pos)));
    };
    // A command that sets one entry box from its argument.
    auto boxCommand = [this, endOfArgs](const char* name, TEntryBox box, const char* summary,
                                        std::function<void(TScriptRunner&)> then = {}) {
        const TEntryBoxSpec& spec = EntryBoxSpec(box);
        AddCommand(QString::fromLatin1(name),
                   QString::fromLatin1(name) + QStringLiteral(" V ") +
                       QString::fromUtf8(spec.Units),
                   QString::fromUtf8(summary),
                   [box, endOfArgs, then](TScriptRunner& r, const QStringList& a) {
                       int pos = 0;
                       r.ReadBox(a, pos, box);
                       endOfArgs(r, a, pos);
                       if (then)
                           then(r);
                   });
    };

    AddCommand("seed", "seed N", "seed the random source; at the top, redraws the preparation",
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(QStringLiteral("missing seed"));
                   bool ok = false;
                   const qulonglong seed = a.first().toULongLong(&ok);
                   if (!ok)
                       r.FailUsage(QStringLiteral("bad seed ") + Quote(a.first()));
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
    AddCommand("noise", "noise on|off", "switch the membrane current noise",
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.size() != 1 || (a.first() != "on" && a.first() != "off"))
                       r.FailUsage(QStringLiteral("expected on or off"));
                   r.FNoiseOn = a.first() == "on";
                   r.Core().SetNoiseEnabled(r.FNoiseOn);
               });
    AddCommand("new-experiment", "new-experiment", "a fresh preparation, recording emptied",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().InitialiseExperiment();
                   r.Restart();
                   r.FFresh = true;
               });
    AddCommand("load", "load FILE", "load an experiment file (.tvl)",
               [oneFile](TScriptRunner& r, const QStringList& a) {
                   const QString file = oneFile(r, a);
                   QStringList warnings;
                   const Outcome res = r.Core().LoadExperimentFromFile(file, &warnings);
                   if (!res)
                       Fail(res);
                   for (const QString& w : warnings)
                       r.Warn(file + QStringLiteral(": ") + w);
                   r.Restart();
                   r.MarkTouched();
               });
    AddCommand("save", "save FILE", "save the recording and its markers (.tvl)",
               [oneFile](TScriptRunner& r, const QStringList& a) {
                   const QString file = oneFile(r, a);
                   bool full = false;
                   const Outcome res = r.Core().SaveExperimentToFile(file, [&] { full = true; });
                   if (!res)
                       Fail(res);
                   if (full)
                       r.Warn(QStringLiteral("Array Full: the header of ") + file +
                              QStringLiteral(" cannot hold every marker; the last ones were left "
                                             "out"));
                   r.NoteWritten(file);
               });
    AddCommand("record", "record DURATION ms|s|points", "run the recorder for a while",
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   int pos = 0;
                   QString unit;
                   const double v = r.ReadNumber(a, pos, {"ms", "s", "points"}, &unit);
                   endOfArgs(r, a, pos);
                   if (unit.isEmpty())
                       r.FailUsage(QStringLiteral("missing unit after ") + a.first());
                   if (v < 0)
                       r.FailUsage(QStringLiteral("negative duration"));
                   double points = v;
                   if (unit == "ms")
                       points = v / TExperimentCore::SampleIntervalMs;
                   else if (unit == "s")
                       points = v * 1000.0 / TExperimentCore::SampleIntervalMs;
                   else if (points != std::floor(points))
                       r.FailUsage(QStringLiteral("points must be a whole number"));
                   const double n = std::nearbyint(points);
                   r.MarkTouched();
                   for (double i = 0; i < n; ++i) {
                       if (!r.Tick()) {
                           r.Warn(QStringLiteral("the sample buffer is full (") +
                                  QString::number(TExperimentCore::ADCBufferSize) +
                                  QStringLiteral(" points); recording stopped"));
                           break;
                       }
                   }
               });

    // Stimulator.
    boxCommand("amplitude", TEntryBox::StimulusCurrent, "stimulus current");
    boxCommand("duration", TEntryBox::StimulusDuration, "stimulus pulse duration");
    boxCommand(
        "rate", TEntryBox::StimulusRate, "pulse rate of repeated stimuli",
        [](TScriptRunner& r) { r.Core().SetStimulusRate(r.Entries()[TEntryBox::StimulusRate]); });
    AddCommand("single", "single", "one pulse a stimulus",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.FRepeated = false;
                   r.Core().SetStimulusRepeated(false);
               });
    AddCommand("repeated", "repeated", "pulses at the rate until stopped",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.FRepeated = true;
                   r.Core().SetStimulusRepeated(true);
               });
    AddCommand("stimulate", "stimulate", "Stimulate Nerve",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().StimulateNerve(r.Entries()[TEntryBox::StimulusCurrent],
                                           r.Entries()[TEntryBox::StimulusDuration]);
                   r.MarkTouched();
               });
    AddCommand("stop-stimulus", "stop-stimulus", "Stop Stimulus",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().StopStimulus();
               });

    // Bath.
    AddCommand("salt", "salt NA K (mM)", "a new salt solution",
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   int pos = 0;
                   const float na = r.ReadBox(a, pos, TEntryBox::NaConc);
                   const float k = r.ReadBox(a, pos, TEntryBox::KConc);
                   endOfArgs(r, a, pos);
                   r.Core().NewSaltSolution(na, k);
                   r.MarkTouched();
               });
    AddCommand("standard-salt", "standard-salt", "the standard salt solution",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Entries()[TEntryBox::NaConc] = EntryBoxSpec(TEntryBox::NaConc).Default;
                   r.Entries()[TEntryBox::KConc] = EntryBoxSpec(TEntryBox::KConc).Default;
                   r.Core().StandardSaltSolution();
                   r.MarkTouched();
               });
    AddCommand("drug", "drug TTX|DAP|LID|NAME CONC (M)", "add a drug to the bath",
               [](TScriptRunner& r, const QStringList& a) {
                   // The concentration is the last number (with an optional M); the name is what
                   // precedes.
                   int numberAt = a.size() - 1;
                   if (numberAt >= 1 && a.at(numberAt) == "M")
                       --numberAt;
                   if (numberAt < 1)
                       r.FailUsage(QStringLiteral("missing drug name or concentration"));
                   const QString name = a.mid(0, numberAt).join(u' ');
                   const int index = r.Core().DrugIndex(name);
                   if (index < 0)
                       r.FailUsage(QStringLiteral("unknown drug ") + Quote(name));
                   int pos = numberAt;
                   const float conc = r.ReadBox(a, pos, TEntryBox::DrugConc);
                   r.Core().AddDrug(index, conc);
                   r.MarkTouched();
               });
    AddCommand("remove-drugs", "remove-drugs", "flush the bath of drugs",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().RemoveAllDrugs();
                   r.MarkTouched();
               });

    AddCommand("export-csv", "export-csv FILE [FROM TO] (ms)",
               "the recording as comma-separated times and potentials",
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(QStringLiteral("missing file name"));
                   const QString file = a.first();
                   double from = 0, to = 0;
                   r.ReadTimeSpan(a, 1, from, to);
                   const Outcome written = r.Core().ExportCsv(file, from, to);
                   if (!written)
                       Fail(written);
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
                       Fail(written);
                   r.NoteWritten(file);
               });
}

} // namespace tavrel
