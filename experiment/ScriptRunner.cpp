/*
 * Runs experiment scripts against the experiment core. Run reads the source one line at a time
 * through TScriptLineReader, and RunLine splits each line with ParseScriptLine, looks up the
 * command word in the table and calls its handler. A TScriptError thrown by a handler or an
 * argument helper unwinds to Run, which reports it with the script name and line number and
 * returns 1. Handlers read their arguments through ReadNumber, ReadBox, ReadTimeSpan and the
 * Expect helpers, and these stop the run through FailUsage. Run also resets per-run state (line,
 * written files, points recorded, freshness), and on success it prints one summary line.
 */
#include "ScriptRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "EntryBoxName.h"
#include "Format.h"
#include "NumberEntry.h"
#include "OutcomeText.h"
#include "ProtocolCommands.h"
#include "SafeWrite.h"
#include "ScriptCommands.h"
#include "ScriptLine.h"

namespace tavrel {

namespace {

using text::Format;

// A word that is a number run, optionally followed directly by a unit ("6nA").
struct NumberWord {
    QString Number;
    QString Suffix;
};

// Only ASCII characters reach text::IsNumberChar, so the narrowing cast never sees a character of
// 128 or above; any such character ends the number run.
bool IsNumberChar(QChar c) {
    return c.unicode() < 128 && text::IsNumberChar(static_cast<char>(c.unicode()));
}

// The number is the longest leading run of number characters and the suffix is the rest, e.g.
// "6nA" gives "6" and "nA".
NumberWord SplitNumberWord(const QString& word) {
    int i = 0;
    while (i < word.size() && IsNumberChar(word.at(i)))
        ++i;
    // No unit starts with e or E, so an exponent letter always belongs to the number.
    return {word.left(i), word.mid(i)};
}

QString Ms(double ms) {
    return QString::fromStdString(Format("%.2f", {ms}));
}

} // namespace

// Standard commands go in first. Because AddCommand replaces a command of the same name in its old
// slot, a protocol command with a standard name would take over that row.
TScriptRunner::TScriptRunner(TExperimentCore& core, QTextStream& out, QTextStream& err)
    : FCore(core), FOut(out), FErr(err) {
    AddStandardCommands(*this);
    AddProtocolCommands(*this);
}

// The name is lower-cased once here, so Find only has to lower-case its key. A replacement keeps
// the old position, so the --help order is the order in which each name was first added.
void TScriptRunner::AddCommand(const TScriptCommand& command) {
    TScriptCommand c = command;
    c.Name = c.Name.toLower();
    const auto same = std::find_if(FCommands.begin(), FCommands.end(),
                                   [&](const TScriptCommand& old) { return old.Name == c.Name; });
    if (same != FCommands.end())
        *same = std::move(c);
    else
        FCommands.push_back(std::move(c));
}

void TScriptRunner::AddCommands(const std::vector<TScriptCommand>& commands) {
    for (const TScriptCommand& c : commands)
        AddCommand(c);
}

// The returned pointer points into FCommands and goes stale if the vector grows, which is why
// RunLine copies the handler before calling it.
const TScriptCommand* TScriptRunner::Find(const QString& name) const {
    const QString key = name.toLower();
    for (const TScriptCommand& c : FCommands)
        if (c.Name == key)
            return &c;
    return nullptr;
}

QString TScriptRunner::CommandHelp() const {
    // The summaries line up after the usages that fit a column of this width; a longer usage
    // has its summary on the next line, in the same column.
    constexpr qsizetype kUsageColumn = 40;
    // Example: usages of 10, 25 and 50 characters give width 25. Short lines are "  " + usage +
    // padding to column width + 4 = 29. The 50-character usage is followed by a newline and 29
    // spaces, so its summary starts in that same column.
    qsizetype width = 0;
    for (const TScriptCommand& c : FCommands)
        if (c.Usage.size() <= kUsageColumn)
            width = std::max(width, c.Usage.size());
    const QString indent(width + 4, u' ');
    QString help;
    for (const TScriptCommand& c : FCommands) {
        help += QStringLiteral("  ") + c.Usage;
        help +=
            c.Usage.size() <= width ? QString(width + 2 - c.Usage.size(), u' ') : u'\n' + indent;
        help += c.Summary.Translated() + u'\n';
    }
    return help;
}

QString TScriptRunner::Quote(const QString& word) {
    return u'\'' + word + u'\'';
}

bool TScriptRunner::HasCommand(const QString& name) const {
    return Find(name) != nullptr;
}

// Stored lower-case so that it matches RunLine's lower-cased command word; a repeated name is
// added only once.
void TScriptRunner::RevealsPreparation(const QString& name) {
    if (!FRevealing.contains(name.toLower()))
        FRevealing.append(name.toLower());
}

// FLine is the number of lines read so far, so it is 0 for a failure before the first line, such
// as a source that cannot be opened.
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

// Only an Other-kind outcome gets its detail appended, and only when the reason text does not
// already contain it.
void TScriptRunner::Fail(const Outcome& outcome, const QString& fileName) {
    QString message = OutcomeMessage(outcome, fileName);
    // A failure of no particular kind shows its detail unless the reason already says it.
    if (outcome.Kind == OutcomeKind::Other && !outcome.Detail.empty() &&
        outcome.Reason.find(outcome.Detail) == std::string::npos)
        message += QStringLiteral(" (") + QString::fromStdString(outcome.Detail) + u')';
    Fail(message);
}

// FCurrentUsage is set by RunLine before the handler runs, so the usage shown belongs to the
// command on the failing line.
void TScriptRunner::FailUsage(const QString& problem) const {
    Fail(problem + tr(" (usage: %1)").arg(FCurrentUsage));
}

// Paths are made absolute so the same file written under two spellings appears once in the
// summary.
void TScriptRunner::NoteWritten(const QString& path) {
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (!FWritten.contains(abs))
        FWritten.append(abs);
}

// Only ticks made by this run are counted; Run compares this count with the buffer's to tell
// whether the recording held points before the run.
bool TScriptRunner::Tick() {
    if (!FCore.RecordTick())
        return false;
    ++FPointsRecorded;
    return true;
}

// Trace with units {"ms"}: "5 ms" and "5ms" both give 5 and consume both forms, with pos advancing
// by 2 and 1 respectively. "5 x" gives 5 and leaves "x" for the caller. "5kg" fails as an
// unexpected unit, and "ms" alone fails as a bad number.
double TScriptRunner::ReadNumber(const QStringList& args, int& pos, const QStringList& units,
                                 QString* unit) {
    if (pos >= args.size())
        FailUsage(tr("missing number"));
    const NumberWord w = SplitNumberWord(args.at(pos));
    double value = 0.0;
    if (w.Number.isEmpty() || !text::ExtractDouble(w.Number.toStdString(), value, '.'))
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
    return value;
}

float TScriptRunner::ReadBox(const QStringList& args, int& pos, TEntryBox box) {
    const TEntryBoxSpec& entry = EntryBoxSpec(box);
    const QString unit = QString::fromUtf8(entry.Units);
    // The box accepts only its own unit word, either glued to the number or as the next word.
    const double typed = ReadNumber(args, pos, {unit});
    const float raw = static_cast<float>(typed / static_cast<double>(entry.Scale));
    const float value = text::ApplyLimits(raw, {true, entry.Lo, true, entry.Hi});
    // The warning converts the clamped value back to the typed unit. For example, typed 20 with
    // Scale 10 gives raw 2; if Hi is 1.5, the box holds 1.5 and the message says it was set to 15.
    if (value != raw) {
        const double shown = static_cast<double>(value) * static_cast<double>(entry.Scale);
        Warn(tr("%1 %2 %3 is outside the box's limits; set to %4 %3")
                 .arg(EntryBoxName(box), QString::fromStdString(Format("%g", {typed})), unit,
                      QString::fromStdString(Format("%.4g", {shown}))));
    }
    FEntries[box] = value;
    return value;
}

void TScriptRunner::ReadTimeSpan(const QStringList& a, int pos, double& from, double& to) {
    from = 0.0;
    // With an empty buffer, max keeps the span at 0 to 0 instead of going negative.
    to = std::max(0, FCore.NumPointsInBuf() - 1) * TExperimentCore::SampleIntervalMs;
    if (pos >= a.size())
        return;
    from = ReadNumber(a, pos, {"ms"});
    if (pos >= a.size())
        FailUsage(tr("missing TO"));
    to = ReadNumber(a, pos, {"ms"});
    if (pos < a.size())
        FailUsage(tr("unexpected %1").arg(Quote(a.at(pos))));
    // Equal FROM and TO are accepted; only a reversed span fails.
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
    // The buffer reads from `bytes`, which lives until Run has returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Run(buffer, scriptName);
}

void TScriptRunner::Restart() {
    FCore.StartRecording();
}

void TScriptRunner::SetRepeated(bool repeated) {
    FRepeated = repeated;
    FCore.SetStimulusRepeated(repeated);
}

void TScriptRunner::SetNoiseOn(bool on) {
    FNoiseOn = on;
    FCore.SetNoiseEnabled(on);
}

void TScriptRunner::Seed(uint64_t seed) {
    FCore.SeedRandom(seed);
    // The random source is always reseeded. Only while the experiment is still fresh is the
    // preparation redrawn, recording restarted and FRunSeed replaced, so the summary's seed is the
    // one that reproduces the run.
    if (FFresh) {
        FRunSeed = seed;
        FCore.InitialiseExperiment();
        Restart();
    }
}

void TScriptRunner::NewExperiment() {
    FCore.InitialiseExperiment();
    Restart();
    // Makes the experiment fresh again, so a later seed line redraws it.
    FFresh = true;
}

void TScriptRunner::ExpectNoArgs(const QStringList& args) const {
    if (!args.isEmpty())
        FailUsage(tr("unexpected %1").arg(Quote(args.first())));
}

// `pos` is the index of the first word not yet used.
void TScriptRunner::ExpectEnd(const QStringList& args, int pos) const {
    if (pos < args.size())
        FailUsage(tr("unexpected %1").arg(Quote(args.at(pos))));
}

QString TScriptRunner::OneFile(const QStringList& args) const {
    if (args.size() != 1)
        FailUsage(args.isEmpty() ? tr("missing file name")
                                 : tr("too many arguments (quote a name with spaces)"));
    return args.first();
}

QString TScriptRunner::FileAndSpan(const QStringList& args, double& from, double& to) {
    if (args.isEmpty())
        FailUsage(tr("missing file name"));
    // The span words start right after the file name.
    ReadTimeSpan(args, 1, from, to);
    return args.first();
}

void TScriptRunner::RunLine(const QString& line) {
    const TScriptLine parsed = ParseScriptLine(line);
    if (!parsed.Error.isEmpty())
        Fail(tr(parsed.Error.toUtf8().constData()));
    if (parsed.Command.isEmpty())
        return;
    const TScriptCommand* command = Find(parsed.Command);
    if (!command)
        Fail(tr("unknown command %1").arg(Quote(parsed.Command)));
    FCurrentUsage = command->Usage;
    // This check comes after the lookup, so an unknown word is reported as unknown even in a class
    // session.
    if (FCore.InClassSession() && FRevealing.contains(parsed.Command.toLower()))
        Fail(tr("%1 is not available in a class session: finding the nerve's values is the "
                "class's task")
                 .arg(Quote(parsed.Command)));
    // A copy: a handler may add commands (a test does), which may move the table.
    const TScriptCommand::Handler run = command->Run;
    run(*this, parsed.Args);
}

int TScriptRunner::Run(QIODevice& source, const QString& scriptName) {
    FScriptName = scriptName;
    FLine = 0;
    FWritten.clear();
    FPointsRecorded = 0;
    // The experiment counts as fresh only with an empty buffer, no markers and a preparation still
    // at step 0.
    FFresh = FCore.NumPointsInBuf() == 0 && FCore.Markers().empty() &&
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
            // The counter goes up before the status checks, so a too-long or unreadable line is
            // reported under its own number; End does not count as a line.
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
    const auto markers = static_cast<qsizetype>(FCore.Markers().size());
    QString summary = tr("%1: recorded %2 points")
                          .arg(QFileInfo(FScriptName).fileName(), QString::number(FPointsRecorded));
    // The buffer's own count is mentioned only when it differs from the points this run recorded.
    if (FPointsRecorded != n)
        summary += tr("; the recording holds %1 points").arg(n);
    summary += tr(" (%1 ms), ").arg(Ms(n * TExperimentCore::SampleIntervalMs)) +
               (markers == 1 ? tr("1 marker; ") : tr("%1 markers; ").arg(markers));
    if (FWritten.isEmpty())
        summary += tr("no files written");
    else
        summary += tr("wrote %1").arg(FWritten.join(QStringLiteral(", ")));
    summary += tr("; seed %1").arg(FRunSeed);
    // The whole summary is escaped, since the script name and written paths can hold control
    // characters.
    FOut << EscapeControls(summary) << Qt::endl;
    return 0;
}

} // namespace tavrel
