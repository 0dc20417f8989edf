// The table as text, and stimulus-locked sweeps.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "Analysis.h"
#include "CharConv.h"
#include "Format.h"

namespace tavrel::analysis {

namespace {

// FloatToChars does not look at the C locale, so a point is what it writes.
std::string WithSeparator(std::string s, char decimalSeparator) {
    // Every point is replaced. This is only called on the output of FloatToChars, whose only point
    // is the decimal one.
    std::replace(s.begin(), s.end(), '.', decimalSeparator);
    return s;
}

// Longest number a cell takes.
constexpr std::size_t kMaxCellChars = 64;

// An unformattable value ("?") or an overlong one gives an empty cell, which reads as missing.
std::string Fixed(double value, int decimals, char decimalSeparator) {
    std::string s = text::FloatToChars(value, std::chars_format::fixed, decimals);
    if (s == "?" || s.size() > kMaxCellChars)
        return {};
    // "-0.00" reads as a sign that is not there.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return WithSeparator(std::move(s), decimalSeparator);
}

std::string Cell(const std::optional<double>& value, int decimals, char decimalSeparator) {
    return value ? Fixed(*value, decimals, decimalSeparator) : std::string();
}

std::string GeneralCell(const std::optional<double>& value, char decimalSeparator) {
    // Stimulus and duration keep six significant digits rather than fixed decimals, so both small
    // and large values keep their precision.
    return value ? text::FormatSignificant(*value, 6, decimalSeparator) : std::string();
}

std::string CsvQuoted(const std::string& cell) {
    // A cell without a comma, quote or line break is written bare. For example, a"b becomes
    // "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string TabSafe(std::string cell) {
    std::replace_if(
        cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return cell;
}

// The header names go out as they are; only data cells pass through cellText.
template <typename CellText>
std::string Table(std::span<const TResponse> rows, char separator, char decimalSeparator,
                  std::string_view lineEnd, CellText cellText) {
    std::string out;
    out.reserve((rows.size() + 1) * 128);
    for (size_t c = 0; c < ResponseColumns.size(); ++c) {
        if (c)
            out += separator;
        out += ResponseColumns[c];
    }
    out += lineEnd;
    for (const TResponse& row : rows) {
        const auto cells = ResponseCells(row, decimalSeparator);
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c)
                out += separator;
            out += cellText(cells[c]);
        }
        out += lineEnd;
    }
    return out;
}

} // namespace

std::array<std::string, ResponseColumns.size()> ResponseCells(const TResponse& row,
                                                              char decimalSeparator) {
    const char d = decimalSeparator;
    // Drugs keep the order of the bath's list, joined by "; ". An empty list gives an empty cell.
    const auto drugText = [d](const TBath& bath) {
        std::string drugs;
        for (const TDrugConcentration& drug : bath.Drugs) {
            if (!drugs.empty())
                drugs += "; ";
            drugs += drug.Name + "=" + text::FormatSignificant(drug.Molar, 3, d) + " M";
        }
        return drugs;
    };
    // The cells must follow ResponseColumns. The fixed decimals differ by column: 3 for times, 2
    // for potentials, 1 for the rise rate.
    return {Fixed(row.OnsetMs, 3, d),
            GeneralCell(row.StimulusNA, d),
            GeneralCell(row.DurationMs, d),
            Cell(row.BaselineMV, 2, d),
            Cell(row.PeakMV, 2, d),
            Cell(row.AmplitudeMV, 2, d),
            Cell(row.TimeToPeakMs, 3, d),
            Cell(row.HalfWidthMs, 3, d),
            Cell(row.MaxRiseVPerS, 1, d),
            Cell(row.AhpMV, 2, d),
            row.Fired ? std::string(*row.Fired ? "1" : "0") : std::string(),
            text::FormatSignificant(row.Bath.NaMM, 6, d),
            text::FormatSignificant(row.Bath.KMM, 6, d),
            drugText(row.Bath),
            text::FormatSignificant(row.Acting.NaMM, 4, d),
            text::FormatSignificant(row.Acting.KMM, 4, d),
            drugText(row.Acting)};
}

