/*
 * Builds Qt Charts and summary text for a protocol result. MakePlotChart and MakeSweepsChart first
 * collect the range of every value they will draw into a TRange, then pad it, then build the axes
 * with MakeAxis and attach each new series to both axes. NewChart gives each chart the same fonts,
 * margins and a locale that writes numbers without group separators. RenderChart lends a chart to
 * a temporary scene to paint it. SummaryText and FormatValues write numbers through PageNumber, so
 * they use the same significant digits and separator as the charts.
 */
#include "ProtocolsPlot.h"

#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtCharts/QChart>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Format.h"

namespace tavrel {

namespace {

// Distinct on white paper and on screen.
const QColor kColors[] = {
    QColor(0, 0, 200),   QColor(220, 110, 0), QColor(0, 140, 0),   QColor(150, 0, 150),
    QColor(0, 140, 140), QColor(120, 80, 0),  QColor(230, 0, 120), QColor(90, 90, 90),
    QColor(0, 90, 200),  QColor(160, 160, 0), QColor(100, 0, 40),
};
// Colours repeat once the table runs out: with 11 entries, n = 12 gives the second colour.
QColor Color(size_t n) {
    return kColors[n % std::size(kColors)];
}

// The range an axis needs for these values, with a margin: a decade's fraction on a log
// axis, a twentieth of the span on a linear one.
struct TRange {
    // Starts empty (Lo above Hi) so that the first Add sets both ends; Empty() stays true until a
    // usable value arrives.
    double Lo = std::numeric_limits<double>::infinity();
    double Hi = -std::numeric_limits<double>::infinity();
    void Add(double v, bool log) {
        // Non-finite values are dropped, and so are values of zero or below on a log axis, because
        // a log axis cannot place them.
        if (!std::isfinite(v) || (log && v <= 0))
            return;
        Lo = std::min(Lo, v);
        Hi = std::max(Hi, v);
    }
    // Written as !(Lo <= Hi) and not Lo > Hi, so that an untouched range of +inf/-inf counts as
    // empty.
    bool Empty() const { return !(Lo <= Hi); }
    void Pad(bool log) {
        if (Empty()) {
            // With nothing to show, a fixed range of 0.1..10 (log) or 0..1 (linear) still gives a
            // drawable axis.
            Lo = log ? 0.1 : 0;
            Hi = log ? 10 : 1;
        } else if (log) {
            // Whole decades, so that the log axis labels them.
            Lo = std::pow(10.0, std::floor(std::log10(Lo) + 1e-9));
            // The 1e-9 keeps an exact decade from moving outward through rounding: Lo 0.03 and Hi
            // 450 give 0.01 and 1000, while Lo 100 stays 100.
            Hi = std::pow(10.0, std::ceil(std::log10(Hi) - 1e-9));
            // A single value on a decade, such as Lo = Hi = 100, would give an empty axis; it
            // widens to 100..1000.
            if (Hi <= Lo)
                Hi = Lo * 10;
        } else {
            // A single value gets a span of its own size, at least 1: Lo = Hi = 5 gives
            // 4.75..5.25, and Lo = Hi = 0 gives -0.05..0.05. Lo 2 and Hi 12 give 1.5..12.5.
            const double span = Hi > Lo ? Hi - Lo : std::max(1.0, std::fabs(Hi));
            Lo -= span / 20;
            Hi += span / 20;
        }
    }
};

// Ticks at whole multiples of 1, 2 or 5 times a power of ten, about `count` of them.
void NiceTicks(QValueAxis& axis, double lo, double hi, int count) {
    // Example: lo 0, hi 37 and count 5 give raw 7.4 and decade 1. Only 10 × 1 reaches 7.4, so the
    // step is 10, with ticks at 0, 10, 20, 30.
    const double raw = (hi - lo) / std::max(1, count);
    // A zero, negative or non-finite span leaves the axis's default ticks in place.
    if (!(raw > 0) || !std::isfinite(raw))
        return;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    double step = decade;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= raw) {
            step = m * decade;
            break;
        }
    axis.setTickType(QValueAxis::TicksDynamic);
    // Anchoring at 0 puts the ticks on whole multiples of the step rather than at the range's
    // padded lower end.
    axis.setTickAnchor(0);
    axis.setTickInterval(step);
}

// Returns a new axis owned by the caller until it is added to a chart. Both kinds use "%.6g", the
// format that NewChart's localized numbers need.
QAbstractAxis* MakeAxis(bool log, const TRange& range, const QString& title) {
    QAbstractAxis* axis;
    if (log) {
        auto* a = new QLogValueAxis;
        a->setBase(10);
        a->setLabelFormat(QStringLiteral("%.6g"));
        a->setMinorTickCount(-1);
        a->setMinorGridLineColor(QColor(235, 235, 235));
        a->setRange(range.Lo, range.Hi);
        axis = a;
    } else {
        auto* a = new QValueAxis;
        a->setRange(range.Lo, range.Hi);
        // Range first, then ticks, which are computed from the same padded range.
        NiceTicks(*a, range.Lo, range.Hi, 5);
        a->setLabelFormat(QStringLiteral("%.6g"));
        axis = a;
    }
    axis->setTitleText(title);
    axis->setTitleFont(PixelFont(11));
    axis->setLabelsFont(PixelFont(10));
    return axis;
}

// The series must be added to the chart before it can attach the chart's axes.
void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Returns a new chart owned by the caller, with no series or axes.
QChart* NewChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(PixelFont(12, true));
    chart->setBackgroundRoundness(0);
    // Axis labels with the locale's decimal separator ("0,1" in German), like the table beside
    // them, and without group separators ("1000", never "1.000", which reads as one where the
    // point is the decimal sign). The axes' label format must then give a precision: "%.6g",
    // not "%g".
    QLocale locale;
    // The system locale keeps its decimal separator; only the group separator is turned off.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    chart->setLocalizeNumbers(true);
    chart->setLocale(locale);
    chart->setMargins(QMargins(2, 2, 2, 2));
    // Together with the 2-pixel chart margins, this keeps the plot close to the edges of small
    // pictures.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setFont(PixelFont(10));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    return chart;
}

} // namespace

