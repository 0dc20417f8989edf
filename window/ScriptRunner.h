// Headless experiment scripts: one command a line, run against a TExperimentCore exactly as
// the window's buttons would drive it. Commands live in a table of name -> handler, so a new
// command is one AddCommand call. Uses the experiment core, controls/ (number reading), Qt Core.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <stdexcept>

#include "ExperimentCore.h"

namespace tavrel {

// Thrown by a command handler to stop the run; the runner prints "SCRIPT:LINE: message".
class TScriptError : public std::runtime_error {
public:
    explicit TScriptError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// The settings the window's numeric boxes and radio buttons would hold, in base units as the
// boxes keep them (32-bit floats, already clamped to the boxes' limits).
struct TScriptBoxes {
    float NaConc = 120.0f;            // edNaConc, mM
    float KConc = 5.0f;               // edKConc, mM
    float DrugConc = 1e-6f;           // edDrugConc, M
    float StimulusCurrent = 6e-9f;    // edStimulusCurrent, A
    float StimulusDuration = 0.0015f; // edStimulusDuration, s
    float StimulusRate = 100.0f;      // edStimulusRate, Hz
    bool Repeated = false;            // rbRepeatedStimulus checked
};

class TScriptRunner {
public:
    // Arguments after the command word; quoted words ("my file.tvl") arrive unquoted.
    using Handler = std::function<void(TScriptRunner& runner, const QStringList& args)>;

    // Runs against `core` (not owned). Output goes to `out` (summary) and `err` (warnings,
    // errors).
    TScriptRunner(TExperimentCore& core, QTextStream& out, QTextStream& err);

    // Adds or replaces a command. `usage` is shown in errors about its arguments.
    void AddCommand(const QString& name, const QString& usage, Handler handler);
    bool HasCommand(const QString& name) const;

    // Runs a script file: 0 on success; on an error prints "SCRIPT:LINE: message" to `err` and
    // returns 1. Files written before an error stay whole. On success prints a one-line summary.
    int RunFile(const QString& path);
    // The same for script text; `scriptName` is what messages call it.
    int RunText(const QString& text, const QString& scriptName);

    // For handlers.
    TExperimentCore& Core() { return FCore; }
    TScriptBoxes& Boxes() { return FBoxes; }
    bool NoiseOn() const { return FNoiseOn; }
    // Commands that change the experiment call this: a later `seed` no longer redraws it.
    void MarkTouched() { FFresh = false; }
    // Prints "SCRIPT:LINE: warning: message" and goes on.
    void Warn(const QString& message);
    // Stops the run with "SCRIPT:LINE: message".
    [[noreturn]] static void Fail(const QString& message);
    // The usage text of the command being run, for argument errors.
    [[noreturn]] void FailUsage(const QString& problem) const;
    // Remembers a written file for the summary (shown as an absolute path).
    void NoteWritten(const QString& path);
    // One recorder tick as the window's timer makes it (RunModel, then the append).
    // Returns false when the buffer is full.
    bool Tick();

    // Reads a numeric box's entry from `args[pos]` (and an optional unit word after it, or a
    // unit glued to the number): the number as the box reads it, divided by `scale`, clamped to
    // [lo, hi] with a warning naming the line. Advances `pos` past what it used.
    float ReadBox(const QStringList& args, int& pos, const QString& unit, float scale, float lo,
                  float hi, const QString& what);
    // A plain number (with an optional unit word or suffix that must be one of `units`).
    // Returns the number and sets `unit` to the unit given (empty when none).
    double ReadNumber(const QStringList& args, int& pos, const QStringList& units,
                      QString* unit = nullptr);

    // An optional "FROM TO" pair of times in ms of the recording from `args[pos]` on, checked
    // and ending the arguments. Without one: the whole recording, 0 to its last sample.
    void ReadTimeSpan(const QStringList& args, int pos, double& from, double& to);

    // Splits a line into words: whitespace separates, "double quotes" group, '#' outside
    // quotes starts a comment. Throws TScriptError on an unclosed quote.
    static QStringList SplitLine(const QString& line);

private:
    struct Command {
        QString Usage;
        Handler Run;
    };
    void AddStandardCommands();
    // Pictures of the chart and the window: print-pdf, export-image, screenshot.
    void AddOutputCommands();
    void Restart(); // Record pressed again after a fresh experiment

    TExperimentCore& FCore;
    QTextStream& FOut;
    QTextStream& FErr;
    QHash<QString, Command> FCommands;
    TScriptBoxes FBoxes;
    bool FNoiseOn = true;
    // Nothing has happened to the experiment since it was made: a seed now redraws it.
    bool FFresh = true;
    QString FScriptName;
    int FLine = 0;
    QString FCurrentUsage;
    QStringList FWritten;
    int64_t FPointsRecorded = 0;
};

} // namespace tavrel
