// The Copy Data text as a pure function of the samples: tab-separated rows of time and
// calibrated values with CR LF ends, numbers in "%.4g". Depends on ScopeGeometry.h and text/.
#pragma once

#include "ScopeGeometry.h"

#include <string>
#include <vector>

namespace tavrel::scope {

// A visible channel's column: where its sample sits in a frame and its calibration.
struct CopyDataColumn {
    int offset = 0;  // ADCOffset
    int zero = 0;    // ADCZero
    float scale = 1; // ADCScale
    // False when the offset lies outside the frame: the column stays and reads raw 0, as the
    // cursor readouts do, rather than reading a neighbour's sample.
    bool inFrame = true;
};

struct CopyDataInput {
    const void* buf = nullptr; // interleaved samples; nullptr: no data rows
    int bytesPerSample = 2;    // 2 or less: signed 16 bit, more: signed 32 bit
    int numChannels = 1;
    int numPoints = 0; // frames that hold data
    int xMin = 0;      // the displayed window
    int xMax = 0;
    float tScale = 1;
    std::vector<CopyDataColumn> columns; // visible channels in channel order
    // The overlay line, if one has points: lineCount points, calibrated with the line's channel.
    const TLinePoint* line = nullptr;
    int lineCount = 0;
    int lineZero = 0;
    float lineScale = 1;
    char decimalSeparator = '.';
};

// Rows for samples xMin .. min(xMax, numPoints - 1), time from 0 at xMin accumulated in single
// precision; the line's two columns beside them, and blank rows while the line has more points
// than the window has data. Samples before the buffer's start (a negative xMin) are not read:
// the data rows start at sample 0. The text is ASCII.
std::string CopyDataText(const CopyDataInput& in);

} // namespace tavrel::scope
