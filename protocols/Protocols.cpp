// The registry, parameters, the generic run and the result as text.
#include "Protocols.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Format.h"
#include "ProtocolKit.h"
#include "StudentNerve.h"

namespace tavrel::protocols {

namespace {

// Every protocol, in page order. A new protocol is one line here and its own file.
const std::vector<TProtocolEntry>& Entries() {
    // The local static is built once, on the first call, and C++ makes that initialisation safe
    // across threads. The order of the pushes is the order Protocols() returns.
    static const std::vector<TProtocolEntry> entries = [] {
        std::vector<TProtocolEntry> e;
        e.push_back(ThresholdProtocol());
        e.push_back(StrengthDurationProtocol());
        e.push_back(RefractoryProtocol());
        e.push_back(TrainFollowingProtocol());
        e.push_back(ConcentrationSeriesProtocol());
        e.push_back(ClampStepsProtocol());
        e.push_back(ClampConcentrationProtocol());
        e.push_back(ClampTrainProtocol());
        return e;
    }();
    return entries;
}

// This is a linear search by exact name, and it returns nullptr for an unknown name.
const TProtocolEntry* FindEntry(const std::string& name) {
    for (const TProtocolEntry& e : Entries())
        if (e.Info.Name == name)
            return &e;
    return nullptr;
}

} // namespace

// An empty value gives an empty cell, so both table formats leave the gap blank. Values are
// written with 6 significant digits.
std::string CellText(const std::optional<double>& v, char decimalSeparator) {
    return v ? text::FormatSignificant(*v, 6, decimalSeparator) : std::string();
}

const std::vector<TProtocolSpec>& Protocols() {
    // The specs are copied once from the entries and keep their order, so the returned references
    // stay valid for the program's life.
    static const std::vector<TProtocolSpec> specs = [] {
        std::vector<TProtocolSpec> s;
        for (const TProtocolEntry& e : Entries())
            s.push_back(e.Info);
        return s;
    }();
    return specs;
}

const TProtocolSpec* FindProtocol(const std::string& name) {
    const TProtocolEntry* e = FindEntry(name);
    return e ? &e->Info : nullptr;
}

// The result is 1 for an index outside the table, for a concealed drug, or when the smaller EC50
// is not positive and finite. Otherwise the smaller of the sodium and potassium EC50s sets the
// scale, rounded to a whole decade. For example, 1E-6 M gives 10, 3E-7 M gives 1 (log 0.48), and
// 5E-7 M gives 10 (log 0.70).
double PotencyScale(const model::TPreparation& prep, int drugIndex) {
    if (drugIndex < 0 || drugIndex >= prep.NumDrugs)
        return 1.0;
    const model::TDrug& d = prep.Drugs[drugIndex];
    if (d.Concealed) // a class's unknown: its potency is not to be given away
        return 1.0;
    const double ec50 = std::min(static_cast<double>(d.EC50_GNa), static_cast<double>(d.EC50_GK));
    if (!(ec50 > 0) || !std::isfinite(ec50))
        return 1.0;
    // Tetrodotoxin's nominal EC50 is 1E-7 M; a decade per decade of potency.
    return std::pow(10.0, std::round(std::log10(ec50 / 1e-7)));
}

bool IsConcealed(const model::TPreparation& prep, int drugIndex) {
    return drugIndex >= 0 && drugIndex < prep.NumDrugs && prep.Drugs[drugIndex].Concealed;
}

namespace {

// The power of ten at or below `molar`, and at or above it.
int DecadeBelow(double molar) {
    // The 1e-9 nudge keeps an exact power of ten on its own decade when log10 comes out a hair off
    // the integer.
    return static_cast<int>(std::floor(std::log10(molar) + 1e-9));
}
int DecadeAbove(double molar) {
    return static_cast<int>(std::ceil(std::log10(molar) - 1e-9));
}

// The lowest and highest potency (M) a class draws for the given profiles.
std::pair<double, double> ClassPotencies(std::initializer_list<model::TCompoundProfile> profiles) {
    // lo starts at HUGE_VAL and hi at 0, so the first profile's range replaces both.
    double lo = HUGE_VAL, hi = 0;
    for (model::TCompoundProfile profile : profiles) {
        const auto [from, to] = model::PotencyRange(profile);
        lo = std::min(lo, from);
        hi = std::max(hi, to);
    }
    return {lo, hi};
}

} // namespace

std::vector<double> UnknownConcentrations() {
    const auto [lo, hi] = ClassPotencies({model::TCompoundProfile::SodiumBlocker,
                                          model::TCompoundProfile::UseDependentSodiumBlocker,
                                          model::TCompoundProfile::PotassiumBlocker});
    std::vector<double> molar;
    // For example, with lo 1E-8 and hi 1E-5 M, k runs from -18 to -8. That gives eleven values
    // from 1E-9 to 1E-4 M in half-decade steps.
    for (int k = 2 * (DecadeBelow(lo) - 1); k <= 2 * (DecadeAbove(hi) + 1); k++)
        molar.push_back(std::pow(10.0, 0.5 * k));
    return molar;
}

double UnknownSodiumBlockerConcentration() {
    const auto [lo, hi] = ClassPotencies({model::TCompoundProfile::SodiumBlocker,
                                          model::TCompoundProfile::UseDependentSodiumBlocker});
    // log10(lo * hi) is twice the log of their geometric mean, so rounding it and halving places
    // the mean on the half-log grid. For example, lo 1E-8 and hi 1E-5 give 10^-6.5 M.
    return std::pow(10.0, 0.5 * static_cast<double>(std::lround(std::log10(lo * hi))));
}

// `drug` must be a valid index into the preparation's drugs. Only the target bath concentration
// changes, and the settled copy reaches it.
model::TPreparation SettledWithDrug(const model::TPreparation& prep, int drug, double molar) {
    model::TPreparation p = prep;
    p.Drugs[drug].FinalBathConcentration = static_cast<float>(molar);
    return SettledCopy(p);
}

// A DrugDefault takes the place of the fixed Default. Scaling then applies to either and clamps
// into the parameter's range; for a concealed drug the scale is 1, so its defaults are left as
// they are.
TParams DefaultParams(const TProtocolSpec& proto, const model::TPreparation& prep, int drugIndex) {
    TParams params;
    const double scale = PotencyScale(prep, drugIndex);
    for (const TParamSpec& p : proto.Params) {
        std::vector<double> values = p.DrugDefault ? p.DrugDefault(prep, drugIndex) : p.Default;
        if (p.ScaledToDrug)
            for (double& v : values)
                v = std::clamp(v * scale, p.Min, p.Max);
        params[p.Name] = std::move(values);
    }
    return params;
}

// Only the parameters given are checked, and the first fault found is returned. Missing parameters
// are not an error, since RunProtocol fills them from the defaults. The negated range test also
// rejects NaN.
std::optional<std::string> CheckParams(const TProtocolSpec& proto, const TParams& params) {
    for (const auto& entry : params) {
        // A plain reference, not a structured binding: older compilers cannot capture those.
        const std::string& name = entry.first;
        const std::vector<double>& values = entry.second;
        const auto p = std::find_if(proto.Params.begin(), proto.Params.end(),
                                    [&](const TParamSpec& s) { return s.Name == name; });
        if (p == proto.Params.end())
            return proto.Name + " has no parameter '" + name + "'";
        if (values.empty())
            return "'" + name + "' needs a value";
        if (!p->IsList && values.size() != 1)
            return "'" + name + "' takes one value";
        for (double v : values)
            if (!(v >= p->Min && v <= p->Max))
                return "'" + name + "' " + text::FormatSignificant(v, 6) + " " + p->Unit +
                       " is outside " + text::FormatSignificant(p->Min, 6) + " to " +
                       text::FormatSignificant(p->Max, 6) + " " + p->Unit;
    }
    return std::nullopt;
}

TResult RunProtocol(const std::string& name, const model::TPreparation& prep, const TParams& params,
                    int drugIndex, const TRun& run) {
    TResult result;
    const TProtocolEntry* entry = FindEntry(name);
    if (!entry) {
        result.Failure = "there is no protocol '" + name + "'";
        return result;
    }
    // A drug index is required only by protocols that take a drug.
    if (entry->Info.TakesDrug && (drugIndex < 0 || drugIndex >= prep.NumDrugs)) {
        result.Failure = "no such drug";
        return result;
    }
    if (auto fault = CheckParams(entry->Info, params)) {
        result.Failure = *fault;
        return result;
    }
    // The defaults are computed first and then overwritten by each given value, so the run
    // function always finds every parameter.
    TParams complete = DefaultParams(entry->Info, prep, drugIndex);
    for (const auto& [key, values] : params)
        complete[key] = values;
    TContext ctx(prep, complete, drugIndex, run);
    result = entry->Run(ctx);
    result.Trials = ctx.Trials();
    result.Steps = ctx.Steps();
    // A failure the protocol itself reported is kept; "cancelled" is used only when there is none.
    if (ctx.Cancelled()) {
        result.Cancelled = true;
        if (!result.Failure)
            result.Failure = QT_TRANSLATE_NOOP("tavrel::protocols", "cancelled");
    }
    return result;
}

// An empty value is written as "none", and others with 4 significant digits.
std::string SummaryLine(const std::string& name, const TResult& result) {
    std::string line = name + ":";
    for (const TSummaryItem& item : result.Summary)
        line +=
            " " + item.Key + "=" + (item.Value ? text::FormatSignificant(*item.Value, 4) : "none");
    line += " trials=" + std::to_string(result.Trials);
    return line;
}

// The CSV output always uses '.' as its decimal separator, with commas between cells and '\n' line
// ends.
std::string TableCsv(const TTable& table) {
    std::string text;
    for (size_t i = 0; i < table.Columns.size(); ++i)
        text += (i ? "," : "") + table.Columns[i];
    text += '\n';
    for (const auto& row : table.Rows) {
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? "," : "") + CellText(row[i], '.');
        text += '\n';
    }
    return text;
}

// The tab-separated form uses CRLF line ends and the caller's decimal separator.
std::string TableTabText(const TTable& table, char decimalSeparator) {
    std::string text;
    for (size_t i = 0; i < table.Columns.size(); ++i)
        text += (i ? "\t" : "") + table.Columns[i];
    text += "\r\n";
    for (const auto& row : table.Rows) {
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? "\t" : "") + CellText(row[i], decimalSeparator);
        text += "\r\n";
    }
    return text;
}

} // namespace tavrel::protocols
