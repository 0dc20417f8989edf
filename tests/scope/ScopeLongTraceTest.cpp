// Long traces: with more samples than pixel columns the chart draws each column's run from the
// lowest to the highest sample. The picture must be the one a drawing of every sample makes, at
// every screen scale (CTest runs this at 1, 1.5 and 2).
#include <QtTest>

#include "ScopeCanvas.h"
#include "ScopeDisplay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace tavrel::scope;

namespace {

constexpr QRgb Trace = 0xFF0000FFu; // the default trace colour, blue

bool IsTrace(QRgb p) {
    return (p | 0xFF000000u) == Trace;
}

// The trace as a polyline through every sample, on a white image, with the chart's own canvas
// and mapping.
QImage FullDrawing(const TScopeDisplay& d, const std::vector<std::int16_t>& samples) {
    QImage img(d.GetScreenImage().size(), QImage::Format_RGB32);
    img.setDevicePixelRatio(d.GetScreenImage().devicePixelRatio());
    img.fill(Qt::white);
    TScopeChannel rec = d.GetChannel(0);
    const XMapping xm(rec, d.XMin(), d.XMax());
    const YMapping ym(rec);
    const int last = std::min<int>(d.XMax(), static_cast<int>(samples.size()) - 1);
    std::vector<QPoint> pts;
    for (int i = d.XMin(); i <= last; ++i)
        pts.emplace_back(xm(i), ym(samples[static_cast<size_t>(i)]));
    QPainter p(&img);
    TScopeCanvas c(p);
    c.SetPenColor(RGBColor(0, 0, 255));
    c.Polyline(pts.data(), static_cast<int>(pts.size()));
    return img;
}

// Trace pixels of the full drawing that the chart also has, as a fraction.
double Covered(const QImage& chart, const QImage& full) {
    long long total = 0;
    long long found = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            if (!IsTrace(full.pixel(x, y)))
                continue;
            ++total;
            found += IsTrace(chart.pixel(x, y));
        }
    }
    return total ? static_cast<double>(found) / static_cast<double>(total) : 0.0;
}

// A 20 Hz train of action potentials at 0.12 ms a sample: rest at -65 mV, a 2 ms spike to
// +40 mV, in ADC steps of 0.0977 mV. Returns the peak sample of every spike.
std::vector<int> ActionPotentialTrain(std::vector<std::int16_t>& s) {
    const double mvPerStep = 0.0977039560675621;
    const double period = 50.0 / 0.12;
    std::vector<int> peaks;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = std::fmod(static_cast<double>(i), period) * 0.12; // ms since the spike
        double v = -65.0;
        if (t < 1.0)
            v = -65.0 + 105.0 * t;
        else if (t < 2.0)
            v = 40.0 - 120.0 * (t - 1.0);
        else if (t < 10.0)
            v = -80.0 + 15.0 * (t - 2.0) / 8.0;
        s[i] = static_cast<std::int16_t>(std::lround(v / mvPerStep));
    }
    for (int k = 0;; ++k) {
        const auto from = static_cast<size_t>(std::ceil(k * period));
        const auto to = std::min(static_cast<size_t>(std::ceil((k + 1) * period)), s.size());
        if (from >= s.size())
            break;
        const auto top = std::max_element(s.begin() + from, s.begin() + to);
        peaks.push_back(static_cast<int>(top - s.begin()));
    }
    return peaks;
}

} // namespace

class ScopeLongTraceTest : public QObject {
    Q_OBJECT
private slots:
    void sameAsFullDrawing_data();
    void sameAsFullDrawing();
    void shortTraceDrawsEverySample();
};

void ScopeLongTraceTest::sameAsFullDrawing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("noise 100k, window size") << "noise" << 100000 << 409 << 393;
    QTest::newRow("noise 100k, full HD") << "noise" << 100000 << 1920 << 1080;
    QTest::newRow("AP train 120 s, window size") << "ap" << 1000000 << 409 << 393;
    QTest::newRow("AP train 120 s, full HD") << "ap" << 1000000 << 1920 << 1080;
}

void ScopeLongTraceTest::sameAsFullDrawing() {
    QFETCH(QString, kind);
    QFETCH(int, points);
    QFETCH(int, width);
    QFETCH(int, height);

    std::vector<std::int16_t> s(static_cast<size_t>(points));
    std::vector<int> peaks;
    if (kind == "noise") {
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0.0, 150.0);
        for (auto& v : s)
            v = static_cast<std::int16_t>(std::clamp(std::lround(noise(gen)), -1024L, 1023L));
    } else {
        peaks = ActionPotentialTrain(s);
    }
    TScopeDisplay d;
    d.resize(width, height);
    d.SetMaxPoints(points);
    d.SetXMin(0);
    d.SetXMax(points - 1);
    d.SetYMin(0, -1024);
    d.SetYMax(0, 1023);
    d.SetDisplayGrid(false);
    d.SetDataBuf(s.data(), s.size() * sizeof(std::int16_t));
    d.SetNumPoints(points);
    d.Paint();
    const QImage chart = d.GetScreenImage();
    // The run at a screen scale draws at that scale.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(chart.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QImage full = FullDrawing(d, s);

    const double covered = Covered(chart, full);
    QVERIFY2(covered >= 0.99, qPrintable(QString::number(covered)));

    // Every spike reaches its summit in its column.
    TScopeChannel rec = d.GetChannel(0);
    const XMapping xm(rec, d.XMin(), d.XMax());
    const YMapping ym(rec);
    for (int peak : peaks) {
        // The summit's logical pixel starts at this device pixel (any screen scale).
        const qreal dpr = chart.devicePixelRatio();
        const QPoint summit(static_cast<int>(xm(peak) * dpr),
                            static_cast<int>(ym(s[static_cast<size_t>(peak)]) * dpr));
        QVERIFY2(IsTrace(chart.pixel(summit)),
                 qPrintable(QStringLiteral("spike at sample %1 lost").arg(peak)));
    }
}

void ScopeLongTraceTest::shortTraceDrawsEverySample() {
    // Fewer samples than columns: every sample is a vertex, as before.
    std::vector<std::int16_t> s(300);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>((i % 7) * 100 - 300);
    TScopeDisplay d;
    d.resize(1000, 400);
    d.SetMaxPoints(300);
    d.SetXMax(299);
    d.SetYMin(0, -1024);
    d.SetYMax(0, 1023);
    d.SetDisplayGrid(false);
    d.SetDataBuf(s.data(), s.size() * sizeof(std::int16_t));
    d.SetNumPoints(300);
    d.Paint();
    const QImage chart = d.GetScreenImage();
    // The run at a screen scale draws at that scale.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(chart.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QImage full = FullDrawing(d, s);
    QCOMPARE(Covered(chart, full), 1.0);
}

QTEST_MAIN(ScopeLongTraceTest)
#include "ScopeLongTraceTest.moc"
