// Measures on synthetic traces whose peak, width and rise are known, the bath read from
// marker texts, detection without a stimulus log, the table as text, and sweeps.
#include <QtTest>

#include <string>
#include <vector>

#include "Analysis.h"

using namespace tavrel::analysis;
using tavrel::TMarker;

namespace {

// 0.1 mV per unit and 0.1 ms per sample keep every figure of the shapes below exact.
constexpr double Scale = 0.1;
constexpr double Dt = 0.1;

// A response shape: rest at `base` up to and including sample `onset`, a straight rise over
// `rise` samples to `peak`, a straight fall over `fall` samples to `ahp`, which is held for
// 20 samples, then rest again. All in mV; `length` samples in all.
struct TShape {
    double base = -70, peak = 40, ahp = -80;
    int onset = 100, rise = 4, fall = 8, length = 400;
};

std::vector<int16_t> Make(const TShape& s) {
    std::vector<int16_t> x(static_cast<size_t>(s.length), static_cast<int16_t>(s.base / Scale));
    auto set = [&](int i, double mv) {
        if (i >= 0 && i < s.length)
            x[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(mv / Scale));
    };
    for (int k = 1; k <= s.rise; ++k)
        set(s.onset + k, s.base + (s.peak - s.base) * k / s.rise);
    const int p = s.onset + s.rise;
    for (int k = 1; k <= s.fall; ++k)
        set(p + k, s.peak + (s.ahp - s.peak) * k / s.fall);
    for (int k = 1; k <= 20; ++k)
        set(p + s.fall + k, s.ahp);
    return x;
}

// 60 pF: the 6 nA pulses below can move the membrane by at most 10 mV a sample.
constexpr double CapacitancePF = 60;
const TBath Fresh{145, 5, {}};

TTrace Trace(const std::vector<int16_t>& x, double scale = Scale, double dt = Dt) {
    return {x, scale, dt, CapacitancePF, Fresh, 0.04};
}

std::vector<TResponse> Analyse(const std::vector<int16_t>& x, const std::vector<TStimulusEvent>& ev,
                               const std::vector<TMarker>& markers = {}) {
    return AnalyseResponses(Trace(x), markers, std::span<const TStimulusEvent>(ev));
}

// One logged pulse whose onset instant is sample `onset`.
std::vector<TStimulusEvent> PulseAt(int onset) {
    return {{onset + 1, 6.0, 1.5}};
}

QString Opt(const std::optional<double>& v) {
    return v ? QString::number(*v, 'f', 4) : QStringLiteral("-");
}

} // namespace

class ResponsesTest : public QObject {
    Q_OBJECT
private slots:
    void measures_data();
    void measures();
    void windowsEndAtTheNextOnset();
    void missingMeasuresStayEmpty();
    void bath_data();
    void bath();
    void bathOfEachRow();
    void detection_data();
    void detection();
    void detectedRowsAreMarked();
    void csv();
    void tabText();
    void between();
    void sweep_data();
    void sweep();
    void overlay();
};

void ResponsesTest::measures_data() {
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("peak");
    QTest::addColumn<int>("ahp");
    QTest::addColumn<int>("rise");
    QTest::addColumn<int>("fall");
    QTest::addColumn<bool>("fired");
    QTest::addColumn<double>("ahpSeen");

    // Slopes are whole tenths of a mV a sample, so every sample is exact.
    QTest::newRow("action potential") << -70 << 40 << -80 << 4 << 8 << true << -80.0;
    // The pulse alone can move the membrane 10 mV a sample: 12.5 mV a sample is 25 V/s of
    // inward ionic current, regeneration; 10 mV a sample is what the stimulus gives.
    QTest::newRow("slow, wide") << -70 << 30 << -75 << 8 << 30 << true << -75.0;
    QTest::newRow("as fast as the pulse") << -70 << 30 << -75 << 10 << 30 << false << -75.0;
    QTest::newRow("subthreshold") << -70 << -50 << -72 << 4 << 4 << false << -72.0;
    QTest::newRow("peak just at -20 mV") << -70 << -20 << -70 << 5 << 4 << false << -70.0;
    // A membrane already above -20 mV crosses nothing, however high it goes.
    QTest::newRow("depolarised rest") << -10 << 30 << -15 << 4 << 5 << false << -15.0;
    // No dip below rest: the lowest point after the peak is rest itself.
    QTest::newRow("no undershoot") << -70 << 20 << -70 << 2 << 12 << true << -70.0;
}

