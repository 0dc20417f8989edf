/*
 * Builds the tab-delimited, CR LF separated text of the samples: a time column, one scaled column
 * per selected channel and, when a line is given, its scaled x and y pairs. Sample rows run from
 * xMin to xMax clipped to the stored points; the table is as long as the longer of the samples and
 * the line, with empty cells padding the shorter side.
 */
#include "ScopeExportText.h"

#include "Format.h"

#include <algorithm>
#include <cstdint>

namespace tavrel::scope {

namespace {

// "%.4g" appended straight to the text.
void AppendG4(std::string& out, double v, char sep) {
    out += tavrel::text::FormatGeneral(v, 4, sep);
}

} // namespace

std::string CopyDataText(const CopyDataInput& in) {
    const bool hasLine = in.line != nullptr && in.lineCount > 0;
    const int first = std::max(in.xMin, 0);
    // Without a buffer last falls below first, so no sample rows are written.
    const int last = in.buf ? std::min(in.xMax, in.numPoints - 1) : first - 1;
    const int dataRows = std::max(last - first + 1, 0);
    // xMin 2, xMax 5 and numPoints 4 give rows 2 and 3, so dataRows is 2; a 5-point line then
    // makes 5 rows.
    const int rows = std::max(dataRows, hasLine ? in.lineCount : 0);

    const int cols = 1 + static_cast<int>(in.columns.size()) + (hasLine ? 2 : 0);
    std::string out;
    // A cell is at most a TAB and 11 characters of "%.4g"; 20 per cell leaves room for CR LF.
    out.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols) * 20 + 1);

    const auto* s16 = static_cast<const std::int16_t*>(in.buf);
    const auto* s32 = static_cast<const std::int32_t*>(in.buf);
    const bool wide = in.bytesPerSample > 2;
    const char sep = in.decimalSeparator;

    // Time starts at zero on the first exported row whatever xMin is, and grows by tScale per row.
    float t = 0.0f;
    for (int j = 0; j < rows; ++j) {
        if (j < dataRows) {
            const std::int64_t frame = static_cast<std::int64_t>(first + j) * in.numChannels;
            AppendG4(out, t, sep);
            for (const CopyDataColumn& c : in.columns) {
                const std::int64_t k = frame + c.offset;
                const int v = !c.inFrame ? 0 : wide ? s32[k] : s16[k];
                out += '\t';
                AppendG4(out, static_cast<double>(std::int64_t{v} - c.zero) * c.scale, sep);
            }
        } else {
            out.append(1 + in.columns.size(), '\t');
        }
        if (hasLine) {
            if (j < in.lineCount) {
                const TLinePoint& p = in.line[j];
                out += '\t';
                AppendG4(out, static_cast<double>(p.x) * in.tScale, sep);
                out += '\t';
                AppendG4(out, (static_cast<double>(p.y) - in.lineZero) * in.lineScale, sep);
            } else {
                out += "\t\t";
            }
        }
        out += "\r\n";
        t += in.tScale; // single precision, as the recorder's time runs
    }
    return out;
}

} // namespace tavrel::scope
