// The chart's drawing costs while recording: a full paint, one new point, one cursor drag step;
// and, when the peer chart library is installed, its redraw of the same trace beside ours.
#include "ScopeDisplay.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#ifdef TAVREL_HAVE_PEER_CHART
#include <qcustomplot.h>
#endif

namespace {

constexpr int kPoints = 1000;

std::vector<std::int16_t> Trace() {
    // An action potential train over a little noise, as the recorder shows it.
    std::vector<std::int16_t> v(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double phase = std::fmod(i, 250.0);
        const double spike = phase < 20 ? 1000 * std::exp(-phase / 6.0) : 0;
        v[i] = static_cast<std::int16_t>(-660 + spike + 8 * std::sin(i * 1.7));
    }
    return v;
}

// The chart as the main window sets it up: one channel in mV, 1000 points, a zero-level cursor
// and a readout cursor, grid and buttons.
struct Chart {
    std::vector<std::int16_t> buf = Trace();
    TScopeDisplay d;
    Chart(int w, int h) {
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
        d.Paint();
    }
};

void BM_Paint(benchmark::State& state) {
    Chart c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        c.d.Paint();
        benchmark::DoNotOptimize(c.d.GetScreenImage().constBits());
    }
}
BENCHMARK(BM_Paint)->Args({409, 393})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A full paint of a long window at full HD: 1k, 100k and 1M points of an action potential
// train (120 s at 0.12 ms a point). The 1k paint in the same run is the yardstick: a long span
// should cost about the same, since it is drawn per pixel column. Run with QT_SCALE_FACTOR=2
// for the same figures on a screen at 200 %.
void BM_PaintLongSpan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::int16_t> buf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double phase = std::fmod(i, 416.7); // 20 Hz
        const double spike = phase < 20 ? 1000 * std::exp(-phase / 6.0) : 0;
        buf[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(-660 + spike + 8 * std::sin(i * 1.7));
    }
    TScopeDisplay d;
    d.resize(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    d.SetMaxPoints(n);
    d.SetXMin(0);
    d.SetXMax(n - 1);
    d.SetChanName(0, "Vm");
    d.SetChanUnits(0, "mV");
    d.SetChanScale(0, 200.0f / 2047.0f);
    d.SetYMin(0, -1024);
    d.SetYMax(0, 1023);
    d.SetTScale(0.12f);
    d.SetTUnits("ms");
    d.AddHorizontalCursor(0, tavrel::scope::RGBColor(255, 0, 0), true, "");
    d.AddVerticalCursor(-1, tavrel::scope::RGBColor(0, 128, 0), "?t?y");
    d.SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
    d.SetNumPoints(n);
    d.Paint();
    for (auto _ : state) {
        d.Paint();
        benchmark::DoNotOptimize(d.GetScreenImage().constBits());
    }
}
BENCHMARK(BM_PaintLongSpan)
    ->Args({1000, 1920, 1080})
    ->Args({100000, 1920, 1080})
    ->Args({1000000, 1920, 1080})
    ->Args({1000000, 409, 393})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DisplayNewPoints(benchmark::State& state) {
    Chart c(409, 393);
    c.d.SetNumPoints(500);
    c.d.Paint();
    int n = 500;
    for (auto _ : state) {
        if (++n > kPoints) {
            n = 501;
            c.d.SetNumPoints(500);
        }
        c.d.DisplayNewPoints(n);
    }
}
BENCHMARK(BM_DisplayNewPoints)->Unit(benchmark::kMicrosecond);

void BM_ComposeCursorLayer(benchmark::State& state) {
    Chart c(409, 393);
    int pos = 100;
    for (auto _ : state) {
        pos = pos >= 900 ? 100 : pos + 3;
        c.d.SetVertCursor(0, pos);
        c.d.ComposeCursorLayer();
        benchmark::DoNotOptimize(c.d.GetScreenImage().constBits());
    }
}
BENCHMARK(BM_ComposeCursorLayer)->Unit(benchmark::kMillisecond);

#ifdef TAVREL_HAVE_PEER_CHART
// The peer redraws one 1000-point channel with axes, labels and a dotted grid into its own
// off-screen buffers.
void BM_PeerReplot(benchmark::State& state) {
    QCustomPlot plot;
    plot.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<std::int16_t> v = Trace();
    QVector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        x[i] = i * 0.12;
        y[i] = v[i] * (200.0 / 2047.0);
    }
    plot.addGraph();
    plot.graph(0)->setData(x, y, true);
    plot.graph(0)->setPen(QPen(Qt::blue));
    plot.xAxis->setLabel("t (ms)");
    plot.yAxis->setLabel("Vm (mV)");
    plot.xAxis->setRange(0, 999 * 0.12);
    plot.yAxis->setRange(-100, 100);
    plot.xAxis->grid()->setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
    plot.yAxis->grid()->setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
    // Shown (off screen) so that its buffers take the widget's size.
    plot.show();
    QApplication::processEvents();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state) {
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_PeerReplot)->Args({409, 393})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_PeerToPixmap(benchmark::State& state) {
    QCustomPlot plot;
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    plot.resize(w, h);
    const std::vector<std::int16_t> v = Trace();
    QVector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        x[i] = i * 0.12;
        y[i] = v[i] * (200.0 / 2047.0);
    }
    plot.addGraph();
    plot.graph(0)->setData(x, y, true);
    plot.xAxis->setLabel("t (ms)");
    plot.yAxis->setLabel("Vm (mV)");
    plot.xAxis->setRange(0, 999 * 0.12);
    plot.yAxis->setRange(-100, 100);
    plot.xAxis->grid()->setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
    plot.yAxis->grid()->setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
    for (auto _ : state) {
        QPixmap p = plot.toPixmap(w, h);
        benchmark::DoNotOptimize(p.cacheKey());
    }
}
BENCHMARK(BM_PeerToPixmap)->Args({409, 393})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) {
    // Off screen, with the same fonts everywhere.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
