// Headless experiment scripts: one command a line, run against a TExperimentCore exactly as
// the window's buttons would drive it. The runner reads lines, words and numbers; the commands
// themselves are rows of TScriptCommand (ScriptCommands.cpp, and the window's own in window/),
// and --help is written from the same rows. Uses the experiment core, text/, Qt Core.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <stdexcept>
#include <vector>

#include "EntryBoxes.h"
#include "ExperimentCore.h"
#include "MarkedText.h"
#include "Outcome.h"

class QIODevice;

namespace tavrel {

// Thrown by a command handler to stop the run; the runner prints "SCRIPT:LINE: message".
class TScriptError : public std::runtime_error {
public:
    explicit TScriptError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

class TScriptRunner;

// One script command, a row of the command table.
struct TScriptCommand {
    // Arguments after the command word; quoted words ("my file.tvl") arrive unquoted.
    using Handler = std::function<void(TScriptRunner& runner, const QStringList& args)>;

    QString Name;        // the command word, matched without regard to case
    QString Usage;       // "record DURATION ms|s|points": shown in --help and argument errors
    TMarkedText Summary; // one short line for --help: TR_MARK("tavrel::TScriptRunner", "...")
    Handler Run;
};

class TScriptRunner {
    // Messages and the command list are translated; command names, units and files are not.
    Q_DECLARE_TR_FUNCTIONS(tavrel::TScriptRunner)

public:
    // Runs against `core` (not owned) with the standard commands (AddStandardCommands). Output
    // goes to `out` (summary) and `err` (warnings, errors).
    TScriptRunner(TExperimentCore& core, QTextStream& out, QTextStream& err);

    // Adds rows of the command table, replacing a command of the same name.
    void AddCommands(const std::vector<TScriptCommand>& commands);
    void AddCommand(const TScriptCommand& command);
    bool HasCommand(const QString& name) const;
    // A command that prints the drawn values of the nerve (conductances, potencies): it refuses
    // to run while the core is in a class session, where those values are the student's task.
    void RevealsPreparation(const QString& name);
    // The command list for --help: one "usage  summary" line a command, in the order added.
    QString CommandHelp() const;
    const std::vector<TScriptCommand>& Commands() const { return FCommands; }

    // Runs a script file: 0 on success; on an error prints "SCRIPT:LINE: message" to `err` and
    // returns 1. Files written before an error stay whole. On success prints a one-line summary.
    // Lines are read one at a time, each at most TScriptLineReader::MaxLineBytes long.
    int RunFile(const QString& path);
    // The same for script text; `scriptName` is what messages call it.
    int RunText(const QString& text, const QString& scriptName);

    // For handlers.
    TExperimentCore& Core() { return FCore; }
    // The summary stream (lines a command prints for the reader, such as a protocol's result).
    QTextStream& Out() { return FOut; }
    // What the window's six entry boxes would hold (base units, within their limits).
    TEntryValues& Entries() { return FEntries; }
    const TEntryValues& Entries() const { return FEntries; }
    // rbRepeatedStimulus checked.
    bool Repeated() const { return FRepeated; }
    void SetRepeated(bool repeated);
    bool NoiseOn() const { return FNoiseOn; }
    void SetNoiseOn(bool on);
    // Commands that change the experiment call this: a later `seed` no longer redraws it.
    void MarkTouched() { FFresh = false; }
    // Seeds the random source. Before anything has happened the preparation is drawn again from
    // the seed, so a seed at the top of a script repeats a run exactly, potencies included.
    void Seed(uint64_t seed);
    // A fresh preparation and an empty recording, as a new run starts.
    void NewExperiment();
    // As if Record were pressed again: the recorder runs and the stimulator is Ready.
    void Restart();
    // Prints "SCRIPT:LINE: warning: message" and goes on.
    void Warn(const QString& message);
    // Stops the run with "SCRIPT:LINE: message".
    [[noreturn]] static void Fail(const QString& message);
    // Stops the run with the sentence for a failed outcome about `fileName` (in the user's
    // language) and the system's words for its error.
    [[noreturn]] static void Fail(const Outcome& outcome, const QString& fileName);
    // The usage text of the command being run, for argument errors.
    [[noreturn]] void FailUsage(const QString& problem) const;
    // Remembers a written file for the summary (shown as an absolute path).
    void NoteWritten(const QString& path);
    // One recorder tick as the window's timer makes it (RunModel, then the append).
    // Returns false when the buffer is full.
    bool Tick();

    // Reads the entry of `box` from `args[pos]` (and an optional unit word after it, or a unit
    // glued to the number): the number as the box reads it, divided by the box's scale, clamped
    // to its limits with a warning naming the line. Advances `pos` past what it used.
    float ReadBox(const QStringList& args, int& pos, TEntryBox box);
    // A plain number (with an optional unit word or suffix that must be one of `units`).
    // Returns the number and sets `unit` to the unit given (empty when none).
    double ReadNumber(const QStringList& args, int& pos, const QStringList& units,
                      QString* unit = nullptr);

    // Argument checks shared by the commands; each stops the run with the usage on a fault.
    void ExpectNoArgs(const QStringList& args) const;
    void ExpectEnd(const QStringList& args, int pos) const; // nothing after args[pos - 1]
    QString OneFile(const QStringList& args) const;         // exactly one file name
    // FILE [FROM TO]: the file name, and the span as ReadTimeSpan reads it.
    QString FileAndSpan(const QStringList& args, double& from, double& to);

    // A word of the script as messages show it: 'word'.
    static QString Quote(const QString& word);

    // An optional "FROM TO" pair of times in ms of the recording from `args[pos]` on, checked
    // and ending the arguments. Without one: the whole recording, 0 to its last sample.
    void ReadTimeSpan(const QStringList& args, int pos, double& from, double& to);

private:
    int Run(QIODevice& source, const QString& scriptName);
    void RunLine(const QString& line);
    // Prints "SCRIPT:LINE: message" with control characters escaped.
    void Report(const QString& message);

    TExperimentCore& FCore;
    QTextStream& FOut;
    QTextStream& FErr;
    // Lower-case names, in the order added (the order of --help).
    std::vector<TScriptCommand> FCommands;
    const TScriptCommand* Find(const QString& name) const;
    QStringList FRevealing; // lower-case names refused in a class session
    TEntryValues FEntries;
    bool FRepeated = false;
    bool FNoiseOn = true;
    // Nothing has happened to the experiment since it was made: a seed now redraws it.
    bool FFresh = true;
    // The seed that repeats this run: the one it started from, or a seed line at its top.
    uint64_t FRunSeed = 0;
    QString FScriptName;
    qint64 FLine = 0;
    QString FCurrentUsage;
    QStringList FWritten;
    int64_t FPointsRecorded = 0;
};

} // namespace tavrel
