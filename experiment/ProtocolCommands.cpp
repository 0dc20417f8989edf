#include "ProtocolCommands.h"

#include <QCoreApplication>

#include <algorithm>

#include "ProtocolRunner.h"
#include "SafeWrite.h"
#include "ScriptLine.h"
#include "ScriptRunner.h"

namespace tavrel {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("tavrel::TScriptRunner", text);
}

QString Usage(const protocols::TProtocolSpec& spec) {
    return QString::fromStdString(spec.Name) +
           (spec.TakesDrug ? QStringLiteral(" DRUG") : QString()) +
           QStringLiteral(" [FILE.csv] [PARAM V...]...");
}

// The title, then the parameters with their units: "Refractory period: intervals ms, ...".
QString Summary(const protocols::TProtocolSpec& spec) {
    QStringList params;
    for (const protocols::TParamSpec& p : spec.Params)
        params.append(QString::fromStdString(p.Unit.empty() ? p.Name : p.Name + ' ' + p.Unit));
    return QCoreApplication::translate("tavrel::protocols", spec.Title.c_str()) +
           QStringLiteral(": ") + params.join(QStringLiteral(", "));
}

const protocols::TParamSpec* FindParam(const protocols::TProtocolSpec& spec, const QString& word) {
    for (const protocols::TParamSpec& p : spec.Params)
        if (word == QString::fromStdString(p.Name))
            return &p;
    return nullptr;
}

void RunCommand(TScriptRunner& r, const protocols::TProtocolSpec& spec, const QStringList& a) {
    int pos = 0;
    int drug = -1;
    if (spec.TakesDrug) {
        if (a.isEmpty())
            r.FailUsage(Tr("missing drug name"));
        drug = r.Core().DrugIndex(a.first());
        if (drug < 0)
            r.FailUsage(Tr("unknown drug %1").arg(u'\'' + a.first() + u'\''));
        ++pos;
    }
    QString file;
    if (pos < a.size() && !FindParam(spec, a.at(pos)))
        file = a.at(pos++);
    protocols::TParams params;
    while (pos < a.size()) {
        const protocols::TParamSpec* p = FindParam(spec, a.at(pos));
        if (!p)
            r.FailUsage(Tr("unknown parameter %1").arg(u'\'' + a.at(pos) + u'\''));
        const QString name = a.at(pos++);
        if (params.count(p->Name))
            r.FailUsage(Tr("%1 given twice").arg(name));
        const QStringList units =
            p->Unit.empty() ? QStringList() : QStringList{QString::fromStdString(p->Unit)};
        std::vector<double>& values = params[p->Name];
        while (pos < a.size() && !FindParam(spec, a.at(pos))) {
            if (!values.empty() && !p->IsList)
                break;
            values.push_back(r.ReadNumber(a, pos, units));
        }
        if (values.empty())
            r.FailUsage(Tr("missing value after %1").arg(name));
        if (pos < a.size() && !FindParam(spec, a.at(pos)))
            r.FailUsage(Tr("%1 takes one value").arg(name));
    }
    if (const auto fault = protocols::CheckParams(spec, params))
        r.FailUsage(QString::fromStdString(*fault));
    if (!file.isEmpty()) {
        // Refused before the run, not after it.
        if (const Outcome target = files::CheckOutputTarget(NativePath(file)); !target)
            TScriptRunner::Fail(target, file);
    }

    TProtocolRunner runner;
    const protocols::TResult result =
        runner.Run(spec.Name, r.Core().Preparation(), params, drug);
    if (result.Failure)
        TScriptRunner::Fail(QString::fromStdString(spec.Name) + QStringLiteral(": ") +
                            QCoreApplication::translate("tavrel::protocols",
                                                        result.Failure->c_str()));
    if (!file.isEmpty()) {
        const std::string csv = protocols::TableCsv(result.Table);
        const Outcome written = files::WriteFileSafely(NativePath(file), csv.data(), csv.size());
        if (!written)
            TScriptRunner::Fail(written, file);
        r.NoteWritten(file);
    }
    r.Out() << EscapeControls(QString::fromStdString(protocols::SummaryLine(spec.Name, result)))
            << Qt::endl;
}

} // namespace

void AddProtocolCommands(TScriptRunner& runner) {
    for (const protocols::TProtocolSpec& spec : protocols::Protocols()) {
        runner.AddCommand(QString::fromStdString(spec.Name), Usage(spec),
                          Summary(spec),
                          [spec](TScriptRunner& r, const QStringList& a) { RunCommand(r, spec, a); });
    }
}

} // namespace tavrel