void ResponsesTest::measures() {
    QFETCH(int, base);
    QFETCH(int, peak);
    QFETCH(int, ahp);
    QFETCH(int, rise);
    QFETCH(int, fall);
    QFETCH(bool, fired);
    QFETCH(double, ahpSeen);
    TShape s;
    s.base = base, s.peak = peak, s.ahp = ahp, s.rise = rise, s.fall = fall;
    const auto x = Make(s);
    const auto rows = Analyse(x, PulseAt(s.onset));
    QCOMPARE(rows.size(), size_t{1});
    const TResponse& r = rows[0];
    QCOMPARE(r.OnsetSample, s.onset);
    QCOMPARE(r.OnsetMs, s.onset * Dt);
    QVERIFY(!r.Detected);
    QCOMPARE(r.StimulusNA.value(), 6.0);
    QCOMPARE(r.DurationMs.value(), 1.5);
    QCOMPARE(r.BaselineMV.value(), double(base));
    QCOMPARE(r.PeakMV.value(), double(peak));
    QCOMPARE(r.PeakSample.value(), s.onset + rise);
    QCOMPARE(r.AmplitudeMV.value(), double(peak - base));
    QCOMPARE(r.TimeToPeakMs.value(), rise * Dt);
    // Straight sides: half way up the rise, and down the fall towards the undershoot until
    // half the amplitude is lost.
    const double halfWidth = (rise / 2.0 + fall * ((peak - base) / 2.0) / (peak - ahp)) * Dt;
    QVERIFY2(qAbs(r.HalfWidthMs.value() - halfWidth) < 1e-9, qPrintable(Opt(r.HalfWidthMs)));
    QVERIFY2(qAbs(r.MaxRiseVPerS.value() - double(peak - base) / rise / Dt) < 1e-9,
             qPrintable(Opt(r.MaxRiseVPerS)));
    QCOMPARE(r.AhpMV.value(), ahpSeen);
    QCOMPARE(r.Fired.value(), fired);
}

// In a train the next pulse's action potential follows within the 10 ms windows; it must not
// become the peak or the undershoot of the response before it.
void ResponsesTest::windowsEndAtTheNextOnset() {
    TShape small;
    small.peak = -55, small.ahp = -70, small.rise = 5, small.fall = 5;
    auto x = Make(small);
    TShape big; // 3 ms later, well inside the first response's windows
    big.onset = small.onset + 30;
    const auto y = Make(big);
    std::copy(y.begin() + big.onset, y.end(), x.begin() + big.onset);
    const std::vector<TStimulusEvent> ev = {{small.onset + 1, 6, 1.5}, {big.onset + 1, 6, 1.5}};
    const auto rows = Analyse(x, ev);
    QCOMPARE(rows.size(), size_t{2});
    QCOMPARE(rows[0].PeakMV.value(), -55.0);
    QCOMPARE(rows[0].Fired.value(), false);
    QCOMPARE(rows[0].AhpMV.value(), -70.0);
    QCOMPARE(rows[1].PeakMV.value(), 40.0);
    QCOMPARE(rows[1].Fired.value(), true);
}