std::string ResponsesCsv(std::span<const TResponse> rows) {
    // CSV always uses point decimals, so the comma separator never falls inside a number.
    return Table(rows, ',', '.', "\n", CsvQuoted);
}

std::string ResponsesTabText(std::span<const TResponse> rows, char decimalSeparator) {
    return Table(rows, '\t', decimalSeparator, "\r\n", TabSafe);
}

TSweep SweepAt(const TTrace& trace, int32_t onsetSample) {
    TSweep sweep;
    const int64_t n = static_cast<int64_t>(trace.Samples.size());
    // A non-positive or NaN interval gives an empty sweep, avoiding a division by zero below.
    if (!(trace.IntervalMs > 0))
        return sweep;
    // The 1E-9 lifts a quotient that should be whole but lands just below it, so floor does not
    // lose a sample.
    const int64_t before =
        static_cast<int64_t>(std::floor(SweepBeforeMs / trace.IntervalMs + 1e-9));
    const int64_t after = static_cast<int64_t>(std::floor(SweepAfterMs / trace.IntervalMs + 1e-9));
    // Clamping cuts the sweep to the recording. With IntervalMs 0.1 (before 20, after 150) and
    // onset 5: first = 0, OnsetIndex = 5, StartMs = -0.5.
    const int64_t first = std::clamp<int64_t>(int64_t{onsetSample} - before, 0, n);
    // last is exclusive and at least first, so the subspan length is never negative.
    const int64_t last = std::clamp<int64_t>(int64_t{onsetSample} + after + 1, first, n);
    sweep.Samples =
        trace.Samples.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first));
    sweep.FirstSample = static_cast<int32_t>(first);
    sweep.OnsetIndex = static_cast<int32_t>(onsetSample - first);
    sweep.StartMs = (first - onsetSample) * trace.IntervalMs;
    return sweep;
}

TOverlay OverlaySweeps(const TTrace& trace, std::span<const int32_t> onsetSamples) {
    TOverlay overlay;
    if (!(trace.IntervalMs > 0) || onsetSamples.empty())
        return overlay;
    const int before = static_cast<int>(std::floor(SweepBeforeMs / trace.IntervalMs + 1e-9));
    const int after = static_cast<int>(std::floor(SweepAfterMs / trace.IntervalMs + 1e-9));
    overlay.NumChannels = static_cast<int>(onsetSamples.size());
    overlay.NumPoints = before + after + 1;
    overlay.OnsetPoint = before;
    // The buffer starts zeroed, so a sweep skipped below stays flat at 0.
    overlay.Interleaved.assign(static_cast<size_t>(overlay.NumChannels) * overlay.NumPoints, 0);
    const int64_t n = static_cast<int64_t>(trace.Samples.size());
    if (n == 0)
        return overlay;
    for (int ch = 0; ch < overlay.NumChannels; ++ch) {
        const int64_t first = int64_t{onsetSamples[static_cast<size_t>(ch)]} - before;
        // This sweep has no sample inside the recording.
        if (first >= n || first + overlay.NumPoints <= 0)
            continue;
        for (int p = 0; p < overlay.NumPoints; ++p) {
            // Clamping repeats the first or last recorded sample where the sweep runs past an end.
            const int64_t i = std::clamp<int64_t>(first + p, 0, n - 1);
            // Point p of channel ch lies at p x NumChannels + ch.
            overlay.Interleaved[static_cast<size_t>(p) * overlay.NumChannels + ch] =
                trace.Samples[static_cast<size_t>(i)];
        }
    }
    return overlay;
}

TOverlay EmptyOverlay(double intervalMs) {
    TOverlay overlay;
    if (!(intervalMs > 0))
        return overlay;
    // The same floor and 1E-9 as OverlaySweeps, so an empty chart has the same length and onset
    // point as a full one.
    overlay.OnsetPoint = static_cast<int>(std::floor(SweepBeforeMs / intervalMs + 1e-9));
    overlay.NumPoints =
        overlay.OnsetPoint + static_cast<int>(std::floor(SweepAfterMs / intervalMs + 1e-9)) + 1;
    return overlay;
}

} // namespace tavrel::analysis
