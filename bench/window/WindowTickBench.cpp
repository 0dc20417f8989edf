// One recording tick of the window off screen: RunModel, AddPointToChart and the full repaint
// of the chart that it requests.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include "ExperimentCore.h"
#include "ScopeDisplay.h"
#include "TavrelMain.h"
#include "WindowWidgets.h"

using testing::Click;
using testing::TWindowWidgets;
using testing::Widget;

namespace {

// Answers Yes to everything and warns nobody; the benchmark never waits on a box.
class QuietPrompts : public tavrel::TPrompts {
public:
    Answer AskYesNo(const QString&) override { return Answer::Yes; }
    void Warn(const QString&) override {}
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChoosePdfFile(const QString&) override { return {}; }
};

void RecordingTick(benchmark::State& state) {
    tavrel::TMainFrm w(QString(), std::make_unique<QuietPrompts>());
    const TWindowWidgets ui(w);
    w.show();
    QApplication::processEvents();
    Widget<QTimer>(w, "Timer")->stop();
    Click(ui.bRecord);
    // A stimulus train, so the trace moves as in a lesson.
    Widget<QRadioButton>(w, "rbRepeatedStimulus")->click();
    Click(ui.bStimulusOn);
    for (auto _ : state) {
        if (w.Core().NumPointsInBuf() > 900'000) {
            state.PauseTiming();
            Click(ui.bStop);
            Click(ui.bNewExperiment);
            Click(ui.bRecord);
            state.ResumeTiming();
        }
        w.TimerTimer();
        ui.scDisplay->repaint(); // the full repaint the tick asked for
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(RecordingTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