// What cannot be measured is left empty, never 0: a flat trace has no rise and no width, a
// pulse at the very start has no baseline, one past the end has nothing at all.
void ResponsesTest::missingMeasuresStayEmpty() {
    TShape flat;
    flat.peak = flat.base, flat.ahp = flat.base;
    const auto x = Make(flat);
    const std::vector<TStimulusEvent> ev = {{0, 6, 1.5}, {101, 6, 1.5}, {400, 6, 1.5}, {-5, 1, 1}};
    const auto rows = Analyse(x, ev);
    QCOMPARE(rows.size(), size_t{4});

    const TResponse& early = rows[0]; // logged at -5: before the recording
    QCOMPARE(early.OnsetSample, -6);
    QVERIFY(!early.PeakMV && !early.BaselineMV && !early.Fired && !early.AhpMV);

    const TResponse& first = rows[1]; // began with the first sample: onset -1, no baseline
    QCOMPARE(first.OnsetSample, -1);
    QVERIFY(!first.BaselineMV && !first.AmplitudeMV && !first.HalfWidthMs);
    QCOMPARE(first.PeakMV.value(), -70.0);
    QCOMPARE(first.Fired.value(), false);

    const TResponse& mid = rows[2];
    QCOMPARE(mid.AmplitudeMV.value(), 0.0); // measured, and truly 0
    QVERIFY(!mid.HalfWidthMs);
    QVERIFY(!mid.MaxRiseVPerS);
    QCOMPARE(mid.Fired.value(), false);

    const TResponse& after = rows[3]; // the last sample is its onset: nothing after it
    QCOMPARE(after.OnsetSample, 399);
    QVERIFY(!after.PeakMV && !after.AhpMV && !after.Fired && !after.TimeToPeakMs);
    QVERIFY(!after.BaselineMV);

    // The table writes those as empty cells: "...,6,1.5,,,,,,,,,145,5,,145,5,"
    const std::string csv = ResponsesCsv(std::span(rows).subspan(3, 1));
    QCOMPARE(QString::fromStdString(csv.substr(csv.find('\n') + 1)),
             QStringLiteral("39.900,6,1.5,,,,,,,,,145,5,,145,5,\n"));

    // A trace without usable scale or interval measures nothing rather than dividing by 0.
    const auto none = AnalyseResponses(Trace(x, 0.0), {}, std::span<const TStimulusEvent>(ev));
    QVERIFY(!none[2].PeakMV && !none[2].Fired);
    QVERIFY(DetectOnsets(Trace(x, Scale, 0.0)).empty());
}

void ResponsesTest::bath_data() {
    QTest::addColumn<QStringList>("texts"); // one marker each, at sample 10 x its position
    QTest::addColumn<int>("at");
    QTest::addColumn<double>("na");
    QTest::addColumn<double>("k");
    QTest::addColumn<QString>("drugs");

    QTest::newRow("fresh preparation") << QStringList{} << 0 << 145.0 << 5.0 << "";
    QTest::newRow("standard salt")
        << QStringList{"[Na]=120, [K]=  5 mM"} << 0 << 120.0 << 5.0 << "";
    QTest::newRow("new salt, comma decimals")
        << QStringList{"[Na]=72,5, [K]= 20 mM"} << 0 << 72.5 << 20.0 << "";
    QTest::newRow("float's long form")
        << QStringList{"[Na]=12.6999998092651, [K]=0.25 mM"} << 0 << 12.6999998092651 << 0.25 << "";
    QTest::newRow("marker after onset not yet")
        << QStringList{"[Na]=145, [K]= 20 mM", "[Na]=100, [K]= 50 mM"} << 9 << 145.0 << 20.0 << "";
    QTest::newRow("drug, exponent tidied")
        << QStringList{"TTX= 1E-6 M"} << 0 << 145.0 << 5.0 << "TTX=1E-6 M";
    QTest::newRow("drug, exponent as written")
        << QStringList{"TTX= 1E-006 M"} << 0 << 145.0 << 5.0 << "TTX=1E-6 M";
    QTest::newRow("second dose shows the total")
        << QStringList{"TTX= 1E-6 M", "LID= 0.0005 M", "TTX= 2E-6 M"} << 20 << 145.0 << 5.0
        << "TTX=2E-6 M; LID=0.0005 M";
    QTest::newRow("comma in a dose")
        << QStringList{"DAP= 2,5E-6 M"} << 0 << 145.0 << 5.0 << "DAP=2.5E-6 M";
    QTest::newRow("removal clears all")
        << QStringList{"TTX= 1E-6 M", "DAP= 1E-5 M", "TTX=0, DAP=0 M", "LID= 0.0005 M"} << 20
        << 145.0 << 5.0 << "";
    QTest::newRow("after removal, a new dose")
        << QStringList{"TTX= 1E-6 M", "TTX=0 M", "LID= 0.0005 M"} << 20 << 145.0 << 5.0
        << "LID=0.0005 M";
    QTest::newRow("notes and garbage change nothing")
        << QStringList{"control",   "[Na]=abc, [K]=5 mM", "TTX= M",   "= 1 M",
                       "TTX= -1 M", "[Na]=-3, [K]=5 mM",  "a b= 1 M", "[Na]=1e999, [K]=5 mM"}
        << 70 << 145.0 << 5.0 << "";
}

