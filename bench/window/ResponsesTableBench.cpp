// The Responses table with a full recording of a 1000 Hz train (125,500 stimuli): the work a
// Stop and the page's first showing put on the event loop, and the memory the table adds,
// against a plain model of the same cells (a QStandardItemModel, one item per cell) and the
// widget-per-cell table the page once used. Figures only; never part of the tests.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include <malloc.h>

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "Prompts.h"
#include "ResponsesModel.h"
#include "ResponsesPage.h"

#include <chrono>
#include <memory>

namespace {

class QuietPrompts : public tavrel::TPrompts {
public:
    Answer AskYesNo(const QString&) override { return Answer::Yes; }
    void Warn(const QString&) override {}
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChoosePdfFile(const QString&) override { return {}; }
};

// Bytes the allocator has handed out.
double HeapBytes() {
    malloc_trim(0);
    return static_cast<double>(mallinfo2().uordblks);
}

// A full buffer recorded with a 1000 Hz train, made once.
tavrel::TExperimentCore& FullRecording() {
    static std::unique_ptr<tavrel::TExperimentCore> core = [] {
        auto c = std::make_unique<tavrel::TExperimentCore>();
        c->InitialiseExperiment();
        c->SetNoiseEnabled(false);
        c->StartRecording();
        c->SetStimulusRepeated(true);
        c->SetStimulusRate(1000.0f);
        c->StimulateNerve(6e-9f, 0.0003f);
        while (c->NumPointsInBuf() < tavrel::TExperimentCore::ADCBufferSize && c->RecordTick()) {
        }
        c->StopRecording();
        return c;
    }();
    return *core;
}

void Drain() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The page as the window has it: Stop while the page is hidden, then the page shown.
void PageStopThenShow(benchmark::State& state) {
    tavrel::TExperimentCore& core = FullRecording();
    QuietPrompts prompts;
    QPrinter* printer = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = HeapBytes();
        auto page = std::make_unique<tavrel::TResponsesPage>(
            core, [&]() -> tavrel::TPrompts& { return prompts; },
            [&]() -> QPrinter& { return *printer; });
        page->resize(1000, 700);
        const double empty = HeapBytes();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        page->Refresh(); // Stop: the page is hidden
        Drain();
        auto t1 = std::chrono::steady_clock::now();
        page->show(); // first showing: measured, modelled and painted
        Drain();
        auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        const int rows = page->RowCount();
        state.counters["rows"] = rows;
        state.counters["stop_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["show_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.counters["added_MB"] = (HeapBytes() - empty) / 1e6;
        state.counters["bytes_per_row"] = (HeapBytes() - empty) / std::max(1, rows);
        state.counters["row_bytes"] = sizeof(tavrel::analysis::TResponse);
        (void)before;
        page.reset();
        state.ResumeTiming();
    }
}

// The rows alone into a model and a shown view; the analysis is done beforehand.
template <typename Fill> void ModelOnly(benchmark::State& state, Fill fill) {
    const std::vector<tavrel::analysis::TResponse> rows = FullRecording().Responses();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = HeapBytes();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        auto holder = fill(rows);
        Drain();
        auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(rows.size());
        state.counters["fill_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["added_MB"] = (HeapBytes() - before) / 1e6;
        state.counters["bytes_per_row"] = (HeapBytes() - before) / static_cast<double>(rows.size());
        holder.reset();
        state.ResumeTiming();
    }
}

struct Shown {
    std::unique_ptr<QAbstractItemModel> model;
    std::unique_ptr<QTableView> view;
    void reset() {
        view.reset();
        model.reset();
    }
};

void OurModel(benchmark::State& state) {
    ModelOnly(state, [](const std::vector<tavrel::analysis::TResponse>& rows) {
        Shown s;
        auto* m = new tavrel::TResponsesModel;
        s.model.reset(m);
        m->SetRows(rows, '.');
        s.view = std::make_unique<QTableView>();
        s.view->setModel(m);
        s.view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (int c = 0; c < m->columnCount(); ++c)
            for (int r : m->WidestCandidates(c))
                (void)m->CellText(r, c);
        s.view->resize(1000, 400);
        s.view->show();
        return s;
    });
}

// The yardstick: every cell's text formatted once into a plain item model.
void PlainModel(benchmark::State& state) {
    ModelOnly(state, [](const std::vector<tavrel::analysis::TResponse>& rows) {
        Shown s;
        auto* m = new QStandardItemModel(static_cast<int>(rows.size()),
                                         tavrel::TResponsesModel::SourceColumn + 1);
        s.model.reset(m);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const auto cells = tavrel::analysis::ResponseCells(rows[static_cast<size_t>(r)], '.');
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                m->setItem(r, c, new QStandardItem(QString::fromStdString(cells[static_cast<size_t>(c)])));
            m->setItem(r, tavrel::TResponsesModel::SourceColumn, new QStandardItem(QStringLiteral("logged")));
        }
        s.view = std::make_unique<QTableView>();
        s.view->setModel(m);
        s.view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        s.view->resize(1000, 400);
        s.view->show();
        return s;
    });
}

} // namespace

BENCHMARK(PageStopThenShow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(OurModel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(PlainModel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