// The family is fixed, so every platform gets the same face at the same pixel height.
QFont PixelFont(int pixels, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QString ProtocolText(const std::string& english) {
    // The English text is also the lookup key in the "tavrel::protocols" context; text with no
    // translation comes back unchanged.
    return QCoreApplication::translate("tavrel::protocols", english.c_str());
}

// Formatting is left to text::FormatSignificant. This wrapper only turns the result into a
// QString.
QString PageNumber(double value, char decimalSeparator, int digits) {
    return QString::fromStdString(text::FormatSignificant(value, digits, decimalSeparator));
}

// Ranges come first, so that the reference lines can be drawn across the full padded extent of the
// other axis.
QChart* MakePlotChart(const protocols::TPlot& plot, char decimalSeparator) {
    QChart* chart = NewChart(ProtocolText(plot.Title));
    TRange rx, ry;
    // Only the first min(X.size, Y.size) pairs count. A pair is skipped whole when either value
    // cannot go on its log axis, so an unplotted point widens neither axis.
    for (const protocols::TSeries& s : plot.Series)
        for (size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i)
            if ((!plot.LogX || s.X[i] > 0) && (!plot.LogY || s.Y[i] > 0)) {
                rx.Add(s.X[i], plot.LogX);
                ry.Add(s.Y[i], plot.LogY);
            }
    for (const protocols::TReferenceLine& r : plot.References)
        (r.Vertical ? rx : ry).Add(r.Value, r.Vertical ? plot.LogX : plot.LogY);
    // YShown values widen the y axis without being drawn.
    for (double v : plot.YShown)
        ry.Add(v, plot.LogY);
    rx.Pad(plot.LogX);
    ry.Pad(plot.LogY);
    QAbstractAxis* x = MakeAxis(plot.LogX, rx, ProtocolText(plot.XLabel));
    QAbstractAxis* y = MakeAxis(plot.LogY, ry, ProtocolText(plot.YLabel));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // One colour counter serves lines and scatter series alike, so the nth series gets Color(n)
    // whatever its kind.
    size_t n = 0;
    for (const protocols::TSeries& s : plot.Series) {
        QXYSeries* series;
        if (s.Line) {
            auto* line = new QLineSeries;
            line->setPen(QPen(Color(n), 1.5));
            series = line;
        } else {
            auto* points = new QScatterSeries;
            points->setMarkerSize(7);
            points->setColor(Color(n));
            points->setBorderColor(Color(n).darker(130));
            series = points;
        }
        ++n;
        series->setName(ProtocolText(s.Name));
        // The same pairing and log filter as the range loop, plus a finiteness check, since the
        // series takes the values directly.
        for (size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i)
            if ((!plot.LogX || s.X[i] > 0) && (!plot.LogY || s.Y[i] > 0) && std::isfinite(s.X[i]) &&
                std::isfinite(s.Y[i]))
                series->append(s.X[i], s.Y[i]);
        Attach(*chart, series, x, y);
    }
    for (const protocols::TReferenceLine& r : plot.References) {
        auto* line = new QLineSeries;
        line->setPen(QPen(QColor(110, 110, 110), 1, Qt::DashLine));
        QString label = ProtocolText(r.Label);
        if (r.LabelNumber)
            label = label.arg(PageNumber(*r.LabelNumber, decimalSeparator));
        line->setName(label + u' ' + PageNumber(r.Value, decimalSeparator));
        if (r.Vertical) {
            // The line runs between the padded ends of the other axis, so it crosses the whole
            // plot.
            line->append(r.Value, ry.Lo);
            line->append(r.Value, ry.Hi);
        } else {
            line->append(rx.Lo, r.Value);
            line->append(rx.Hi, r.Value);
        }
        Attach(*chart, line, x, y);
    }
    return chart;
}

// Same palette and wrap-around as the chart lines, so a colour shown outside the chart matches its
// set.
QColor SweepSetColor(size_t set) {
    return Color(set);
}

QChart* MakeSweepsChart(const protocols::TTraceSet& sweeps, char decimalSeparator) {
    // An empty `shown` vector means every set is shown. With one set, `several` is false, so this
    // draws per-trace colours and names.
    return MakeSweepsChart(std::vector<protocols::TTraceSet>{sweeps}, {}, decimalSeparator);
}

QChart* MakeSweepsChart(const std::vector<protocols::TTraceSet>& sets,
                        const std::vector<bool>& shown, char decimalSeparator) {
    // Used when `sets` is empty, so the title, unit and time label fall back to their defaults.
    const protocols::TTraceSet empty;
    const protocols::TTraceSet& sweeps = sets.empty() ? empty : sets.front();
    const bool several = sets.size() > 1;
    // Sets past the end of `shown` count as shown.
    auto isShown = [&](size_t set) { return set >= shown.size() || shown[set]; };
    // A chart of several sets has no title; each set's title goes into the legend instead.
    QChart* chart = NewChart(several ? QString() : ProtocolText(sweeps.Title));
    TRange rx, ry;
    for (size_t k = 0; k < sets.size(); ++k) {
        if (!isShown(k))
            continue;
        const protocols::TTraceSet& set = sets[k];
        size_t longest = 0;
        for (const auto& t : set.Traces) {
            longest = std::max(longest, t.size());
            for (double v : t)
                ry.Add(v, false);
        }
        rx.Add(set.StartMs, false);
        // A set with no samples still adds one interval past its start, so its x range has a
        // width.
        rx.Add(set.StartMs + (longest > 0 ? longest - 1 : 1) * set.IntervalMs, false);
    }
    if (!ry.Empty()) {
        // Whole tens of mV.
        ry.Lo = std::floor(ry.Lo / 10) * 10 - 5;
        ry.Hi = std::ceil(ry.Hi / 10) * 10 + 5;
    } else {
        ry.Pad(false);
    }
    // Pad is used only for an empty or zero-width x range; a real one keeps its exact ends before
    // rounding.
    if (rx.Empty() || rx.Hi <= rx.Lo)
        rx.Pad(false);
    // Whole ms at the ends.
    rx.Lo = std::floor(rx.Lo);
    rx.Hi = std::ceil(rx.Hi);
    QAbstractAxis* x = MakeAxis(
        false, rx,
        sweeps.TimeLabel.empty()
            ? QCoreApplication::translate("tavrel::protocols", "time from the first pulse (ms)")
            : ProtocolText(sweeps.TimeLabel));
    // The cast is valid because MakeAxis with log = false always builds a QValueAxis. NiceTicks
    // then replaces its 5-tick spacing with about 4.
    auto* y = static_cast<QValueAxis*>(
        MakeAxis(false, ry,
                 sweeps.Unit.empty() ? QStringLiteral("mV") : QString::fromStdString(sweeps.Unit)));
    NiceTicks(*y, ry.Lo, ry.Hi, 4);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (size_t set = 0; set < sets.size(); ++set) {
        if (!isShown(set))
            continue;
        const protocols::TTraceSet& traces = sets[set];
        for (size_t k = 0; k < traces.Traces.size(); ++k) {
            auto* line = new QLineSeries;
            // Several sets take one colour per set; a single set takes one colour per trace.
            line->setPen(QPen(Color(several ? set : k), 1));
            if (!several)
                line->setName(k < traces.LabelValues.size()
                                  ? PageNumber(traces.LabelValues[k], decimalSeparator) + u' ' +
                                        QString::fromStdString(traces.LabelUnit)
                                  : QString());
            else if (k == 0)
                line->setName(ProtocolText(traces.Title));
            QList<QPointF> points;
            const auto& t = traces.Traces[k];
            points.reserve(static_cast<qsizetype>(t.size()));
            for (size_t i = 0; i < t.size(); ++i)
                points.append(
                    QPointF(traces.StartMs + static_cast<double>(i) * traces.IntervalMs, t[i]));
            // Replacing all points at once avoids appending them one by one.
            line->replace(points);
            Attach(*chart, line, x, y);
        }
    }
    chart->legend()->setFont(PixelFont(9));
    // A set names itself once: its other traces stay out of the legend.
    if (several)
        for (QLegendMarker* marker : chart->legend()->markers())
            marker->setVisible(!marker->label().isEmpty());
    return chart;
}

// The chart must not belong to another scene while it is lent here. It is removed before the scene
// is destroyed, because a QGraphicsScene deletes the items it still holds, and the chart stays the
// caller's.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target, const QSizeF& size) {
    QGraphicsScene scene;
    scene.addItem(&chart);
    // Laying the chart out at `size` and then rendering the scene rect into `target` scales the
    // whole picture, text included.
    chart.setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(&painter, target, scene.sceneRect());
    scene.removeItem(&chart);
}