void ResponsesTest::bath() {
    QFETCH(QStringList, texts);
    QFETCH(int, at);
    QFETCH(double, na);
    QFETCH(double, k);
    QFETCH(QString, drugs);
    std::vector<TMarker> markers;
    for (int i = 0; i < texts.size(); ++i)
        markers.push_back({texts[i].toStdString(), 10 * i});
    const TBath b = BathAt(markers, at, Fresh);
    QCOMPARE(b.NaMM, na);
    QCOMPARE(b.KMM, k);
    TResponse row;
    row.Bath = b;
    QCOMPARE(QString::fromStdString(ResponseCells(row)[13]), drugs);
}

// Each row sees the markers placed up to its onset, also when the list is not in index order
// (a loaded file may hold them so); markers sharing an index apply in list order.
void ResponsesTest::bathOfEachRow() {
    const auto x = Make(TShape{});
    const std::vector<TMarker> markers = {{"TTX= 2E-6 M", 200},
                                          {"TTX= 1E-6 M", 50},
                                          {"[Na]=100, [K]= 10 mM", 100},
                                          {"[Na]=90, [K]= 10 mM", 100}};
    const std::vector<TStimulusEvent> ev = {{11, 6, 1}, {101, 6, 1}, {251, 6, 1}};
    const auto rows = Analyse(x, ev, markers);
    QCOMPARE(rows.size(), size_t{3});
    QCOMPARE(rows[0].Bath, Fresh);
    QCOMPARE(rows[1].Bath, (TBath{90, 10, {{"TTX", 1e-6}}}));
    QCOMPARE(rows[2].Bath, (TBath{90, 10, {{"TTX", 2e-6}}}));
    QCOMPARE(BathAt(markers, 100, Fresh), rows[1].Bath);
}

void ResponsesTest::detection_data() {
    QTest::addColumn<QList<int>>("onsets"); // shapes placed at these onsets
    QTest::addColumn<int>("riseStart");     // steps of this many samples before the rise
    QTest::addColumn<QList<int>>("found");

    QTest::newRow("one") << QList<int>{100} << 0 << QList<int>{100};
    QTest::newRow("three") << QList<int>{100, 200, 300} << 0 << QList<int>{100, 200, 300};
    // A passive charging ramp before the upstroke belongs to the rise.
    QTest::newRow("with a foot") << QList<int>{100, 250} << 3 << QList<int>{97, 247};
}

