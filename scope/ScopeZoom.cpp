// Zooming of TScopeDisplay: XZoom/YZoom/ZoomOut, the buttons' actions and the zoom band.
#include "ScopeDisplay.h"
#include "ScopeMouseStrips.h"
#include "ScopeZoomGeometry.h"

#include <QPainter>

namespace scope = tavrel::scope;
using namespace tavrel::scope;

namespace {

// Zoom-in and zoom-out buttons, in percent.
constexpr float ZoomInPercent = -50.0f;
constexpr float ZoomOutPercent = 100.0f;

} // namespace

// Kept for callers of the interface; it changes nothing and does not repaint.
void TScopeDisplay::ZoomIn(int) {}

void TScopeDisplay::ZoomOut() {
    for (int i = 0; i < FNumChannels; ++i) {
        Channel[i].yMin = static_cast<float>(FMinADCValue);
        Channel[i].yMax = static_cast<float>(FMaxADCValue);
        FXMin = 0;
        FXMax = FMaxPoints - 1;
        Channel[i].xMin = 0;
        Channel[i].xMax = static_cast<float>(FXMax);
    }
    Invalidate();
}

// Leaves the channels' own copies of the window to the next layout; the caller repaints.
void TScopeDisplay::XZoom(float PercentChange) {
    const scope::TSampleWindow w = scope::XZoomWindow({FXMin, FXMax}, FMaxPoints, PercentChange);
    FXMin = w.XMin;
    FXMax = w.XMax;
}

void TScopeDisplay::YZoom(int Chan, float PercentChange) {
    if (Chan >= FNumChannels)
        return;
    const int first = Chan < 0 ? 0 : Chan;
    const int last = Chan < 0 ? FNumChannels - 1 : Chan;
    for (int ch = first; ch <= last; ++ch) {
        TScopeChannel& c = Channel[ch];
        // For all channels at once, each changes by its own range.
        const int step = scope::ZoomHalfStep(PercentChange, static_cast<double>(c.yMax) -
                                                                static_cast<double>(c.yMin));
        const scope::TValueRange r =
            scope::YZoomRange({c.yMin, c.yMax}, step, FMinADCValue, FMaxADCValue);
        c.yMin = r.yMin;
        c.yMax = r.yMax;
    }
    Invalidate();
}

// --- the zoom band ---------------------------------------------------------------------------
//
// The band is drawn by inverting its rectangle on the screen picture, so a second inversion
// erases it. Full paints and cursor-layer copies replace the picture without the band; the flag
// FZoomBandOnScreen says whether an inversion is there to undo, and the end of every paint puts a
// band that is being dragged back once.

void TScopeDisplay::InvertZoomBand() {
    if (ScreenImage.isNull())
        return;
    QRect drawn;
    {
        QPainter p(&ScreenImage);
        TScopeCanvas canvas(p);
        canvas.InvertRect(ZoomRect);
        drawn = canvas.Drawn();
    }
    FZoomBandOnScreen = !FZoomBandOnScreen;
    ScreenChanged(drawn);
}

void TScopeDisplay::StartZoomRect(int X, int Y) {
    if (FZoomBandOnScreen)
        InvertZoomBand();
    const scope::TChannelStrips strips = scope::ChannelStrips(*this);
    ZoomChannel = scope::ZoomChannelAt(strips.View(), Y, ZoomChannel);
    const scope::TPixelRect a = scope::ZoomBandAnchor(strips.Strips[ZoomChannel], X, Y);
    ZoomRect = {a.Left, a.Top, a.Right, a.Bottom};
    ZoomRectCount = 1;
}

void TScopeDisplay::DrawZoomRect(int X, int Y) {
    // Once the button is up the band is finished: new points drawn before the next mouse move
    // must not bring back a band that the release's repaint cleared.
    if (ZoomRectCount <= 0 || !FMouseDown || FHorCursorActive || FVertCursorActive)
        return;
    const TScopeChannel& zc = Channel[IntLimitTo(ZoomChannel, 0, scope::MaxChannels - 1)];
    const scope::TZoomBandStep step = scope::ZoomBandFollow(
        {ZoomRect.Left, ZoomRect.Top, ZoomRect.Right, ZoomRect.Bottom}, scope::StripOf(zc),
        Channel[0].Left, Channel[0].Right, X, Y, FZoomDisableHorizontal, FZoomDisableVertical);
    if (!step.Follows)
        return;
    if (FZoomBandOnScreen)
        InvertZoomBand();
    ZoomRect = {step.Band.Left, step.Band.Top, step.Band.Right, step.Band.Bottom};
    InvertZoomBand();
    ++ZoomRectCount;
}

