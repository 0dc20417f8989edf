// What the Protocols page shows of a result, as Qt Charts and text: the plot with its fitted
// curves and reference lines, the sweeps laid over each other, the one-line summary, and the
// parameters' values as the user types them. Pure functions of the result, so the page, its
// picture and its printed page draw the same. Depends on protocols/ and Qt Charts.
#pragma once

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

#include "Protocols.h"

class QChart;
class QPainter;
class QRectF;

namespace tavrel {

// A font `pixels` high: charts and pictures are drawn in pixels of a 96 dpi screen and scaled,
// so their text keeps its proportions on any device.
QFont PixelFont(int pixels, bool bold = false);

// A protocol's English text in the user's language.
QString ProtocolText(const std::string& english);

// A new chart of the plot: points as markers, fits as lines, reference lines dashed, log axes
// where the plot asks for them (values that a log axis cannot show are left out).
QChart* MakePlotChart(const protocols::TPlot& plot);
// A new chart of the sweeps: one line per trace, in mV against ms from the first pulse.
QChart* MakeSweepsChart(const protocols::TTraceSet& sweeps);
// The colour of set `set` when several are drawn together.
QColor SweepSetColor(size_t set);
// Several sets of sweeps in one chart (the parts of a clamp current): the sets whose `shown`
// flag is set (all when `shown` is shorter), each set in one colour named once in the legend.
// One set alone is drawn as above.
QChart* MakeSweepsChart(const std::vector<protocols::TTraceSet>& sets,
                        const std::vector<bool>& shown);
// Draws `chart` (not shown anywhere) into `target` on `painter`, laid out at `size`
// (logical pixels) and scaled to the target.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target, const QSizeF& size);

// The locale the page writes numbers in: `locale` without group separators ("1000", never
// "1.000", which reads as one where the point is the decimal sign and is refused as typed).
QLocale NumbersLocale(QLocale locale = QLocale());
// A number on the page: in that locale, to `precision` significant digits, with a short
// exponent ("1e-8", not "1e-08").
QString LocaleNumber(double value, const QLocale& locale, int precision = 4);

// "rheobase 4.38 nA, chronaxie 0.48 ms, ..." with the locale's numbers; "none" for a value
// that does not exist; the failure, if any, said first. With `details`: the detail items
// only ("Weiss rheobase 4.03 nA, ...").
QString SummaryText(const protocols::TResult& result, const QLocale& locale, bool details = false);

// A parameter's values as the user edits them: numbers in the locale's form, separated by
// spaces ("0,02 0,05 0,1" in German).
QString FormatValues(const std::vector<double>& values, const QLocale& locale);
// The values typed: numbers in the locale's form or with a point, separated by spaces or
// semicolons. None when a word is not a number.
std::optional<std::vector<double>> ParseValues(const QString& text, const QLocale& locale);

} // namespace tavrel
