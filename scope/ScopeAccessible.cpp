/*
 * Gives a TScopeDisplay an accessibility interface with the chart role, whose description is
 * rebuilt on each request from the display's visible channels, time window and vertical cursor
 * readouts. InstallScopeAccessibility registers Factory with Qt. Qt then calls Factory for each
 * object it needs an interface for, and Factory wraps only TScopeDisplay objects in
 * TScopeAccessible. TScopeAccessible asks the base widget's text first, so a name or description
 * set explicitly on the widget wins over the generated one.
 */
#include "ScopeAccessible.h"

#include "Format.h"
#include "ScopeDisplay.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QStringList>

namespace tavrel::scope {

namespace {

// Enough digits for a time on the chart, none of a float's representation error; the chart's
// decimal separator.
QString Number(double v, char decimalSeparator) {
    return QString::fromStdString(tavrel::text::FormatSignificant(v, 6, decimalSeparator));
}

class TScopeAccessible : public QAccessibleWidget {
public:
    explicit TScopeAccessible(TScopeDisplay* Display)
        : QAccessibleWidget(Display, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (!own.isEmpty())
            return own;
        // The cast holds because Factory creates this interface only for objects that qobject_cast
        // has confirmed to be a TScopeDisplay.
        const auto& d = static_cast<const TScopeDisplay&>(*widget());
        if (t == QAccessible::Name)
            return QCoreApplication::translate("TScopeDisplay", "Chart");
        if (t == QAccessible::Description)
            return AccessibleDescription(d);
        return own;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* d = qobject_cast<TScopeDisplay*>(object))
        return new TScopeAccessible(d);
    // Null tells Qt this factory does not handle the object, so every other widget keeps its usual
    // interface.
    return nullptr;
}

} // namespace

QString AccessibleDescription(const TScopeDisplay& Display) {
    QStringList channels;
    for (int ch = 0; ch < Display.NumChannels(); ++ch) {
        if (!Display.GetChanVisible(ch))
            continue;
        const QString units = Display.GetChanUnits(ch);
        channels << (units.isEmpty()
                         ? Display.GetChanName(ch)
                         : QStringLiteral("%1 (%2)").arg(Display.GetChanName(ch), units));
    }
    QString s = channels.join(QStringLiteral(", "));
    const double t = Display.TScale();
    const int first = Display.XOffset();
    // Example: XOffset 100, TScale 0.001 and NumPoints 500 give a span of 100 × 0.001 = 0.1 to 600
    // × 0.001 = 0.6 in the display's time units.
    if (Display.NumPoints() <= 0)
        s += QCoreApplication::translate("TScopeDisplay", ", nothing recorded in view");
    else
        s += QCoreApplication::translate("TScopeDisplay", ", %1 to %2 %3 shown")
                 .arg(Number(first * t, Display.DecimalSeparator()),
                      Number((first + Display.NumPoints()) * t, Display.DecimalSeparator()),
                      Display.TUnits());
    for (int c = 0; c < Display.NumVerticalCursors(); ++c) {
        QStringList readouts;
        for (int ch = 0; ch < Display.NumChannels(); ++ch) {
            // simplified() folds the line breaks and runs of spaces of a multi-line readout into
            // single spaces. Empty readouts are dropped, so a cursor with none adds no "cursor"
            // part at all.
            const QString r = Display.GetVertCursorReadout(c, ch).simplified();
            if (!r.isEmpty())
                readouts << r;
        }
        if (!readouts.isEmpty())
            s += QCoreApplication::translate("TScopeDisplay", "; cursor: %1")
                     .arg(readouts.join(QStringLiteral(", ")));
    }
    return s;
}

void InstallScopeAccessibility() {
    // The function-local flag makes every call after the first do nothing, so Qt holds one copy of
    // the factory.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(Factory);
        installed = true;
    }
}

} // namespace tavrel::scope
