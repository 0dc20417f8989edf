// The Protocols page keeps the window responsive: each protocol is run from the page (Run, then
// the event loop until it has finished and its result is shown), while a 5 ms timer measures
// the longest wait the event loop had between two of its turns. Reports that longest gap and
// the whole run's time per protocol; the goal is no gap over 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

#include "Prompts.h"
#include "ProtocolsPage.h"
#include "TavrelMain.h"
#include "WindowWidgets.h"

using testing::TWindowWidgets;
using testing::Widget;

namespace {

class QuietPrompts : public tavrel::TPrompts {
public:
    Answer AskYesNo(const QString&) override { return Answer::Yes; }
    void Warn(const QString&) override {}
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChoosePdfFile(const QString&) override { return {}; }
};

void RunFromPage(benchmark::State& state, const char* protocol) {
    tavrel::TMainFrm w(QString(), std::make_unique<QuietPrompts>());
    const TWindowWidgets ui(w);
    w.show();
    ui.DisplayPage->setCurrentWidget(ui.ProtocolsPage);
    QApplication::processEvents();
    Widget<QTimer>(w, "Timer")->stop();
    tavrel::TProtocolsPage& page = *ui.ProtocolsPage;
    page.SelectProtocol(protocol);
    double longestGapMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceLast;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceLast.nsecsElapsed() / 1e6);
            sinceLast.restart();
        });
        QSignalSpy finished(&page, &tavrel::TProtocolsPage::RunFinished);
        sinceLast.start();
        probe.start();
        page.bRun->click();
        while (finished.isEmpty())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The result's table, plot and sweeps are built on the event loop's turn: include it.
        QApplication::processEvents();
        longestGapMs = std::max(longestGapMs, sinceLast.nsecsElapsed() / 1e6);
    }
    state.counters["longest_gap_ms"] = longestGapMs;
}

// The one long piece of work on the event loop's thread: showing a finished result (table,
// plot, sweeps). On a busy machine the gaps above also hold the time the thread waited for a
// core; this is what the page itself takes.
void ShowResult(benchmark::State& state, const char* protocol) {
    tavrel::TMainFrm w(QString(), std::make_unique<QuietPrompts>());
    const TWindowWidgets ui(w);
    w.show();
    ui.DisplayPage->setCurrentWidget(ui.ProtocolsPage);
    QApplication::processEvents();
    Widget<QTimer>(w, "Timer")->stop();
    tavrel::TProtocolsPage& page = *ui.ProtocolsPage;
    page.SelectProtocol(protocol);
    QSignalSpy finished(&page, &tavrel::TProtocolsPage::RunFinished);
    page.bRun->click();
    while (finished.isEmpty())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const tavrel::protocols::TResult result = page.Result();
    for (auto _ : state) {
        page.ShowResult(protocol, result);
        QApplication::processEvents(); // and its repaint
    }
}

} // namespace

BENCHMARK_CAPTURE(RunFromPage, threshold, "threshold")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(RunFromPage, strength_duration, "strength-duration")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(RunFromPage, refractory, "refractory")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(RunFromPage, train_following, "train-following")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(RunFromPage, concentration_series, "concentration-series")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_CAPTURE(ShowResult, strength_duration, "strength-duration")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ShowResult, train_following, "train-following")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
