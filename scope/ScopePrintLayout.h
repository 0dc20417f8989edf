// The printed page and the copied picture as plain data: margin conversion between millimetres
// and printer pixels, the title markup, the page's channel table and the calibration bars.
// Depends on ScopeGeometry.h (Qt Core) only; no painting here.
#pragma once

#include "ScopeGeometry.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace tavrel::scope {

// Printing or a picture failed (the job could not start, the file could not be written); the
// message says why, in words for the user.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Margins are set in millimetres but kept in printer pixels, converted with the page as the
// printer reports it (pixels across pageMm millimetres). Both directions truncate, so 25 mm on
// 4800 px / 203 mm stores 591 and reads back 24. A page of no size (no printer) gives 0.
int MarginMmToPixels(int mm, int pagePixels, int pageMm);
int MarginPixelsToMm(int pixels, int pagePixels, int pageMm);

// One character of a title line and how it is drawn.
enum class TitleStyle {
    Plain,
    Bold,
    Italic,
    Superscript, // raised by h div 4, at 3/4 size
    Subscript,   // lowered by h div 2, at 3/4 size
    Symbol       // in the "Symbol" face (its own encoding: 0xD6 is the radical sign)
};
struct TitleGlyph {
    QChar ch;
    TitleStyle style = TitleStyle::Plain;
    bool operator==(const TitleGlyph&) const = default;
};

// Splits a title line into glyphs: ^b ^i ^+ ^- ^s take the next character; ^2 is a
// superscript 2, ^! the Symbol radical, ^~ the Symbol plus-minus; ^ with anything else, or at
// the end of the line, draws nothing.
std::vector<TitleGlyph> ParseTitleLine(const QString& line);

// The character a Symbol-face code stands for, for a page without that face: Greek letters for
// the Latin ones, the radical for 0xD6, plus-minus for 0xB1 and a few other signs; anything
// else is itself.
QChar SymbolFaceToUnicode(QChar c);

// Where the channels go on a page: the first strip's top, the height they share, and the
// horizontal extent of every strip.
struct PageChannelArea {
    int Top = 0;
    int Available = 0;
    int Left = 0;
    int Right = 0;
};

// The printed page: title space (titleLines + 3) text heights under the top margin; strips
// from left margin + labelWidth to the right margin, ending at the bottom margin.
PageChannelArea PrintPageArea(int pageWidth, int pageHeight, int leftMargin, int topMargin,
                              int rightMargin, int bottomMargin, int titleLines, int textHeight,
                              int labelWidth);

// The copied picture: one "X" of space left, right and top, and room for the bars and two
// marker lines below.
PageChannelArea ImagePageArea(int width, int height, int textHeight, int textWidthX,
                              int labelWidth);

// Lays out the page's own copy of the channel table: every visible channel among the first
// numChannels gets its strip (weights YSize), x window and scales; hidden ones are left as they
// are. disableColor makes every visible channel black. Returns the last visible channel, or 0
// when none is visible. Overlaid, every visible channel gets the whole area.
int LayoutPageChannels(TScopeChannel* table, int numChannels, int xMin, int xMax,
                       const PageChannelArea& area, bool disableColor, bool overlaid = false);

// A calibration bar: two ticks and the bar between them.
struct CalBarGeometry {
    int x0 = 0;
    int x1 = 0;
    int yb = 0; // bottom tick (channel bar) / tick ends (time bar)
    int yt = 0; // top tick (channel bar) / tick starts (time bar)
};

// The channel bar of c channel units, standing on the strip's bottom edge left of the strip:
// labelWidth is the width of the label and a space, widthX that of "X". The height comes
// from the strip's yScale and the channel's ADCScale.
CalBarGeometry ChannelCalBar(const TScopeChannel& ch, float c, int labelWidth, int widthX);

// The time bar's length for a chart spanning `span` time units: a tenth of the span rounded
// down to 1, 2 or 5 times a power of ten, so it is long enough to see and reads as a round
// figure. 0 for a span that is not positive and finite.
double TimeBarLength(double span);

// The time bar of tCalBar samples under channel k, textHeight being that of its label. The
// printed page draws it rightwards whatever the sign (absolute = true); the picture lets a
// negative length point left.
CalBarGeometry TimeCalBar(const TScopeChannel& k, float tCalBar, int textHeight, bool absolute);

// The top of marker j's text under channel k: one or two text lines below, alternately.
int MarkerTextTop(const TScopeChannel& k, int j, int textHeight);

} // namespace tavrel::scope
