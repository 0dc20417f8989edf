// A thin drawing surface over a QPainter with the chart's habits: a pen, a brush and a font
// colour kept apart, a current position for MoveTo/LineTo, lines that leave out their end
// pixel, and opaque text on the brush colour. The same code draws on the screen image, a
// printer page or an SVG picture. Depends on Qt Gui only.
#pragma once

#include "ScopeGeometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <vector>

class QPainter;

namespace tavrel::scope {

enum class TPenMode {
    Copy,
    Mask, // pixel AND pen colour
    Not   // inverts the destination
};

struct TPenState {
    TColor Color = clBlack;
    Qt::PenStyle Style = Qt::SolidLine;
    int Width = 1;
    TPenMode Mode = TPenMode::Copy;
    bool operator==(const TPenState&) const = default;
};

// Rendered text cells and text widths kept between paints: the chart draws the same labels on
// every 50 ms tick, and shaping text costs more than everything else of a paint. A cell holds
// exactly what TextOut draws (the brush-coloured cell and the glyphs, with a transparent margin
// for glyphs that overhang it).
class TTextCache {
public:
    struct Cell {
        QImage image;
        int margin = 0;
        int width = 0;
    };
    // The cell is drawn at device pixel ratio dpr, its size in logical pixels as before.
    const Cell& Get(const QString& text, const QFont& font, const QString& fontKey,
                    const QFontMetrics& metrics, TColor fg, TColor bg, qreal dpr = 1.0);
    int Width(const QString& text, const QString& fontKey, const QFontMetrics& metrics);
    // QFont::key() is slow to build; the chart uses one or two fonts, so remember the last.
    const QString& KeyFor(const QFont& font);
    void Clear();

private:
    static constexpr int MaxEntries = 512;
    QHash<QString, Cell> cells_;
    QHash<QString, int> widths_;
    QFont lastFont_;
    QString lastKey_;
};

// Device pixels per logical pixel of an image drawn pixel by pixel, as a fraction Num / Den
// (2/1 at 200 %, 3/2 at 150 %): logical pixel v starts at device pixel D(v).
struct RasterScale {
    int Num = 1;
    int Den = 1;
    int D(int v) const { return v * Num / Den; } // v >= 0
    // The logical pixels an image of `device` pixels holds whole.
    int Logical(int device) const { return device * Den / Num; }
    // A line's thickness in device pixels: a logical pixel's, rounded.
    int Thickness() const { return std::max(1, (2 * Num + Den) / (2 * Den)); }
};

class TScopeCanvas {
public:
    // Starts with a black solid pen of width 1 in copy mode, a white brush, black text and the
    // painter's current font.
    explicit TScopeCanvas(QPainter& painter);

    // Text through a cache that outlives this canvas (screen drawing); null draws directly.
    void SetTextCache(TTextCache* cache) { cache_ = cache; }

    QPainter& Painter() { return p_; }
    // Device pixels per logical pixel of the target (2 on a screen at 200 %).
    qreal DevicePixelRatio() const { return dpr_; }

    // Pen
    const TPenState& Pen() const { return pen_; }
    void SetPen(const TPenState& pen);
    void SetPenColor(TColor c);
    void SetPenStyle(Qt::PenStyle s);
    void SetPenWidth(int w);
    void SetPenMode(TPenMode m);

    // Brush (always solid)
    TColor BrushColor() const { return brush_; }
    void SetBrushColor(TColor c) { brush_ = c; }

    // Font
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& f);
    void SetFontSize(int points);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c) { fontColor_ = c; }

    // Lines: from the current position, leaving out the end pixel.
    void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
    void LineTo(int x, int y);
    QPoint PenPos() const { return pos_; }
    void Line(int x0, int y0, int x1, int y1) {
        MoveTo(x0, y0);
        LineTo(x1, y1);
    }
    void Polyline(const QPoint* points, int n);
    // Filled with the brush, outlined with the pen.
    void Polygon(const QPoint* points, int n);
    // Rectangle with inclusive corners, 2x2 corner ellipse, filled and outlined.
    void RoundRect(const TRect& r);
    // Fills / frames with the brush colour.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    // Inverts every pixel of the rectangle (raster devices only).
    void InvertRect(const TRect& r);

    // Copies an image with its top-left corner at (x, y).
    void DrawImage(int x, int y, const QImage& image);
    // Images and cached text go straight onto this canvas (a screen image).
    bool CanBlit() const { return cache_ && image_ && RasterReadyForImages(); }

    // Text with its top-left corner at (x, y), its cell filled with the brush colour.
    void TextOut(int x, int y, const QString& s);
    int TextWidth(const QString& s) const;
    // s shortened with an ellipsis to at most width pixels (s itself when it fits).
    QString Elided(const QString& s, int width) const;
    int TextHeight(const QString& s) const;

    // Bounding rectangle of everything drawn so far, for updating just that part of a widget.
    QRect Drawn() const { return drawn_; }
    // Also keep the rectangle of every single drawing in Log (null: stop); a cursor line and
    // its readout are small apart, but their bounding rectangle can be the whole picture.
    void SetDrawnLog(std::vector<QRect>* log) { log_ = log; }

private:
    void ApplyPen();
    void Touch(const QRect& r) {
        drawn_ |= r;
        if (log_)
            log_->push_back(r);
    }
    void TouchLine(const QPoint& a, const QPoint& b);
    // Thin lines straight into an RGB32 image: much faster than the general stroker for the
    // grid, ticks, cursors and traces. False when the target or pen needs the painter.
    bool RasterReady() const;
    void RasterLine(QPoint a, QPoint b, int& phase);
    bool RasterReadyForImages() const;

    QPainter& p_;
    TPenState pen_;
    bool penApplied_ = false;
    TColor brush_ = clWhite;
    QFont font_;
    QFontMetrics metrics_;
    TColor fontColor_ = clBlack;
    QPoint pos_;
    QRect drawn_;
    QImage* raster_ = nullptr;
    RasterScale scale_; // device pixels per logical pixel of raster_
    TTextCache* cache_ = nullptr;
    std::vector<QRect>* log_ = nullptr;
    qreal dpr_ = 1.0;
    QImage* image_ = nullptr; // the target when it is an image of any pixel ratio
};

} // namespace tavrel::scope