void ResponsesTest::detection() {
    QFETCH(QList<int>, onsets);
    QFETCH(int, riseStart);
    QFETCH(QList<int>, found);
    std::vector<int16_t> x(500, -700);
    for (int o : onsets) {
        TShape s;
        s.onset = o, s.length = 500;
        const auto y = Make(s);
        std::copy(y.begin() + o, y.begin() + o + 40, x.begin() + o);
        for (int k = 1; k <= riseStart; ++k) // 2 mV a sample, well above the slope limit
            x[size_t(o - riseStart + k)] = int16_t(-700 + 20 * k);
    }
    const auto got = DetectOnsets(Trace(x));
    QCOMPARE(QList<int>(got.begin(), got.end()), found);
}

// Without a log the rows are the action potentials found in the trace, marked as detected,
// with no stimulus; noise around -20 mV makes one of them, not many.
void ResponsesTest::detectedRowsAreMarked() {
    TShape s;
    s.fall = 30; // an action potential's fall: still up 1 ms after the peak
    auto x = Make(s);
    // After the undershoot: a wobble across -20 mV without falling back below -25 mV.
    const int w = 200;
    for (int k = 0; k < 40; ++k)
        x[size_t(w + k)] = int16_t(k < 5 ? -700 + 130 * k : (k % 2 ? -190 : -230));
    const auto rows = AnalyseResponses(Trace(x), {}, std::nullopt);
    QCOMPARE(rows.size(), size_t{2});
    QCOMPARE(rows[0].OnsetSample, s.onset);
    QVERIFY(rows[0].Detected);
    QVERIFY(!rows[0].StimulusNA && !rows[0].DurationMs);
    QCOMPARE(rows[0].PeakMV.value(), 40.0);
    QCOMPARE(rows[1].OnsetSample, w);

    // An empty log is a log: no rows at all, nothing detected.
    QVERIFY(AnalyseResponses(Trace(x), {}, std::span<const TStimulusEvent>()).empty());
}

void ResponsesTest::csv() {
    const auto x = Make(TShape{});
    const std::vector<TStimulusEvent> ev = {{101, 5.5, 1.5}};
    const std::vector<TMarker> markers = {{"TTX= 1E-6 M", 0}, {"DAP= 1E-5 M", 0}};
    const auto rows = Analyse(x, ev, markers);
    const QString csv = QString::fromStdString(ResponsesCsv(rows));
    QCOMPARE(csv,
             QStringLiteral("onset_ms,stimulus_nA,duration_ms,baseline_mV,peak_mV,amplitude_mV,"
                            "time_to_peak_ms,half_width_ms,max_rise_V_per_s,ahp_mV,fired,na_mM,"
                            "k_mM,drugs,na_acting_mM,k_acting_mM,drugs_acting\n"
                            "10.000,5.5,1.5,-70.00,40.00,110.00,0.400,0.567,275.0,-80.00,1,145,5,"
                            "TTX=1E-6 M; DAP=1E-5 M,145,5,TTX=9.84E-7 M; DAP=9.84E-6 M\n"));
    QCOMPARE(QString::fromStdString(ResponsesCsv({})), csv.left(csv.indexOf('\n') + 1));

    // A cell with the separator in it is quoted, its quotes doubled.
    TResponse odd;
    odd.Bath.Drugs = {{"A,\"B\"", 1e-3}};
    const std::string line = ResponsesCsv(std::span(&odd, 1)).substr(csv.indexOf('\n') + 1);
    QCOMPARE(QString::fromStdString(line),
             QStringLiteral("0.000,,,,,,,,,,,0,0,\"A,\"\"B\"\"=0.001 M\",0,0,\n"));
}

