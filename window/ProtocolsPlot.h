// What the Protocols page shows of a result, as Qt Charts and text: the plot with its fitted
// curves and reference lines, the sweeps laid over each other, the one-line summary, and the
// parameters' values as the user types them. Pure functions of the result, so the page, its
// picture and its printed page draw the same. Numbers are written by text/ with the locale's
// decimal separator handed in. Depends on protocols/, text/ and Qt Charts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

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

// A number on the page, the picture and the printed page: to `digits` significant digits as the
// program writes numbers ("1.5E-8"), with `decimalSeparator`.
QString PageNumber(double value, char decimalSeparator, int digits = 4);

// A new chart of the plot: points as markers, fits as lines, reference lines dashed and named
// with their value, log axes where the plot asks for them (values that a log axis cannot show
// are left out).
QChart* MakePlotChart(const protocols::TPlot& plot, char decimalSeparator);
// A new chart of the sweeps: one line per trace, in mV against ms from the first pulse, each
// named with its label value.
QChart* MakeSweepsChart(const protocols::TTraceSet& sweeps, char decimalSeparator);
// The colour of set `set` when several are drawn together.
QColor SweepSetColor(size_t set);
// Several sets of sweeps in one chart (the parts of a clamp current): the sets whose `shown`
// flag is set (all when `shown` is shorter), each set in one colour named once in the legend.
// One set alone is drawn as above.
QChart* MakeSweepsChart(const std::vector<protocols::TTraceSet>& sets,
                        const std::vector<bool>& shown, char decimalSeparator);
// Draws `chart` (not shown anywhere) into `target` on `painter`, laid out at `size`
// (logical pixels) and scaled to the target.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target, const QSizeF& size);

// "rheobase 4.38 nA, chronaxie 0.48 ms, ..." with PageNumber's numbers; "none" for a value that
// does not exist; the failure, if any, said first. With `details`: the detail items only
// ("Weiss rheobase 4.03 nA, ...").
QString SummaryText(const protocols::TResult& result, char decimalSeparator, bool details = false);

// A parameter's values as the user edits them, separated by spaces ("0,02 0,05 0,1" in German),
// each to 6 digits: text::ReadNumberList reads them back.
QString FormatValues(const std::vector<double>& values, char decimalSeparator);

} // namespace tavrel
