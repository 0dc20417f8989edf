/*
 * Runs a text script against the experiment core one line at a time: each line is split into
 * words, its lowercased first word picks a handler from the command table, and the handler gets
 * the remaining words. Handlers read numbers and units with ReadNumber and ReadBox, act on the
 * core and the stored box values, and stop the script by throwing TScriptError through Fail or
 * FailUsage. RunText catches that error, reports it as script:line and returns 1; otherwise it
 * prints a summary of points recorded, markers and files written and returns 0. FLine,
 * FCurrentUsage, FWritten, FPointsRecorded and FFresh are shared by the run and its handlers, and
 * RunText resets them first.
 */
#include "ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

#include "Format.h"
#include "ValidatedEdit.h"

namespace tavrel {

namespace {

using text::Format;

// A word that is a number run, optionally followed directly by a unit ("6nA").
struct NumberWord {
    // The leading run of number characters, e.g. "6" from "6nA".
    QString Number;
    // What follows the run, e.g. "nA"; empty when the word is only a number.
    QString Suffix;
};

// Signs and dots are accepted anywhere in the run, so "1-2" passes here; ReadNumber's ExtractFloat
// decides whether the run is a real number.
bool IsNumberChar(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'E' ||
           c == u'e';
}

// Stops at the first character that cannot be part of a number: "2e-7M" splits into "2e-7" and
// "M", while "ms5" gives an empty number, which ReadNumber rejects.
NumberWord SplitNumberWord(const QString& word) {
    int i = 0;
    while (i < word.size() && IsNumberChar(word.at(i)))
        ++i;
    // No unit starts with e or E, so an exponent letter always belongs to the number.
    return {word.left(i), word.mid(i)};
}

// Single quotes here, for names and words quoted in error and warning messages.
QString Quote(const QString& s) {
    return u'\'' + s + u'\'';
}

// Two decimals, for the summary's recording length in ms.
QString Ms(double ms) {
    return QString::fromStdString(Format("%.2f", {ms}));
}

} // namespace

// Both command sets are registered once, here, before any script runs.
TScriptRunner::TScriptRunner(TExperimentCore& core, QTextStream& out, QTextStream& err)
    : FCore(core), FOut(out), FErr(err) {
    AddStandardCommands();
    AddOutputCommands();
}

// Names are stored lowercased, and RunText lowercases the first word before lookup, so command
// names are case-insensitive.
void TScriptRunner::AddCommand(const QString& name, const QString& usage, Handler handler) {
    FCommands.insert(name.toLower(), Command{usage, std::move(handler)});
}

bool TScriptRunner::HasCommand(const QString& name) const {
    return FCommands.contains(name.toLower());
}

// Reports in the form script:line: warning: text, using the line being run, and lets the script
// continue.
void TScriptRunner::Warn(const QString& message) {
    FErr << FScriptName << ':' << FLine << ": warning: " << message << Qt::endl;
}

// Throws instead of returning; RunText catches the error, so no code after a Fail call runs for
// that line.
void TScriptRunner::Fail(const QString& message) {
    throw TScriptError(message);
}

// Appends the usage of the command now running, which RunText stores in FCurrentUsage before
// calling its handler.
void TScriptRunner::FailUsage(const QString& problem) const {
    Fail(problem + QStringLiteral(" (usage: ") + FCurrentUsage + u')');
}

// Stores absolute paths, so "out.csv" and "./out.csv" count as one file and a file written twice
// is listed once.
void TScriptRunner::NoteWritten(const QString& path) {
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (!FWritten.contains(abs))
        FWritten.append(abs);
}

// Counts only ticks the core accepted; a false return is what the record command treats as a full
// buffer.
bool TScriptRunner::Tick() {
    if (!FCore.RecordTick())
        return false;
    ++FPointsRecorded;
    return true;
}

// Double quotes group spaces into one word and may open mid-word, so a"b c"d gives the word "ab
// cd". A quote pair with nothing in it still gives an empty word, because it sets inWord. A #
// outside quotes ends the line, and a # inside quotes is kept.
QStringList TScriptRunner::SplitLine(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c == u'#') {
            break;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        Fail(QStringLiteral("unclosed quote"));
    if (inWord)
        words.append(word);
    return words;
}

// Reads the number at pos and advances pos past it and past its unit. The unit may be attached
// ("6nA") or the next word when that word is in units, so {"6","nA"} moves pos by 2. A next word
// not in units is left for the caller. Units are matched case-sensitively, and the value goes
// through a float with a point decimal separator.
double TScriptRunner::ReadNumber(const QStringList& args, int& pos, const QStringList& units,
                                 QString* unit) {
    if (pos >= args.size())
        FailUsage(QStringLiteral("missing number"));
    const NumberWord w = SplitNumberWord(args.at(pos));
    float value = 0.0f;
    // An empty number part means the word began with a non-number character.
    if (w.Number.isEmpty() || !controls::ExtractFloat(w.Number.toStdString(), value, '.'))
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

// Converts the typed value into the box's own unit by dividing by scale, clamps it to [lo, hi] and
// warns when clamped. Example: "300 nA" with scale 1e9 gives 3e-7, clamped to 2e-7; the warning
// shows 2e-7 × 1e9 = 200 nA.
float TScriptRunner::ReadBox(const QStringList& args, int& pos, const QString& unit, float scale,
                             float lo, float hi, const QString& what) {
    const double typed = ReadNumber(args, pos, {unit});
    const float raw = static_cast<float>(typed / static_cast<double>(scale));
    const float value = controls::ApplyLimits(raw, {true, lo, true, hi});
    // Warns only when the limits changed the value.
    if (value != raw) {
        const double shown = static_cast<double>(value) * static_cast<double>(scale);
        Warn(what + QStringLiteral(" ") + QString::fromStdString(Format("%g", {typed})) + u' ' +
             unit + QStringLiteral(" is outside the box's limits; set to ") +
             QString::fromStdString(Format("%.4g", {shown})) + u' ' + unit);
    }
    return value;
}

int TScriptRunner::RunFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        FErr << path << ":0: cannot open script: " << f.errorString() << Qt::endl;
        return 1;
    }
    return RunText(QString::fromUtf8(f.readAll()), path);
}