QString SummaryText(const protocols::TResult& result, char decimalSeparator, bool details) {
    QStringList parts;
    for (const protocols::TSummaryItem& item : result.Summary) {
        // An item belongs either to the main line or to the detail line, never to both.
        if (item.Detail != details)
            continue;
        // An item with page text is shown as that text alone, and an empty page text drops the
        // item.
        if (item.PageText) {
            if (!item.PageText->empty())
                parts << ProtocolText(*item.PageText);
            continue;
        }
        // The key stands in for an empty label and goes through translation like a label.
        QString label = ProtocolText(item.Label.empty() ? item.Key : item.Label);
        if (item.LabelNumber)
            label = label.arg(PageNumber(*item.LabelNumber, decimalSeparator));
        if (!item.Value) {
            // A missing value reads as "<label> none" in the user's language.
            parts << QCoreApplication::translate("tavrel::protocols", "%1 none").arg(label);
            continue;
        }
        QString value = PageNumber(*item.Value, decimalSeparator);
        if (!item.Unit.empty())
            value += u' ' + QString::fromStdString(item.Unit);
        parts << label + u' ' + value;
    }
    QString text = parts.join(QStringLiteral(", "));
    // The failure leads the main line only: "<failure>: <items>", or the failure alone when no
    // items remain.
    if (result.Failure && !details) {
        const QString failure = ProtocolText(*result.Failure);
        text = text.isEmpty() ? failure : failure + QStringLiteral(": ") + text;
    }
    return text;
}

// Six significant digits, one more than on the page, so that a typed value is not rounded when
// written back.
QString FormatValues(const std::vector<double>& values, char decimalSeparator) {
    QStringList words;
    for (double v : values)
        words << PageNumber(v, decimalSeparator, 6);
    return words.join(u' ');
}

} // namespace tavrel
