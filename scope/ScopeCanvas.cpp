#include "ScopeCanvas.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace tavrel::scope {

namespace {

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

// --- text cache ---------------------------------------------------------------------------------

const TTextCache::Cell& TTextCache::Get(const QString& text, const QFont& font,
                                        const QString& fontKey, const QFontMetrics& metrics,
                                        TColor fg, TColor bg, qreal dpr) {
    QString key;
    key.reserve(fontKey.size() + text.size() + 6);
    key += fontKey;
    key += QChar(0x1F);
    key += QChar(static_cast<char16_t>(qRound(dpr * 64)));
    for (TColor c : {fg, bg}) {
        key += QChar(static_cast<char16_t>(c & 0xFFFF));
        key += QChar(static_cast<char16_t>(c >> 16));
    }
    key += text;
    auto it = cells_.constFind(key);
    if (it != cells_.constEnd())
        return *it;
    if (cells_.size() >= MaxEntries)
        cells_.clear();

    Cell c;
    c.width = metrics.horizontalAdvance(text);
    c.margin = std::max(2, metrics.height() / 2);
    const int h = metrics.height();
    c.image = QImage(qRound((c.width + 2 * c.margin) * dpr), qRound((h + 2 * c.margin) * dpr),
                     QImage::Format_ARGB32_Premultiplied);
    c.image.setDevicePixelRatio(dpr);
    c.image.fill(Qt::transparent);
    {
        QPainter p(&c.image);
        p.fillRect(QRect(c.margin, c.margin, c.width, h), ToQColor(bg));
        p.setFont(font);
        p.setPen(ToQColor(fg));
        p.drawText(QPoint(c.margin, c.margin + metrics.ascent()), text);
    }
    return *cells_.insert(key, std::move(c));
}

int TTextCache::Width(const QString& text, const QString& fontKey, const QFontMetrics& metrics) {
    QString key = fontKey;
    key += QChar(0x1F);
    key += text;
    auto it = widths_.constFind(key);
    if (it != widths_.constEnd())
        return *it;
    if (widths_.size() >= MaxEntries)
        widths_.clear();
    const int w = metrics.horizontalAdvance(text);
    widths_.insert(key, w);
    return w;
}

const QString& TTextCache::KeyFor(const QFont& font) {
    if (lastKey_.isEmpty() || !(font == lastFont_)) {
        lastFont_ = font;
        lastKey_ = font.key();
    }
    return lastKey_;
}

void TTextCache::Clear() {
    cells_.clear();
    widths_.clear();
}

// --- canvas -------------------------------------------------------------------------------------

TScopeCanvas::TScopeCanvas(QPainter& painter)
    : p_(painter), font_(painter.font()), metrics_(painter.font(), painter.device()) {
    QPaintDevice* device = painter.device();
    if (device)
        dpr_ = device->devicePixelRatioF();
    if (device && device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        image_ = image;
        const QImage::Format f = image->format();
        // Pixels are written directly, logical pixel x covering device pixels
        // floor(x * ratio) .. floor((x + 1) * ratio) - 1: whole ratios (1, 2) and the quarter
        // steps of fractional screens (1.25, 1.5, 1.75) alike, so a 150 % screen draws as
        // quickly and as faithfully as a 200 % one.
        const qreal ratio = image->devicePixelRatio();
        const int quarters = static_cast<int>(std::lround(ratio * 4));
        if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
             f == QImage::Format_ARGB32_Premultiplied) &&
            quarters >= 4 && quarters <= 16 && ratio * 4 == quarters) {
            raster_ = image;
            scale_ = quarters % 4 == 0 ? RasterScale{quarters / 4, 1}
                     : quarters % 2 == 0 ? RasterScale{quarters / 2, 2}
                                         : RasterScale{quarters, 4};
        }
    }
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
    // On a high-density image the thinnest line is one logical pixel, as wide as on a plain
    // screen, not one device pixel.
    const int thinnest = dpr_ > 1.0 && raster_ == nullptr && p_.device() &&
                                 p_.device()->devType() == QInternal::Image
                             ? 1
                             : 0;
    QPen pen(ToQColor(pen_.Color), pen_.Width <= 1 ? thinnest : pen_.Width, pen_.Style, Qt::FlatCap,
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

bool TScopeCanvas::RasterReady() const {
    return raster_ && pen_.Width <= 1 && pen_.Style != Qt::NoPen && RasterReadyForImages();
}

bool TScopeCanvas::RasterReadyForImages() const {
    return !p_.hasClipping() && p_.transform().type() == QTransform::TxNone && p_.opacity() == 1.0;
}

namespace {

// Dash patterns as bit masks over their period, like the painter's cosmetic patterns.
struct DashPattern {
    std::uint32_t bits;
    int period;
};

DashPattern PatternOf(Qt::PenStyle s) {
    switch (s) {
    case Qt::DashLine:
        return {0b001111, 6};
    case Qt::DotLine:
        return {0b001, 3};
    case Qt::DashDotLine:
        return {0b001001111, 9};
    case Qt::DashDotDotLine:
        return {0b001001001111, 12};
    default:
        return {1, 1};
    }
}

// Walks the pixels from a towards b, leaving out b, applying op where the dash pattern is on.
// a and b are logical pixels inside the image; the image has k device pixels per logical one.
// Straight lines cover whole k x k squares, so grid, ticks, axes and cursors look exactly as on
// a plain screen, only larger. Slanted lines are walked at device resolution, k device pixels
// thick across their main direction, so traces stay one logical pixel wide but smooth.
template <class Op>
void RasterWalk(QImage& image, RasterScale k, QPoint a, QPoint b, DashPattern pattern, int& phase,
                Op op) {
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const qsizetype row = bpl / 4;
    const int width = image.width();
    const int height = image.height();
    int dash = phase % pattern.period;
    auto on = [&]() {
        const bool draw = (pattern.bits >> dash) & 1u;
        if (++dash == pattern.period)
            dash = 0;
        return draw;
    };
    if (a.y() == b.y() || a.x() == b.x()) {
        const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        const int sx = a.y() == b.y() ? (b.x() > a.x() ? 1 : -1) : 0;
        const int sy = a.x() == b.x() ? (b.y() > a.y() ? 1 : -1) : 0;
        for (int i = 0; i < n; ++i) {
            if (!on())
                continue;
            const int x = a.x() + i * sx;
            const int y = a.y() + i * sy;
            for (int dy = k.D(y); dy < k.D(y + 1); ++dy) {
                QRgb* px = reinterpret_cast<QRgb*>(bits + dy * bpl);
                for (int dx = k.D(x); dx < k.D(x + 1); ++dx)
                    op(px[dx]);
            }
        }
        phase += n;
        return;
    }
    const QPoint from(k.D(a.x()), k.D(a.y()));
    const QPoint to(k.D(b.x()), k.D(b.y()));
    const int thick = k.Thickness();
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    // Thickness across the main direction: a column for flat lines, a row for steep, as many
    // device pixels as a logical one (rounded), never past the image's edge.
    const bool flat = dx >= -dy;
    const qsizetype across = flat ? row : 1;
    int err = dx + dy;
    int x = from.x();
    int y = from.y();
    int steps = 0;
    bool draw = true;
    while (x != to.x() || y != to.y()) {
        if (steps % thick == 0)
            draw = on();
        if (draw) {
            QRgb* px = reinterpret_cast<QRgb*>(bits + y * bpl) + x;
            const int room = flat ? height - y : width - x;
            for (int t = 0, n = std::min(thick, room); t < n; ++t)
                op(px[t * across]);
        }
        ++steps;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    phase += steps / thick;
}

// A solid line straight down or up, the bulk of a long trace drawn per pixel column: the
// logical rows lo..hi of column x.
void FillColumn(QImage& image, RasterScale k, int x, int lo, int hi, QRgb rgb) {
    const qsizetype row = image.bytesPerLine() / 4;
    const int left = k.D(x);
    const int columns = k.D(x + 1) - left;
    QRgb* px = reinterpret_cast<QRgb*>(image.bits()) + qsizetype(k.D(lo)) * row + left;
    const int rows = k.D(hi + 1) - k.D(lo);
    if (columns == 1) {
        for (int i = 0; i < rows; ++i, px += row)
            *px = rgb;
        return;
    }
    for (int i = 0; i < rows; ++i, px += row)
        std::fill(px, px + columns, rgb);
}

} // namespace

void TScopeCanvas::RasterLine(QPoint a, QPoint b, int& phase) {
    const QRect bounds(0, 0, scale_.Logical(raster_->width()), scale_.Logical(raster_->height()));
    if (!bounds.contains(a) || !bounds.contains(b)) {
        // Lines that leave the image are clipped by the painter.
        ApplyPen();
        PenModeScope mode(p_, pen_.Mode);
        p_.drawLine(a, b);
        return;
    }
    const QRgb rgb = 0xFF000000u | (static_cast<QRgb>(RedOf(pen_.Color)) << 16) |
                     (static_cast<QRgb>(GreenOf(pen_.Color)) << 8) |
                     static_cast<QRgb>(BlueOf(pen_.Color));
    const DashPattern pattern = PatternOf(pen_.Style);
    if (a.x() == b.x() && pattern.period == 1 && pen_.Mode == TPenMode::Copy) {
        const int n = std::abs(b.y() - a.y());
        if (b.y() > a.y())
            FillColumn(*raster_, scale_, a.x(), a.y(), b.y() - 1, rgb);
        else
            FillColumn(*raster_, scale_, a.x(), b.y() + 1, a.y(), rgb);
        phase += n;
        return;
    }
    switch (pen_.Mode) {
    case TPenMode::Copy:
        RasterWalk(*raster_, scale_, a, b, pattern, phase, [rgb](QRgb& px) { px = rgb; });
        break;
    case TPenMode::Mask:
        RasterWalk(*raster_, scale_, a, b, pattern, phase, [rgb](QRgb& px) { px &= rgb; });
        break;
    case TPenMode::Not:
        RasterWalk(*raster_, scale_, a, b, pattern, phase, [](QRgb& px) { px ^= 0x00FFFFFFu; });
        break;
    }
}

void TScopeCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (pen_.Style != Qt::NoPen && to != pos_ && RasterReady()) {
        int phase = 0;
        RasterLine(pos_, to, phase);
        TouchLine(pos_, to);
    } else if (pen_.Style != Qt::NoPen && to != pos_) {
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
    if (RasterReady()) {
        int phase = 0;
        for (int i = 1; i < n; ++i)
            RasterLine(points[i - 1], points[i], phase);
    } else {
        ApplyPen();
        PenModeScope mode(p_, pen_.Mode);
        if (p_.pen().isCosmetic()) {
            p_.drawPolyline(points, n);
        } else {
            // A wide pen (a fractional screen scale) strokes the polyline as one outline, and
            // the cost of filling an outline that folds over itself thousands of times, as a
            // dense trace does, grows much faster than its length. Short pieces keep it linear;
            // only the joins where pieces meet change, by less than a pixel.
            constexpr int kPiece = 16;
            for (int at = 0; at < n - 1; at += kPiece)
                p_.drawPolyline(points + at, std::min(kPiece + 1, n - at));
        }
    }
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

void TScopeCanvas::DrawImage(int x, int y, const QImage& image) {
    p_.drawImage(QPoint(x, y), image);
    Touch(QRect(QPoint(x, y), image.size()));
}

void TScopeCanvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    const QString s = tavrel::scope::DrawableText(text);
    if (CanBlit()) {
        const TTextCache::Cell& c =
            cache_->Get(s, font_, cache_->KeyFor(font_), metrics_, fontColor_, brush_, dpr_);
        p_.drawImage(QPoint(x - c.margin, y - c.margin), c.image);
        Touch(QRect(x - c.margin, y - c.margin, c.image.width(), c.image.height()));
        pos_ = QPoint(x + c.width, y);
        return;
    }
    const int w = metrics_.horizontalAdvance(s);
    const QRect cell(x, y, w, metrics_.height());
    p_.fillRect(cell, ToQColor(brush_));
    Touch(cell.adjusted(-1, -1, 1, 1));
    p_.setPen(ToQColor(fontColor_));
    p_.drawText(QPoint(x, y + metrics_.ascent()), s);
    penApplied_ = false;
    pos_ = QPoint(x + w, y);
}

int TScopeCanvas::TextWidth(const QString& text) const {
    const QString s = tavrel::scope::DrawableText(text);
    return cache_ ? cache_->Width(s, cache_->KeyFor(font_), metrics_)
                  : metrics_.horizontalAdvance(s);
}

QString TScopeCanvas::Elided(const QString& s, int width) const {
    if (TextWidth(s) <= width)
        return s;
    return metrics_.elidedText(tavrel::scope::DrawableText(s), Qt::ElideRight, width);
}

int TScopeCanvas::TextHeight(const QString&) const {
    return metrics_.height();
}

} // namespace tavrel::scope
