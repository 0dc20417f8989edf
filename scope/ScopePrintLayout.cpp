/*
 * Pure layout arithmetic shared by the printed page and the copied picture. It converts margins
 * between millimetres and device pixels, parses title lines with caret codes into styled glyphs,
 * and maps Symbol-face codes to Unicode. It also splits the page area into channel strips and
 * places the calibration bars, time bar and marker text lines. LayoutPageChannels writes each
 * channel's edges and scales, and ChannelCalBar, TimeCalBar and MarkerTextTop read those values,
 * so the layout must come first.
 */
#include "ScopePrintLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tavrel::scope {

namespace {
// An absurd bar length (a scale of 0 on a channel) must not overflow the pixel arithmetic.
int ClampedSum(int a, int b) {
    // The sum is taken in 64 bits and then clamped to the int range, so INT32_MAX + 5 yields
    // INT32_MAX instead of wrapping to a negative value.
    const std::int64_t s = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}
} // namespace

// Truncates toward zero. For example, 10 mm on a page 4960 px across and 210 mm wide gives 49600 /
// 210 = 236 px. A page with no size gives 0 instead of dividing by zero.
int MarginMmToPixels(int mm, int pagePixels, int pageMm) {
    if (pageMm <= 0 || pagePixels <= 0)
        return 0;
    // 64-bit product: a 1200 dpi page is tens of thousands of pixels across.
    return static_cast<int>(static_cast<std::int64_t>(mm) * pagePixels / pageMm);
}

// Also truncates, so a round trip can lose a millimetre: 236 px on the same page gives 49560 /
// 4960 = 9 mm.
int MarginPixelsToMm(int pixels, int pagePixels, int pageMm) {
    if (pageMm <= 0 || pagePixels <= 0)
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(pixels) * pageMm / pagePixels);
}

// A caret starts a two-character code. With b, i, +, - and s, the character after the code takes
// that style, while 2, ! and ~ stand alone. For example, "x^+2y" yields a plain x, a superscript 2
// and a plain y.
std::vector<TitleGlyph> ParseTitleLine(const QString& line) {
    std::vector<TitleGlyph> glyphs;
    glyphs.reserve(static_cast<size_t>(line.size()));
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('^')) {
            glyphs.push_back({c, TitleStyle::Plain});
            continue;
        }
        if (i + 1 >= n)
            break; // a code at the very end draws nothing
        const QChar code = line.at(i + 1);
        const bool hasArg = i + 2 < n;
        const QChar arg = hasArg ? line.at(i + 2) : QChar();
        // When the code is the line's last character, nothing is pushed and only the code is
        // skipped, so the loop then ends.
        auto takeArg = [&](TitleStyle style) {
            if (hasArg)
                glyphs.push_back({arg, style});
            i += hasArg ? 2 : 1;
        };
        switch (code.unicode()) {
        case 'b':
            takeArg(TitleStyle::Bold);
            break;
        case 'i':
            takeArg(TitleStyle::Italic);
            break;
        case '+':
            takeArg(TitleStyle::Superscript);
            break;
        case '-':
            takeArg(TitleStyle::Subscript);
            break;
        case 's':
            takeArg(TitleStyle::Symbol);
            break;
        case '2':
            glyphs.push_back({QLatin1Char('2'), TitleStyle::Superscript});
            ++i;
            break;
        case '!':
            // These codes are stored as Symbol-face codes, so without the face they still map to
            // radical and plus-minus in SymbolFaceToUnicode.
            glyphs.push_back({QChar(0x00D6), TitleStyle::Symbol});
            ++i;
            break;
        case '~':
            glyphs.push_back({QChar(0x00B1), TitleStyle::Symbol});
            ++i;
            break;
        default:
            ++i; // unknown code: both characters are skipped
            break;
        }
    }
    return glyphs;
}

