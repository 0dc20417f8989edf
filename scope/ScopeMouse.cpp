// Mouse handling of TScopeDisplay: cursor picking and dragging, channel boundary dragging, and
// the order in which the handlers see a press, a release and a double click.
#include "ScopeDisplay.h"
#include "ScopeMouseStrips.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <array>

namespace scope = tavrel::scope;
using namespace tavrel::scope;

namespace {

void SetPointerShape(QWidget& w, Qt::CursorShape shape) {
    // Most moves keep the shape; setting it again would cost a call to the window system.
    if (w.cursor().shape() != shape)
        w.setCursor(shape);
}

} // namespace

// --- Qt's events, turned into the handlers' order ------------------------------------------
//
// Qt delivers a double click as press, release, double-click (in place of the second press),
// release. The handlers expect Click before the MouseUp of a left release that ended a press on
// the control, and DblClick before the MouseDown of the second press, whose release then gives
// no Click. Any button presses and drags; only the left button clicks.

void TScopeDisplay::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        FClickPending = true;
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void TScopeDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        FClickPending = false;
        DblClick();
    }
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void TScopeDisplay::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const bool click = FClickPending && rect().contains(p);
        FClickPending = false;
        if (click)
            Click();
    }
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void TScopeDisplay::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
    event->accept();
}

void TScopeDisplay::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
}

// --- the handlers ----------------------------------------------------------------------------

void TScopeDisplay::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (FOnMouseDown)
        FOnMouseDown(this, Button, Shift, X, Y);
    FMouseDown = true;
    if (FHorCursorSelected >= 0)
        FHorCursorActive = true;
    // Over a horizontal and a vertical cursor at once, the horizontal one is dragged.
    if (!FHorCursorActive && FVertCursorSelected >= 0)
        FVertCursorActive = true;
    StartZoomRect(X, Y);
    FBetweenChannel = scope::ChannelGapAt(scope::ChannelStrips(*this).View(), X, Y);
    MouseX = X;
    MouseY = Y;
    HighlightZoomButton();
}

void TScopeDisplay::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
    if (FOnMouseMove)
        FOnMouseMove(this, Shift, X, Y);
    const bool split = scope::ChannelGapAt(scope::ChannelStrips(*this).View(), X, Y) >= 0;
    if (!FMouseDown)
        ZoomRectCount = 0;
    DrawZoomRect(X, Y);
    if (!FCursorsEnabled)
        return;

    const bool h = TrackHorizontalCursor(X, Y);
    // During a horizontal drag the vertical cursors are neither hit-tested nor dragged.
    const bool v = FHorCursorActive ? false : TrackVerticalCursor(X, Y);
    if (h || v) {
        ComposeCursorLayer();
        // The cursor layer replaced the picture, band included.
        FZoomBandOnScreen = false;
    }

    if (FHorCursorSelected >= 0)
        SetPointerShape(*this, Qt::SizeVerCursor);
    else if (FVertCursorSelected >= 0)
        SetPointerShape(*this, Qt::SizeHorCursor);
    else if (split)
        SetPointerShape(*this, Qt::SplitVCursor);
    else
        SetPointerShape(*this, Qt::ArrowCursor);
}

void TScopeDisplay::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (FOnMouseUp)
        FOnMouseUp(this, Button, Shift, X, Y);
    FHorCursorActive = false;
    FVertCursorActive = false;
    MouseX = X;
    MouseY = Y;
    ApplyZoomRect();
    MoveChannelBoundary(X, Y);
    Invalidate();
    FMouseDown = false;
}

void TScopeDisplay::Click() {
    ZoomButtonAction();
}

void TScopeDisplay::DblClick() {
    ZoomButtonAction();
}

// --- cursors -------------------------------------------------------------------------------

bool TScopeDisplay::TrackHorizontalCursor(int X, int Y) {
    if (FHorCursorActive && FHorCursorSelected >= 0) {
        TScopeChannel& c = HorCursors[IntLimitTo(FHorCursorSelected, 0, scope::MaxHorCursors - 1)];
        // The pixel is clamped to the strip before it becomes a level.
        c.Position = CanvasToYCoord(c, IntLimitTo(Y, c.Top, c.Bottom));
        NotifyCursorChange();
        return true;
    }
    std::array<scope::TCursorMark, scope::MaxHorCursors> marks;
    for (int i = 0; i < scope::MaxHorCursors; ++i) {
        TScopeChannel& c = HorCursors[i];
        if (c.InUse)
            marks[i] = {true, YToCanvasCoord(c, static_cast<float>(c.Position)), 0, 0};
    }
    // All strips share the left and right edges of channel 0.
    FHorCursorSelected = scope::HorizontalCursorAt(marks, X, Y, Channel[0].Left, Channel[0].Right);
    return false;
}

bool TScopeDisplay::TrackVerticalCursor(int X, int Y) {
    if (FVertCursorActive && FVertCursorSelected >= 0) {
        TScopeChannel& c =
            VertCursors[IntLimitTo(FVertCursorSelected, 0, scope::MaxVertCursors - 1)];
        c.Position = CanvasToXCoord(c, IntLimitTo(X, c.Left, c.Right));
        NotifyCursorChange();
        return true;
    }
    std::array<scope::TCursorMark, scope::MaxVertCursors> marks;
    for (int i = 0; i < scope::MaxVertCursors; ++i) {
        const TScopeChannel& c = VertCursors[i];
        if (c.InUse)
            marks[i] = {true, XToCanvasCoord(c, static_cast<float>(c.Position)), c.Top, c.Bottom};
    }
    FVertCursorSelected = scope::VerticalCursorAt(marks, X, Y);
    if (FVertCursorSelected >= 0)
        FLastVertCursorSelected = FVertCursorSelected;
    return false;
}

// --- channel boundary ------------------------------------------------------------------------

void TScopeDisplay::MoveChannelBoundary(int, int Y) {
    if (FBetweenChannel < 0 || FBetweenChannel >= FNumChannels)
        return;
    const int ch = FBetweenChannel;
    // The gap the layout leaves between strips: a line of the display font, plus one.
    QFont f = font();
    if (FFontSize > 0)
        f.setPointSize(FFontSize);
    const int g = QFontMetrics(f, &BackBitmap).height() + 1;

    const scope::TChannelStrips strips = scope::ChannelStrips(*this);
    const scope::TBoundaryMove move = scope::ChannelBoundaryAfterDrag(strips.View(), ch, Y, g);
    Channel[ch].Bottom = move.Bottom;
    if (move.Next >= 0)
        Channel[move.Next].Top = move.NextTop;
    // The weights become pixel heights, so the next layout keeps the dragged proportions;
    // none drops below one pixel.
    for (int i = 0; i < FNumChannels; ++i) {
        if (Channel[i].InUse)
            Channel[i].YSize = scope::StripWeight(Channel[i].Top, Channel[i].Bottom);
    }
    NotifyCursorChange();
}