void TScopeDisplay::DrawZoomBandAfterPaint() {
    // The paint drew everything afresh: no band is on screen now.
    FZoomBandOnScreen = false;
    // Only a band still being dragged comes back; the paint after a release clears it.
    if (FMouseDown && ZoomRectCount > 1 && !FHorCursorActive && !FVertCursorActive)
        InvertZoomBand();
}

void TScopeDisplay::ApplyZoomRect() {
    if (ZoomRectCount <= 1) {
        ZoomRectCount = 0;
        return;
    }
    const int zc = IntLimitTo(ZoomChannel, 0, scope::MaxChannels - 1);
    TScopeChannel& c = Channel[zc];
    const scope::TZoomBandResult r = scope::ZoomBandResult(
        {ZoomRect.Left, ZoomRect.Top, ZoomRect.Right, ZoomRect.Bottom}, scope::StripOf(c),
        {c.yMin, c.yMax}, {FXMin, FXMax}, FZoomDisableHorizontal, FZoomDisableVertical);
    if (!r.Zooms)
        return;
    if (r.SetsRange) {
        c.yMin = r.Range.yMin;
        c.yMax = r.Range.yMax;
    }
    if (r.SetsWindow) {
        FXMin = r.Window.XMin;
        FXMax = r.Window.XMax;
        for (TScopeChannel& ch : Channel) {
            ch.xMin = static_cast<float>(FXMin);
            ch.xMax = static_cast<float>(FXMax);
        }
    }
    ZoomRectCount = 0;
    Invalidate();
}

// --- the buttons -----------------------------------------------------------------------------

void TScopeDisplay::HighlightZoomButton() {
    if (ScreenImage.isNull())
        return;
    QRect drawn;
    {
        QPainter p(&ScreenImage);
        TScopeCanvas canvas(p);
        canvas.SetBrushColor(clBlack);
        for (int i = 0; i < NumZoomButtons; ++i) {
            if (ZoomButtonList[i].Rect.Contains(MouseX, MouseY))
                canvas.RoundRect(ZoomButtonList[i].Rect);
        }
        drawn = canvas.Drawn();
    }
    ScreenChanged(drawn);
}

void TScopeDisplay::ZoomButtonAction() {
    // Every button under the point acts, in list order.
    for (int i = 0; i < NumZoomButtons; ++i) {
        const TZoomButton& b = ZoomButtonList[i];
        if (!b.Rect.Contains(MouseX, MouseY))
            continue;
        const int ch = b.Chan;
        TScopeChannel& c = Channel[IntLimitTo(ch, 0, scope::MaxChannels - 1)];
        switch (b.ButtonType) {
        case TButtonType::Plus:
        case TButtonType::Minus: {
            const float percent =
                b.ButtonType == TButtonType::Plus ? ZoomInPercent : ZoomOutPercent;
            if (ch < 0)
                XZoom(percent);
            else
                YZoom(ch, percent);
            break;
        }
        case TButtonType::Up:
        case TButtonType::Down: {
            const scope::TValueRange r =
                b.ButtonType == TButtonType::Up
                    ? scope::ShiftRangeUp({c.yMin, c.yMax}, FMinADCValue, FMaxADCValue)
                    : scope::ShiftRangeDown({c.yMin, c.yMax}, FMinADCValue, FMaxADCValue);
            c.yMin = r.yMin;
            c.yMax = r.yMax;
            break;
        }
        case TButtonType::Left:
        case TButtonType::Right: {
            // Scrolling stops at NumPoints: the window may end one past the last point.
            const scope::TSampleWindow w =
                b.ButtonType == TButtonType::Left
                    ? scope::ShiftWindowLeft({FXMin, FXMax}, FNumPoints)
                    : scope::ShiftWindowRight({FXMin, FXMax}, FNumPoints);
            FXMin = w.XMin;
            FXMax = w.XMax;
            for (TScopeChannel& each : Channel) {
                each.xMin = static_cast<float>(FXMin);
                each.xMax = static_cast<float>(FXMax);
            }
            break;
        }
        case TButtonType::ShowHide:
            c.InUse = !c.InUse;
            break;
        }
        Invalidate();
    }
}
