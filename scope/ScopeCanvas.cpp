#include "ScopeCanvas.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace {

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

TScopeCanvas::TScopeCanvas(QPainter& painter)
    : p_(painter), font_(painter.font()), metrics_(painter.font(), painter.device()) {
    p_.setBackgroundMode(Qt::TransparentMode);
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void TScopeCanvas::SetPen(const TPenState& pen) {
    if (!(pen == pen_)) {
        pen_ = pen;
        penApplied_ = false;
    }
}

void TScopeCanvas::SetPenColor(TColor c) {
    if (pen_.Color != c) {
        pen_.Color = c;
        penApplied_ = false;
    }
}

void TScopeCanvas::SetPenStyle(Qt::PenStyle s) {
    if (pen_.Style != s) {
        pen_.Style = s;
        penApplied_ = false;
    }
}

void TScopeCanvas::SetPenWidth(int w) {
    if (pen_.Width != w) {
        pen_.Width = w;
        penApplied_ = false;
    }
}

void TScopeCanvas::SetPenMode(TPenMode m) {
    pen_.Mode = m;
}

void TScopeCanvas::ApplyPen() {
    if (penApplied_)
        return;
    // Width 0 and 1 both mean the thinnest line of the device; the flat cap leaves out the
    // end pixel of every line, as the chart's drawing has always done.
    QPen pen(ToQColor(pen_.Color), pen_.Width <= 1 ? 0 : pen_.Width, pen_.Style, Qt::FlatCap,
             Qt::MiterJoin);
    p_.setPen(pen);
    penApplied_ = true;
}

namespace {

// The pen mode applies to lines only, never to fills or text.
class PenModeScope {
public:
    PenModeScope(QPainter& p, TPenMode m) : p_(p), active_(m != TPenMode::Copy) {
        if (active_)
            p_.setCompositionMode(m == TPenMode::Mask ? QPainter::RasterOp_SourceAndDestination
                                                      : QPainter::RasterOp_NotDestination);
    }
    ~PenModeScope() {
        if (active_)
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

private:
    QPainter& p_;
    bool active_;
};

} // namespace

void TScopeCanvas::TouchLine(const QPoint& a, const QPoint& b) {
    const int w = pen_.Width > 1 ? pen_.Width : 1;
    Touch(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
              .adjusted(-w, -w, w, w));
}

void TScopeCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (pen_.Style != Qt::NoPen && to != pos_) {
        ApplyPen();
        PenModeScope mode(p_, pen_.Mode);
        p_.drawLine(pos_, to);
        TouchLine(pos_, to);
    }
    pos_ = to;
}

void TScopeCanvas::Polyline(const QPoint* points, int n) {
    if (n < 2 || pen_.Style == Qt::NoPen)
        return;
    ApplyPen();
    PenModeScope mode(p_, pen_.Mode);
    p_.drawPolyline(points, n);
    QPoint lo = points[0], hi = points[0];
    for (int i = 1; i < n; ++i) {
        lo = QPoint(std::min(lo.x(), points[i].x()), std::min(lo.y(), points[i].y()));
        hi = QPoint(std::max(hi.x(), points[i].x()), std::max(hi.y(), points[i].y()));
    }
    TouchLine(lo, hi);
}

void TScopeCanvas::Polygon(const QPoint* points, int n) {
    if (n < 2)
        return;
    ApplyPen();
    p_.setBrush(ToQColor(brush_));
    p_.drawPolygon(points, n);
    p_.setBrush(Qt::NoBrush);
    Touch(QPolygon(QList<QPoint>(points, points + n)).boundingRect().adjusted(-1, -1, 1, 1));
}

void TScopeCanvas::RoundRect(const TRect& r) {
    // A 2 x 2 corner ellipse leaves out just the corner pixels; drawn as a fill and four
    // edges, which is much cheaper than a rounded path.
    if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2)
        return;
    Touch(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    p_.fillRect(QRect(r.Left + 1, r.Top + 1, r.Right - r.Left - 1, r.Bottom - r.Top - 1),
                ToQColor(brush_));
    if (pen_.Style == Qt::NoPen)
        return;
    const QColor c = ToQColor(pen_.Color);
    p_.fillRect(QRect(r.Left + 1, r.Top, r.Right - r.Left - 1, 1), c);
    p_.fillRect(QRect(r.Left + 1, r.Bottom, r.Right - r.Left - 1, 1), c);
    p_.fillRect(QRect(r.Left, r.Top + 1, 1, r.Bottom - r.Top - 1), c);
    p_.fillRect(QRect(r.Right, r.Top + 1, 1, r.Bottom - r.Top - 1), c);
}

void TScopeCanvas::FillRect(const TRect& r) {
    Touch(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    p_.fillRect(QRect(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1), ToQColor(brush_));
}

void TScopeCanvas::FrameRect(const TRect& r) {
    Touch(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    const QColor c = ToQColor(brush_);
    const int w = r.Right - r.Left + 1;
    const int h = r.Bottom - r.Top + 1;
    p_.fillRect(QRect(r.Left, r.Top, w, 1), c);
    p_.fillRect(QRect(r.Left, r.Bottom, w, 1), c);
    p_.fillRect(QRect(r.Left, r.Top, 1, h), c);
    p_.fillRect(QRect(r.Right, r.Top, 1, h), c);
}

void TScopeCanvas::InvertRect(const TRect& r) {
    const int l = std::min(r.Left, r.Right);
    const int t = std::min(r.Top, r.Bottom);
    const QRect q(l, t, std::abs(r.Right - r.Left) + 1, std::abs(r.Bottom - r.Top) + 1);
    Touch(q);
    p_.setCompositionMode(QPainter::RasterOp_NotDestination);
    p_.fillRect(q, Qt::black);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TScopeCanvas::SetFont(const QFont& f) {
    font_ = f;
    p_.setFont(font_);
    metrics_ = QFontMetrics(font_, p_.device());
}

void TScopeCanvas::SetFontSize(int points) {
    // Zero or less keeps the current size: the platform's default, as for printers.
    if (points <= 0 || font_.pointSize() == points)
        return;
    font_.setPointSize(points);
    SetFont(font_);
}

void TScopeCanvas::TextOut(int x, int y, const QString& s) {
    if (s.isEmpty())
        return;
    const int w = metrics_.horizontalAdvance(s);
    const QRect cell(x, y, w, metrics_.height());
    p_.fillRect(cell, ToQColor(brush_));
    Touch(cell.adjusted(-1, -1, 1, 1));
    p_.setPen(ToQColor(fontColor_));
    p_.drawText(QPoint(x, y + metrics_.ascent()), s);
    penApplied_ = false;
    pos_ = QPoint(x + w, y);
}

int TScopeCanvas::TextWidth(const QString& s) const {
    return metrics_.horizontalAdvance(s);
}

int TScopeCanvas::TextHeight(const QString&) const {
    return metrics_.height();
}