void TScriptRunner::Restart() {
    // As if Record were pressed again: the recorder runs and the stimulator is Ready.
    FCore.StartRecording();
}

// Each run starts with a cleared line count, written list and point count, so one runner can run
// several scripts.
int TScriptRunner::RunText(const QString& text, const QString& scriptName) {
    FScriptName = scriptName;
    FLine = 0;
    FWritten.clear();
    FPointsRecorded = 0;
    // Fresh means nothing has happened yet: an empty buffer, no markers, and a cell at step 0.
    // This is checked before Restart, and seed relies on it.
    FFresh = FCore.NumPointsInBuf() == 0 && FCore.MarkerList().isEmpty() &&
             FCore.Preparation().Cell.Step == 0;
    Restart();
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    const QStringList lines = (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(u'\n');
    try {
        for (const QString& raw : lines) {
            ++FLine;
            QString line = raw;
            if (line.endsWith(u'\r'))
                line.chop(1);
            QStringList words = SplitLine(line);
            if (words.isEmpty())
                continue;
            const QString name = words.takeFirst().toLower();
            const auto it = FCommands.constFind(name);
            if (it == FCommands.constEnd())
                Fail(QStringLiteral("unknown command ") + Quote(name));
            // Stored before the handler runs so FailUsage names this command's usage.
            FCurrentUsage = it->Usage;
            it->Run(*this, words);
        }
    } catch (const TScriptError& e) {
        FErr << FScriptName << ':' << FLine << ": " << e.Message << Qt::endl;
        return 1;
    }

    const int32_t n = FCore.NumPointsInBuf();
    const qsizetype markers = FCore.MarkerList().size();
    QString summary = QFileInfo(FScriptName).fileName() + QStringLiteral(": recorded ") +
                      QString::number(FPointsRecorded) + QStringLiteral(" points");
    // The two counts differ when the buffer holds points this run's ticks did not add, or when a
    // load or new experiment replaced the ticked ones.
    if (FPointsRecorded != n)
        summary += QStringLiteral("; the recording holds ") + QString::number(n) +
                   QStringLiteral(" points");
    // The length comes from the points held, not from the points ticked; one marker is written in
    // the singular.
    summary += QStringLiteral(" (") + Ms(n * TExperimentCore::SampleIntervalMs) +
               QStringLiteral(" ms), ") + QString::number(markers) +
               (markers == 1 ? QStringLiteral(" marker; ") : QStringLiteral(" markers; "));
    if (FWritten.isEmpty())
        summary += QStringLiteral("no files written");
    else
        summary += QStringLiteral("wrote ") + FWritten.join(QStringLiteral(", "));
    FOut << summary << Qt::endl;
    return 0;
}

// Each helper calls FailUsage, which throws, so a handler never continues past a bad argument
// list.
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

    AddCommand("seed", "seed N", [endOfArgs](TScriptRunner& r, const QStringList& a) {
        if (a.isEmpty())
            r.FailUsage(QStringLiteral("missing seed"));
        bool ok = false;
        // toULongLong rejects signs that make a negative number, fractions and words, so only
        // whole non-negative seeds pass.
        const qulonglong seed = a.first().toULongLong(&ok);
        if (!ok)
            r.FailUsage(QStringLiteral("bad seed ") + Quote(a.first()));
        endOfArgs(r, a, 1);
        r.Core().SeedRandom(seed);
        // Before anything has happened the preparation is drawn again from the seed, so a
        // seed at the top of a script repeats a run exactly, potencies included.
        if (r.FFresh) {
            r.Core().InitialiseExperiment();
            r.Restart();
        }
    });
    AddCommand("noise", "noise on|off", [](TScriptRunner& r, const QStringList& a) {
        // Only the exact lowercase words on and off are accepted.
        if (a.size() != 1 || (a.first() != "on" && a.first() != "off"))
            r.FailUsage(QStringLiteral("expected on or off"));
        r.FNoiseOn = a.first() == "on";
        r.Core().SetNoiseEnabled(r.FNoiseOn);
    });
    AddCommand("new-experiment", "new-experiment",
               [noArgs](TScriptRunner& r, const QStringList& a) {
                   noArgs(r, a);
                   r.Core().InitialiseExperiment();
                   r.Restart();
                   // Marks the run fresh again, so a seed right after new-experiment also redraws
                   // the preparation.
                   r.FFresh = true;
               });
    AddCommand("load", "load FILE", [oneFile](TScriptRunner& r, const QStringList& a) {
        const QString file = oneFile(r, a);
        const TFileResult res = r.Core().LoadExperimentFromFile(file);
        if (!res.Ok)
            Fail(res.Error);
        for (const QString& w : res.Warnings)
            r.Warn(file + QStringLiteral(": ") + w);
        // Restarts recording over the loaded experiment, as after Record.
        r.Restart();
        r.MarkTouched();
    });
    AddCommand("save", "save FILE", [oneFile](TScriptRunner& r, const QStringList& a) {
        const QString file = oneFile(r, a);
        bool full = false;
        // The callback runs when the file header cannot hold every marker; the save itself still
        // succeeds.
        const TFileResult res = r.Core().SaveExperimentToFile(file, [&] { full = true; });
        if (!res.Ok)
            Fail(res.Error);
        if (full)
            r.Warn(QStringLiteral("Array Full: the header of ") + file +
                   QStringLiteral(" cannot hold every marker; the last ones were left out"));
        r.NoteWritten(file);
    });
    AddCommand("record", "record DURATION ms|s|points",
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   int pos = 0;
                   QString unit;
                   const double v = r.ReadNumber(a, pos, {"ms", "s", "points"}, &unit);
                   endOfArgs(r, a, pos);
                   // A bare number is refused, since ms, s and points would give very different
                   // lengths.
                   if (unit.isEmpty())
                       r.FailUsage(QStringLiteral("missing unit after ") + a.first());
                   if (v < 0)
                       r.FailUsage(QStringLiteral("negative duration"));
                   double points = v;
                   // ms and s become points by dividing by the sample interval (s first × 1000). A
                   // fractional result is rounded to the nearest point, while a fractional points
                   // count is an error.
                   if (unit == "ms")
                       points = v / TExperimentCore::SampleIntervalMs;
                   else if (unit == "s")
                       points = v * 1000.0 / TExperimentCore::SampleIntervalMs;
                   else if (points != std::floor(points))
                       r.FailUsage(QStringLiteral("points must be a whole number"));
                   const double n = std::nearbyint(points);
                   r.MarkTouched();
                   // Ticks one point at a time; the first refused tick warns and ends the command
                   // without failing the script.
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
    AddCommand("amplitude", "amplitude V nA", [endOfArgs](TScriptRunner& r, const QStringList& a) {
        int pos = 0;
        // "6 nA" is stored as 6 / 1e9 = 6e-9; the limits ±2e-7 are ±200 nA as typed.
        r.Boxes().StimulusCurrent = r.ReadBox(a, pos, "nA", 1e9f, -2e-7f, 2e-7f, "amplitude");
        endOfArgs(r, a, pos);
    });
    AddCommand("duration", "duration V ms", [endOfArgs](TScriptRunner& r, const QStringList& a) {
        int pos = 0;
        // Stored as ms / 1000, so "1 ms" is 0.001; the limits are 0.02 ms to 100 ms as typed.
        r.Boxes().StimulusDuration = r.ReadBox(a, pos, "ms", 1000.0f, 2e-5f, 0.1f, "duration");
        endOfArgs(r, a, pos);
    });
    AddCommand("rate", "rate V Hz", [endOfArgs](TScriptRunner& r, const QStringList& a) {
        int pos = 0;
        r.Boxes().StimulusRate = r.ReadBox(a, pos, "Hz", 1.0f, 20.0f, 1000.0f, "rate");
        endOfArgs(r, a, pos);
        // Rate reaches the core at once, while amplitude and duration stay in the boxes until
        // stimulate uses them.
        r.Core().SetStimulusRate(r.Boxes().StimulusRate);
    });
    AddCommand("single", "single", [noArgs](TScriptRunner& r, const QStringList& a) {
        noArgs(r, a);
        r.Boxes().Repeated = false;
        r.Core().SetStimulusRepeated(false);
    });
    AddCommand("repeated", "repeated", [noArgs](TScriptRunner& r, const QStringList& a) {
        noArgs(r, a);
        r.Boxes().Repeated = true;
        r.Core().SetStimulusRepeated(true);
    });
    AddCommand("stimulate", "stimulate", [noArgs](TScriptRunner& r, const QStringList& a) {
        noArgs(r, a);
        // Uses the amplitude and duration last stored by their commands.
        r.Core().StimulateNerve(r.Boxes().StimulusCurrent, r.Boxes().StimulusDuration);
        r.MarkTouched();
    });
    AddCommand("stop-stimulus", "stop-stimulus", [noArgs](TScriptRunner& r, const QStringList& a) {
        noArgs(r, a);
        r.Core().StopStimulus();
    });

    // Bath.
    AddCommand("salt", "salt NA K (mM)", [endOfArgs](TScriptRunner& r, const QStringList& a) {
        int pos = 0;
        // Both numbers are read before anything is stored, so a bad potassium value leaves the
        // bath and boxes unchanged.
        const float na = r.ReadBox(a, pos, "mM", 1.0f, 0.25f, 200.0f, "sodium");
        const float k = r.ReadBox(a, pos, "mM", 1.0f, 0.25f, 200.0f, "potassium");
        endOfArgs(r, a, pos);
        r.Boxes().NaConc = na;
        r.Boxes().KConc = k;
        r.Core().NewSaltSolution(na, k);
        r.MarkTouched();
    });
    AddCommand("standard-salt", "standard-salt", [noArgs](TScriptRunner& r, const QStringList& a) {
        noArgs(r, a);
        // Keeps the boxes in step with the standard solution the core sets, for a later
        // screenshot.
        r.Boxes().NaConc = 120.0f;
        r.Boxes().KConc = 5.0f;
        r.Core().StandardSaltSolution();
        r.MarkTouched();
    });
    AddCommand(
        "drug", "drug TTX|DAP|LID|NAME CONC (M)", [](TScriptRunner& r, const QStringList& a) {
            // The concentration is the last number (with an optional M); the name is what precedes.
            int numberAt = a.size() - 1;
            // Example: "drug TTX 1e-7 M" gives numberAt 1 and name "TTX"; "drug TTX 1e-7M" gives
            // the same, with the M attached. A name may span several words.
            if (numberAt >= 1 && a.at(numberAt) == "M")
                --numberAt;
            if (numberAt < 1)
                r.FailUsage(QStringLiteral("missing drug name or concentration"));
            const QString name = a.mid(0, numberAt).join(u' ');
            const int index = r.Core().DrugIndex(name);
            if (index < 0)
                r.FailUsage(QStringLiteral("unknown drug ") + Quote(name));
            int pos = numberAt;
            // The number is the last word or followed only by M, so nothing can remain and no
            // end-of-arguments check is needed.
            const float conc = r.ReadBox(a, pos, "M", 1.0f, 1e-10f, 0.1f, "drug concentration");
            r.Boxes().DrugConc = conc;
            r.Core().AddDrug(index, conc);
            r.MarkTouched();
        });
    AddCommand("remove-drugs", "remove-drugs", [noArgs](TScriptRunner& r, const QStringList& a) {
        noArgs(r, a);
        r.Core().RemoveAllDrugs();
        r.MarkTouched();
    });

    AddCommand("export-csv", "export-csv FILE [FROM TO] (ms)",
               [endOfArgs](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(QStringLiteral("missing file name"));
                   const QString file = a.first();
                   const int32_t n = r.Core().NumPointsInBuf();
                   int32_t first = 0;
                   int32_t last = n - 1;
                   if (a.size() > 1) {
                       int pos = 1;
                       const double from = r.ReadNumber(a, pos, {"ms"});
                       const double to = r.ReadNumber(a, pos, {"ms"});
                       endOfArgs(r, a, pos);
                       if (from > to)
                           r.FailUsage(QStringLiteral("FROM is after TO"));
                       // Without a span every sample is written; an empty buffer gives last = -1
                       // and only the header.
                       const double step = TExperimentCore::SampleIntervalMs;
                       // Samples whose time lies within [FROM, TO]; a little slack for 0.12's
                       // binary form.
                       const double lo = std::ceil(from / step - 1e-9);
                       const double hi = std::floor(to / step + 1e-9);
                       // first is clamped to [0, n] and last to [-1, n-1], so a span outside the
                       // recording gives first > last and a file holding only the header.
                       first = static_cast<int32_t>(std::clamp(lo, 0.0, static_cast<double>(n)));
                       last =
                           static_cast<int32_t>(std::clamp(hi, -1.0, static_cast<double>(n - 1)));
                   }
                   QSaveFile out(file);
                   if (!out.open(QIODevice::WriteOnly))
                       Fail(QStringLiteral("cannot create ") + file + QStringLiteral(": ") +
                            out.errorString());
                   std::string text = "Time (ms),Vm (mV)\n";
                   const int16_t* adc = r.Core().ADC();
                   for (int32_t i = first; i <= last; ++i) {
                       // A point decimal separator is passed explicitly, so the CSV reads the same
                       // whatever the user's locale.
                       text += Format("%.2f,%.4f\n",
                                      {i * TExperimentCore::SampleIntervalMs,
                                       TExperimentCore::SampleToMilliVolts(adc[i])},
                                      '.');
                   }
                   out.write(text.data(), static_cast<qint64>(text.size()));
                   // Nothing replaces the target until commit succeeds, so a failed write leaves
                   // any earlier file in place.
                   if (!out.commit())
                       Fail(QStringLiteral("cannot write ") + file + QStringLiteral(": ") +
                            out.errorString());
                   r.NoteWritten(file);
               });
}

} // namespace tavrel
