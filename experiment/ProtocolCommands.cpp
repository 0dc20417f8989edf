/*
 * Makes each registered protocol a script command. A command's words are read in order: the drug
 * when the protocol takes one, then an optional output file, then named parameters, each followed
 * by its values. The parameters and the file's target are checked, and then the protocol runs on
 * the core's preparation. Its table is written as CSV when a file was named, the run is noted on
 * the recording, and its summary is printed.
 */
#include "ProtocolCommands.h"

#include <QCoreApplication>

#include <algorithm>

#include "ProtocolRunner.h"
#include "SafeWrite.h"
#include "ScriptLine.h"
#include "ScriptRunner.h"

namespace tavrel {

namespace {

// "refractory [FILE.csv] [intervals V... ms] [duration V ms]": each parameter, in any order, with
// its unit.
QString Usage(const protocols::TProtocolSpec& proto) {
    // Builds, for example, "refractory [FILE.csv] [intervals V... ms] [duration V ms]". It adds "
    // DRUG" only for a protocol that takes one, "..." for a list parameter, and the unit only when
    // the parameter has one.
    QString usage = QString::fromStdString(proto.Name) +
                    (proto.TakesDrug ? QStringLiteral(" DRUG") : QString()) +
                    QStringLiteral(" [FILE.csv]");
    for (const protocols::TParamSpec& p : proto.Params)
        usage +=
            QStringLiteral(" [%1 V%2%3]")
                .arg(QString::fromStdString(p.Name), p.IsList ? QStringLiteral("...") : QString(),
                     p.Unit.empty() ? QString() : u' ' + QString::fromStdString(p.Unit));
    return usage;
}

// Matches the parameter names exactly, case included; a word that matches none is a value or the
// file.
const protocols::TParamSpec* FindParam(const protocols::TProtocolSpec& proto, const QString& word) {
    for (const protocols::TParamSpec& p : proto.Params)
        if (word == QString::fromStdString(p.Name))
            return &p;
    return nullptr;
}

void RunCommand(TScriptRunner& r, const protocols::TProtocolSpec& proto, const QStringList& a) {
    int pos = 0;
    int drug = -1;
    if (proto.TakesDrug) {
        if (a.isEmpty())
            r.FailUsage(QCoreApplication::translate("tavrel::TScriptRunner", "missing drug name"));
        drug = r.Core().DrugIndex(a.first());
        if (drug < 0)
            r.FailUsage(QCoreApplication::translate("tavrel::TScriptRunner", "unknown drug %1")
                            .arg(u'\'' + a.first() + u'\''));
        ++pos;
    }
    QString file;
    // Any first word that is not a parameter name is taken as the file, so a file cannot be named
    // like a parameter.
    if (pos < a.size() && !FindParam(proto, a.at(pos)))
        file = a.at(pos++);
    protocols::TParams params;
    while (pos < a.size()) {
        const protocols::TParamSpec* p = FindParam(proto, a.at(pos));
        if (!p)
            r.FailUsage(QCoreApplication::translate("tavrel::TScriptRunner", "unknown parameter %1")
                            .arg(u'\'' + a.at(pos) + u'\''));
        const QString name = a.at(pos++);
        // Checked before params[] below creates the entry.
        if (params.count(p->Name))
            r.FailUsage(
                QCoreApplication::translate("tavrel::TScriptRunner", "%1 given twice").arg(name));
        const QStringList units =
            p->Unit.empty() ? QStringList() : QStringList{QString::fromStdString(p->Unit)};
        std::vector<double>& values = params[p->Name];
        // Values are read until the next parameter name. A non-list parameter stops after its
        // first value, and any further value fails below.
        while (pos < a.size() && !FindParam(proto, a.at(pos))) {
            if (!values.empty() && !p->IsList)
                break;
            values.push_back(r.ReadNumber(a, pos, units));
        }
        if (values.empty())
            r.FailUsage(
                QCoreApplication::translate("tavrel::TScriptRunner", "missing value after %1")
                    .arg(name));
        if (pos < a.size() && !FindParam(proto, a.at(pos)))
            r.FailUsage(QCoreApplication::translate("tavrel::TScriptRunner", "%1 takes one value")
                            .arg(name));
    }
    if (const auto fault = protocols::CheckParams(proto, params))
        r.FailUsage(QString::fromStdString(*fault));
    if (!file.isEmpty()) {
        // Refused before the run, not after it.
        if (const Outcome target = files::CheckOutputTarget(NativePath(file)); !target)
            TScriptRunner::Fail(target, file);
    }

    TProtocolRunner runner;
    // Taken before Run and handed to NoteProtocolRun, together with the run's record, afterwards.
    const TExperimentCore::TProtocolStart start = r.Core().ProtocolStart();
    // drug stays -1 for a protocol that takes none.
    const protocols::TResult result = runner.Run(proto.Name, r.Core().Preparation(), params, drug);
    if (result.Failure)
        TScriptRunner::Fail(
            QString::fromStdString(proto.Name) + QStringLiteral(": ") +
            QCoreApplication::translate("tavrel::protocols", result.Failure->c_str()));
    if (!file.isEmpty()) {
        const std::string csv = protocols::TableCsv(result.Table);
        const Outcome written = files::WriteFileSafely(NativePath(file), csv.data(), csv.size());
        if (!written)
            TScriptRunner::Fail(written, file);
        // Noted only after a successful write.
        r.NoteWritten(file);
    }
    const std::string summary = protocols::SummaryLine(proto.Name, result);
    // The recording keeps what was measured on it, for a replay to repeat.
    r.Core().NoteProtocolRun(start, MakeProtocolRun(proto.Name, drug, params, summary));
    r.Out() << EscapeControls(QString::fromStdString(summary)) << Qt::endl;
}

} // namespace

// Adds one command per protocol. The lambda captures the spec by value, so each command keeps its
// own copy.
void AddProtocolCommands(TScriptRunner& runner) {
    for (const protocols::TProtocolSpec& proto : protocols::Protocols()) {
        runner.AddCommand(
            {QString::fromStdString(proto.Name), Usage(proto),
             TMarkedText::MarkedElsewhere("tavrel::protocols", proto.Title.c_str()),
             [proto](TScriptRunner& r, const QStringList& a) { RunCommand(r, proto, a); }});
    }
}

} // namespace tavrel