// The clipboard's text: tabs, CR LF, the user's decimal separator in every number.
void ResponsesTest::tabText() {
    const auto x = Make(TShape{});
    const std::vector<TStimulusEvent> ev = {{101, 5.5, 1.5}};
    const auto rows = Analyse(x, ev, {{"[Na]=72,5, [K]=  5 mM", 0}, {"DAP= 2,5E-6 M", 0}});
    const QStringList lines =
        QString::fromStdString(ResponsesTabText(rows, ',')).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].split('\t').size(), 17);
    QCOMPARE(lines[0].split('\t')[8], QStringLiteral("max_rise_V_per_s"));
    QCOMPARE(lines[1], QStringLiteral("10,000\t5,5\t1,5\t-70,00\t40,00\t110,00\t0,400\t0,567\t"
                                      "275,0\t-80,00\t1\t72,5\t5\tDAP=2,5E-6 M\t73,67\t5\t"
                                      "DAP=2,46E-6 M"));
    QCOMPARE(lines[2], QString());

    // Negative zero would read as a sign that is not there.
    TResponse r;
    r.BaselineMV = -0.001;
    QCOMPARE(QString::fromStdString(ResponseCells(r)[3]), QStringLiteral("0.00"));
    // Tabs and line breaks from a cell never break the table.
    r.Bath.Drugs = {{"A\tB\r\nC", 1}};
    QCOMPARE(QString::fromStdString(ResponsesTabText(std::span(&r, 1), '.')).count('\t'), 32);
}

void ResponsesTest::between() {
    std::vector<TResponse> rows(4);
    for (int i = 0; i < 4; ++i)
        rows[size_t(i)].OnsetMs = 10.0 * i;
    const auto in = ResponsesBetween(rows, 10, 20);
    QCOMPARE(in.size(), size_t{2});
    QCOMPARE(in[0].OnsetMs, 10.0);
    QCOMPARE(in[1].OnsetMs, 20.0);
}

void ResponsesTest::sweep_data() {
    QTest::addColumn<int>("onset");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("startMs");

    // 0.1 ms a sample: 20 before the onset, 150 after it.
    QTest::newRow("inside") << 100 << 80 << 171 << -2.0;
    QTest::newRow("cut at the start") << 5 << 0 << 156 << -0.5;
    QTest::newRow("cut at the end") << 350 << 330 << 70 << -2.0;
    QTest::newRow("past the end") << 1000 << 400 << 0 << -60.0;
    QTest::newRow("before the start") << -500 << 0 << 0 << 50.0;
}

void ResponsesTest::sweep() {
    QFETCH(int, onset);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(double, startMs);
    std::vector<int16_t> x(400);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = int16_t(i);
    const TSweep s = SweepAt(Trace(x), onset);
    QCOMPARE(s.FirstSample, first);
    QCOMPARE(int(s.Samples.size()), count);
    QCOMPARE(s.OnsetIndex, onset - first);
    QVERIFY(qAbs(s.StartMs - startMs) < 1e-9);
    if (count)
        QCOMPARE(s.Samples.data(), x.data() + first); // a view, not a copy
}

void ResponsesTest::overlay() {
    std::vector<int16_t> x(400);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = int16_t(i);
    const std::vector<int32_t> onsets = {100, 5, 390, 2000};
    const TOverlay o = OverlaySweeps(Trace(x), onsets);
    QCOMPARE(o.NumChannels, 4);
    QCOMPARE(o.NumPoints, 171);
    QCOMPARE(o.OnsetPoint, 20);
    QCOMPARE(o.Interleaved.size(), size_t(4 * 171));
    auto at = [&](int point, int ch) { return int(o.Interleaved[size_t(point * 4 + ch)]); };
    for (int ch = 0; ch < 3; ++ch)
        QCOMPARE(at(o.OnsetPoint, ch), onsets[size_t(ch)]);
    QCOMPARE(at(0, 0), 80);
    QCOMPARE(at(170, 0), 250);
    QCOMPARE(at(0, 1), 0);     // held at the first sample
    QCOMPARE(at(170, 2), 399); // held at the last
    QCOMPARE(at(20, 3), 0);    // nothing recorded there: flat
    QCOMPARE(at(170, 3), 0);
    QVERIFY(OverlaySweeps(Trace(x), {}).Interleaved.empty());
}

QTEST_GUILESS_MAIN(ResponsesTest)
#include "ResponsesTest.moc"
