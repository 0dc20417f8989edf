// A chart set up as the program sets up its own, and mouse events delivered the way Qt delivers
// them, for the mouse and zoom tests.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include <cmath>
#include <vector>

#include "ScopeDisplay.h"

// Channels of -1024..1023 within -2048..2047, a window of 1000 points, samples of a slow sine.
class ChartFixture {
public:
    explicit ChartFixture(int channels = 1, QSize size = QSize(409, 393), bool zeroData = false) {
        d.resize(size);
        d.SetNumChannels(channels);
        d.SetMaxPoints(1000);
        d.SetXMin(0);
        d.SetXMax(999);
        d.SetMinADCValue(-2048);
        d.SetMaxADCValue(2047);
        for (int ch = 0; ch < channels; ++ch) {
            d.SetYMin(ch, -1024);
            d.SetYMax(ch, 1023);
        }
        samples.resize(static_cast<std::size_t>(1000 * channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = zeroData ? 0 : static_cast<qint16>(600 * std::sin(i * 0.01));
        d.SetDataBuf(samples.data(), samples.size() * sizeof(qint16));
        d.SetNumPoints(1000);
        d.show();
        if (!QTest::qWaitForWindowExposed(&d))
            qWarning("chart window not exposed");
        d.Paint();
    }

    // Runs the full paint if one is due and shows the picture, as the event loop would.
    void settle() { d.repaint(); }

    // Pixel of sample x (channel 0) and of ADC value y on channel ch.
    int px(float x) { return d.XToScreenCoord(0, x); }
    int py(float y, int ch = 0) { return d.YToScreenCoord(ch, y); }

    TScopeDisplay d;
    std::vector<qint16> samples;
};

namespace mouse {

inline void send(TScopeDisplay& d, QEvent::Type type, QPoint p, Qt::MouseButton button,
                 Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(d.mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&d, &e);
}

inline void press(TScopeDisplay& d, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    send(d, QEvent::MouseButtonPress, p, b, b);
}
inline void release(TScopeDisplay& d, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    send(d, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}
// Qt's event in place of the second press of a double click.
inline void doubleClickPress(TScopeDisplay& d, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    send(d, QEvent::MouseButtonDblClick, p, b, b);
}
inline void move(TScopeDisplay& d, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    send(d, QEvent::MouseMove, p, Qt::NoButton, held);
}
inline void click(TScopeDisplay& d, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    press(d, p, b);
    release(d, p, b);
}
// The whole double click as Qt delivers it: press, release, double-click, release.
inline void doubleClick(TScopeDisplay& d, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    click(d, p, b);
    doubleClickPress(d, p, b);
    release(d, p, b);
}
// Press at from, move in steps to to with the button held, release there.
inline void drag(TScopeDisplay& d, QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton) {
    press(d, from, b);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        move(d, from + (to - from) * i / steps, b);
    release(d, to, b);
}

} // namespace mouse

// Mismatches between shown and the clean picture with exactly one inversion inside band (corners
// inclusive) and none outside; an empty band expects the clean picture. Returns a description of
// the first mismatch and their number, or an empty string.
inline QString BandMismatch(const QImage& shown, const QImage& clean, QRect band) {
    if (shown.size() != clean.size())
        return QStringLiteral("sizes differ");
    const QRect r = band.normalized();
    int bad = 0;
    QString first;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = clean.pixel(x, y) & 0xFFFFFF;
            const QRgb expect = r.contains(x, y) ? (~c & 0xFFFFFF) : c;
            if ((shown.pixel(x, y) & 0xFFFFFF) != expect) {
                if (bad++ == 0)
                    first = QStringLiteral("(%1,%2) %3 expected %4")
                                .arg(x)
                                .arg(y)
                                .arg(shown.pixel(x, y) & 0xFFFFFF, 6, 16)
                                .arg(expect, 6, 16);
            }
        }
    }
    return bad ? QStringLiteral("%1 pixels differ, first %2").arg(bad).arg(first) : QString();
}