QChar SymbolFaceToUnicode(QChar c) {
    // The Symbol face puts Greek letters on the Latin codes, in its own order.
    static const char16_t upper[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
                                       0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D,
                                       0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5,
                                       0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    static const char16_t lower[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
                                       0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
                                       0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5,
                                       0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
    // Characters outside A to Z, a to z and the listed codes come back unchanged.
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return QChar(upper[u - 'A']);
    if (u >= 'a' && u <= 'z')
        return QChar(lower[u - 'a']);
    switch (u) {
    case 0xD6:
        return QChar(0x221A); // radical
    case 0xB1:
        return QChar(0x00B1); // plus-minus
    case 0xB0:
        return QChar(0x00B0); // degree
    case 0xB4:
        return QChar(0x00D7); // multiplication
    case 0xB8:
        return QChar(0x00F7); // division
    case 0xA3:
        return QChar(0x2264); // less or equal
    case 0xB3:
        return QChar(0x2265); // greater or equal
    case 0xB9:
        return QChar(0x2260); // not equal
    case 0xBB:
        return QChar(0x2248); // almost equal
    case 0xA5:
        return QChar(0x221E); // infinity
    case 0xAE:
        return QChar(0x2192); // right arrow
    case 0xB6:
        return QChar(0x2202); // partial
    case 0x2D:
        return QChar(0x2212); // minus
    default:
        return c;
    }
}

// Reserves the title lines plus three text heights below the top margin. For example, two title
// lines at h = 50 put Top at topMargin + 250. The channel names take labelWidth to the left of the
// strips.
PageChannelArea PrintPageArea(int pageWidth, int pageHeight, int leftMargin, int topMargin,
                              int rightMargin, int bottomMargin, int titleLines, int textHeight,
                              int labelWidth) {
    const int titleSpace = (titleLines + 3) * textHeight;
    PageChannelArea a;
    a.Top = topMargin + titleSpace;
    a.Available = pageHeight - bottomMargin - topMargin - titleSpace;
    a.Left = leftMargin + labelWidth;
    a.Right = pageWidth - rightMargin;
    return a;
}

// The picture subtracts four text heights and four pixels from its height: 600 px at h = 20 leaves
// 516 px for the strips.
PageChannelArea ImagePageArea(int width, int height, int textHeight, int textWidthX,
                              int labelWidth) {
    PageChannelArea a;
    a.Top = textHeight;
    a.Available = height - 4 * textHeight - 4;
    a.Left = textWidthX + labelWidth;
    a.Right = width - textWidthX;
    return a;
}

// Shares Available among visible channels in proportion to YSize, so YSize 1 and 3 over 400 px
// give strips of 100 and 300 px. Overlaid channels all take the full area from the same top. The
// result is the index of the last visible channel, or 0 if none is visible.
int LayoutPageChannels(TScopeChannel* table, int numChannels, int xMin, int xMax,
                       const PageChannelArea& area, bool disableColor, bool overlaid) {
    float sumY = 0.0f;
    bool anyVisible = false;
    for (int ch = 0; ch < numChannels; ++ch) {
        if (table[ch].InUse) {
            sumY += table[ch].YSize;
            anyVisible = true;
        }
    }
    // With nothing visible, the fallback of 1 keeps the later division finite.
    if (!anyVisible)
        sumY = 1.0f;

    int last = 0;
    int top = area.Top;
    for (int ch = 0; ch < numChannels; ++ch) {
        TScopeChannel& c = table[ch];
        if (!c.InUse)
            continue;
        last = ch;
        if (disableColor)
            c.color = clBlack;
        c.Left = area.Left;
        c.Right = area.Right;
        c.Top = top;
        const int ht = overlaid ? area.Available
                                : NearestInt(static_cast<double>(c.YSize) / sumY * area.Available);
        c.Bottom = top + ht;
        c.xMin = static_cast<float>(xMin);
        c.xMax = static_cast<float>(xMax);
        c.xScale = static_cast<float>(static_cast<double>(c.Right - c.Left) / (xMax - xMin));
        c.yScale = static_cast<float>(static_cast<double>(c.Bottom - c.Top) /
                                      (static_cast<double>(c.yMax) - c.yMin));
        if (!overlaid)
            top += ht;
    }
    return last;
}

// The bar stands at the middle of the label column, one X wide, and rises from the strip bottom by
// c * yScale / ADCScale pixels. For example, c = 5, yScale = 0.1 and ADCScale = 0.01 give 50 px,
// so yt = Bottom - 50.
CalBarGeometry ChannelCalBar(const TScopeChannel& ch, float c, int labelWidth, int widthX) {
    CalBarGeometry g;
    g.x0 = ch.Left - labelWidth / 2;
    g.x1 = g.x0 + widthX;
    g.yb = ch.Bottom;
    // |nearest(v)| = nearest(|v|) with ties to even, and the latter cannot overflow.
    g.yt =
        ClampedSum(g.yb, -NearestInt(std::fabs(static_cast<double>(c) * ch.yScale / ch.ADCScale)));
    return g;
}

// Picks the largest of 5, 2 or 1 times a power of ten that does not exceed a tenth of the span. A
// span of 37 gives a tenth of 3.7 and a decade of 1; 5 is too long, so the result is 2. A span
// that is not positive, is NaN or is infinite gives 0.
double TimeBarLength(double span) {
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    const double tenth = span / 10;
    double decade = std::pow(10.0, std::floor(std::log10(tenth)));
    // log10 may land a hair below a whole power.
    if (decade * 10 <= tenth * (1 + 1e-12))
        decade *= 10;
    for (const double step : {5.0, 2.0, 1.0})
        if (step * decade <= tenth * (1 + 1e-12))
            return step * decade;
    return decade / 2;
}

// The bar sits one text height below the strip and is half a text height tall, starting at Left.
// With absolute, a negative tCalBar still extends right; the picture keeps the sign.
CalBarGeometry TimeCalBar(const TScopeChannel& k, float tCalBar, int textHeight, bool absolute) {
    CalBarGeometry g;
    g.yt = k.Bottom + textHeight;
    g.yb = g.yt + textHeight / 2;
    g.x0 = k.Left;
    const double len = static_cast<double>(tCalBar) * k.xScale;
    g.x1 = ClampedSum(g.x0, NearestInt(absolute ? std::fabs(len) : len));
    return g;
}

// Even j lands one text height below the strip and odd j two, alternating between the two marker
// lines.
int MarkerTextTop(const TScopeChannel& k, int j, int textHeight) {
    return k.Bottom + textHeight * ((j % 2) + 1);
}

} // namespace tavrel::scope
