// TScopeDisplay: its settings taken and applied as values, a zoom undone, a point kept in view.
#include "ScopeDisplay.h"
#include "ScopeZoomGeometry.h"

namespace scope = tavrel::scope;

// Settings copies each field straight across. The channel entries are built by brace order, so the
// list must follow TChannelSettings' member order (Name, Units, Scale, CalBar, Zero, Offset,
// Visible, Color, YSize, YMin, YMax), and only the first FNumChannels channels are taken.
scope::TChartSettings TScopeDisplay::Settings() const {
    scope::TChartSettings s;
    s.MinADC = FMinADCValue;
    s.MaxADC = FMaxADCValue;
    s.NumBytesPerSample = FNumBytesPerSample;
    s.TScale = FTScale;
    s.TUnits = FTUnits;
    s.TCalBar = FTCalBar;
    s.DecimalSeparator = FDecimalSeparator;
    s.OverlaidChannels = FOverlaidChannels;
    for (int ch = 0; ch < FNumChannels; ++ch) {
        const TScopeChannel& c = Channel[ch];
        s.Channels.push_back({c.ADCName, c.ADCUnits, c.ADCScale, c.CalBar, c.ADCZero, c.ADCOffset,
                              c.InUse, c.color, c.YSize, c.yMin, c.yMax});
    }
    // Positional as well: FontName, FontSize, PenWidth, DisableColor, ShowLabels, ShowZeroLevels,
    // PictureWidth, PictureHeight.
    s.Page = {FPrinterFontName, FPrinterFontSize,    FPrinterPenWidth, FPrinterDisableColor,
              FPrinterShowLabels, FPrinterShowZeroLevels, FMetafileWidth, FMetafileHeight};
    return s;
}

void TScopeDisplay::ApplySettings(const scope::TChartSettings& s) {
    FMinADCValue = s.MinADC;
    FMaxADCValue = s.MaxADC;
    FNumBytesPerSample = s.NumBytesPerSample;
    FTScale = s.TScale;
    FTUnits = s.TUnits;
    FTCalBar = s.TCalBar;
    FDecimalSeparator = s.DecimalSeparator;
    FOverlaidChannels = s.OverlaidChannels;
    // The count is set before the loop so FNumChannels is the new one. The loop also stops at the
    // vector's size, so it touches only as many channels as both counts allow.
    SetNumChannels(static_cast<int>(s.Channels.size()));
    for (int ch = 0; ch < FNumChannels && ch < static_cast<int>(s.Channels.size()); ++ch) {
        const scope::TChannelSettings& c = s.Channels[static_cast<size_t>(ch)];
        SetChanName(ch, c.Name);
        SetChanUnits(ch, c.Units);
        SetChanScale(ch, c.Scale);
        SetChanCalBar(ch, c.CalBar);
        SetChanZero(ch, c.Zero);
        // TChannelSettings carries no such position, so every apply sets it to -1.
        SetChanZeroAt(ch, -1);
        SetChanOffset(ch, c.Offset);
        SetChanVisible(ch, c.Visible);
        SetChanColor(ch, c.Color);
        SetYSize(ch, c.YSize);
        SetYMin(ch, c.YMin);
        SetYMax(ch, c.YMax);
    }
    FPrinterFontName = s.Page.FontName;
    FPrinterFontSize = s.Page.FontSize;
    FPrinterPenWidth = s.Page.PenWidth;
    FPrinterDisableColor = s.Page.DisableColor;
    FPrinterShowLabels = s.Page.ShowLabels;
    FPrinterShowZeroLevels = s.Page.ShowZeroLevels;
    FMetafileWidth = s.Page.PictureWidth;
    FMetafileHeight = s.Page.PictureHeight;
}

// Unlike ZoomOut, the y ranges come back from the settings rather than the ADC limits, and only
// for channels within both counts; the others keep their current range. The sample window is reset
// for all MaxChannels channels.
void TScopeDisplay::ResetZoom(const scope::TChartSettings& s) {
    FXMin = 0;
    FXMax = FMaxPoints - 1;
    for (int ch = 0; ch < scope::MaxChannels; ++ch) {
        Channel[ch].xMin = 0;
        Channel[ch].xMax = static_cast<float>(FXMax);
        if (ch < FNumChannels && ch < static_cast<int>(s.Channels.size())) {
            SetYMin(ch, s.Channels[static_cast<size_t>(ch)].YMin);
            SetYMax(ch, s.Channels[static_cast<size_t>(ch)].YMax);
        }
    }
    Invalidate();
}

// Returns whether the window moved. It does not repaint, so a caller that gets true must
// invalidate.
bool TScopeDisplay::KeepPointInView(int Point) {
    const scope::TSampleWindow w = scope::WindowShowing({FXMin, FXMax}, Point, FMaxPoints);
    if (w.XMin == FXMin && w.XMax == FXMax)
        return false;
    FXMin = w.XMin;
    FXMax = w.XMax;
    for (TScopeChannel& c : Channel) {
        c.xMin = static_cast<float>(FXMin);
        c.xMax = static_cast<float>(FXMax);
    }
    return true;
}
