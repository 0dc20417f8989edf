// The chart's set-up as copyable values: one channel's settings, the page and picture settings,
// and the whole chart's. A second chart showing the same thing is "take the settings, apply
// them"; a set-up shared by two charts is one function returning a value. Depends on Qt Core.
#pragma once

#include "ScopeGeometry.h"

#include <QString>

#include <vector>

namespace tavrel::scope {

// What a chart shows of one channel of its interleaved samples.
struct TChannelSettings {
    QString Name;
    QString Units;
    float Scale = 1.0f;  // units per sample step
    float CalBar = -1.0f; // printed calibration bar, units
    int Zero = 0;         // sample value of the zero level
    int Offset = 0;       // the channel's index within a frame
    bool Visible = true;
    TColor Color = clBlue;
    float YSize = 1.0f;
    float YMin = -32768.0f; // the value range shown, in sample units
    float YMax = 32767.0f;
    bool operator==(const TChannelSettings&) const = default;
};

// How the chart is drawn on paper and as a picture (the margins belong to a printer and are
// set with it).
struct TPageSettings {
    QString FontName;    // empty: the chart's own
    int FontSize = 0;    // points; 0: the chart's own
    int PenWidth = 0;    // printer pixels; 0: a width from the resolution
    bool DisableColor = false;
    bool ShowLabels = true;
    bool ShowZeroLevels = true;
    int PictureWidth = 0; // the picture Copy Image makes, pixels
    int PictureHeight = 0;
    bool operator==(const TPageSettings&) const = default;
};

// A chart's whole set-up apart from its data, window and markers.
struct TChartSettings {
    int MinADC = -32768;
    int MaxADC = 32768;
    int NumBytesPerSample = 2;
    float TScale = 1.0f; // time units per point
    QString TUnits = QStringLiteral("s");
    float TCalBar = -1.0f; // printed time bar, points
    char DecimalSeparator = '.';
    bool OverlaidChannels = false;
    std::vector<TChannelSettings> Channels; // 1 .. MaxChannels
    TPageSettings Page;
    bool operator==(const TChartSettings&) const = default;
};

} // namespace tavrel::scope
