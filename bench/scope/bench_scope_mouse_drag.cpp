// What one mouse move costs on the chart: a cursor drag step from Qt's event to the picture on
// screen, a zoom-band step, and a hover over the cursors, at the program's size and full HD.
#include "ScopeDisplay.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPoints = 1000;

// The chart as the main window sets it up: one channel, 1000 points of an action potential
// train, a zero-level cursor and a readout cursor, grid and buttons.
struct Chart {
    std::vector<std::int16_t> buf;
    TScopeDisplay d;
    Chart(int w, int h) : buf(kPoints) {
        for (int i = 0; i < kPoints; ++i) {
            const double phase = std::fmod(i, 250.0);
            const double spike = phase < 20 ? 1000 * std::exp(-phase / 6.0) : 0;
            buf[i] = static_cast<std::int16_t>(-660 + spike + 8 * std::sin(i * 1.7));
        }
        d.resize(w, h);
        d.SetMaxPoints(kPoints);
        d.SetXMin(0);
        d.SetXMax(kPoints - 1);
        d.SetChanName(0, "Vm");
        d.SetChanUnits(0, "mV");
        d.SetChanScale(0, 200.0f / 2047.0f);
        d.SetMinADCValue(-2048);
        d.SetMaxADCValue(2047);
        d.SetYMin(0, -1024);
        d.SetYMax(0, 1023);
        d.SetTScale(0.12f);
        d.SetTUnits("ms");
        d.AddHorizontalCursor(0, tavrel::scope::RGBColor(255, 0, 0), true, "");
        d.AddVerticalCursor(-1, tavrel::scope::RGBColor(0, 128, 0), "?t?y");
        d.SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
        d.SetNumPoints(kPoints);
        d.SetVertCursor(0, kPoints / 2);
        d.show();
        QApplication::processEvents();
        d.repaint();
    }

    void Send(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), QPointF(p), b, held, Qt::NoModifier);
        QApplication::sendEvent(&d, &e);
    }

    // Hovers over the readout cursor and presses on it.
    void GrabVerticalCursor() {
        const QPoint at(d.XToScreenCoord(0, 500), d.GetChannel(0).Top + 20);
        Send(QEvent::MouseMove, at, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    }

    // The x of step i, sweeping across the plot and back.
    int SweepX(int i) const {
        const TScopeDisplay::TScopeChannel& c = d.GetChannel(0);
        const int span = c.Right - c.Left - 20;
        const int k = i % (2 * span);
        return c.Left + 10 + (k < span ? k : 2 * span - k);
    }
};

// Mouse move -> cursor moved -> ComposeCursorLayer -> screen picture, and the widget's paint
// of that picture (the copy to the window) when Shown is set.
void DragStep(benchmark::State& state, bool shown) {
    Chart c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    c.GrabVerticalCursor();
    const int y = c.d.GetChannel(0).Top + 20;
    int i = 0;
    for (auto _ : state) {
        c.Send(QEvent::MouseMove, QPoint(c.SweepX(i++), y), Qt::LeftButton);
        if (shown)
            c.d.repaint();
        benchmark::DoNotOptimize(c.d.GetScreenImage().constBits());
    }
    if (c.d.GetVertCursor(0) == kPoints / 2)
        state.SkipWithError("the drag did not move the cursor");
    c.Send(QEvent::MouseButtonRelease, QPoint(c.SweepX(i), y), Qt::NoButton);
}

void BM_DragStep(benchmark::State& state) {
    DragStep(state, false);
}
void BM_DragStepShown(benchmark::State& state) {
    DragStep(state, true);
}

// One rubber-band step: erase the band, invert it at the new corner, which runs along the
// diagonal of the strip.
void BM_ZoomBandStep(benchmark::State& state) {
    Chart c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const TScopeDisplay::TScopeChannel ch = c.d.GetChannel(0);
    const QPoint anchor(ch.Left + 5, ch.Top + 5);
    c.Send(QEvent::MouseButtonPress, anchor, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const int x = c.SweepX(i++);
        c.Send(QEvent::MouseMove,
               QPoint(x, ch.Top + 5 + (x - ch.Left) * (ch.Bottom - ch.Top) / (ch.Right - ch.Left)),
               Qt::LeftButton);
        benchmark::DoNotOptimize(c.d.GetScreenImage().constBits());
    }
    if (c.d.GetZoomRectCount() < 2)
        state.SkipWithError("no band was drawn");
    c.Send(QEvent::MouseButtonRelease, anchor, Qt::NoButton);
}

// A move with no button held: the hit tests and the pointer shape.
void BM_HoverStep(benchmark::State& state) {
    Chart c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int y = c.d.GetChannel(0).Top + 20;
    int i = 0;
    for (auto _ : state)
        c.Send(QEvent::MouseMove, QPoint(c.SweepX(i++), y), Qt::NoButton);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({409, 393})->Args({1920, 1080});
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_DragStep)->Apply(Sizes);
BENCHMARK(BM_DragStepShown)->Apply(Sizes);
BENCHMARK(BM_ZoomBandStep)->Apply(Sizes);
BENCHMARK(BM_HoverStep)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
