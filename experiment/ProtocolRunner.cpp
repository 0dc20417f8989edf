/*
 * Runs protocols either on the calling thread or on a background QThread, and lets both share one
 * QThreadPool for their trials through PoolParallelFor. Run serves scripts and returns the result
 * directly. Start and StartJob launch a single background job: its Progress signal is emitted from
 * the run, and its end reaches OnThreadFinished through a queued connection. One FCancel flag
 * serves whichever run is going, and FPending carries a background result from the worker thread
 * to FResult, which is only written on this object's thread.
 */
#include "ProtocolRunner.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace tavrel {

namespace {

// Trials run at a lower priority than the window's thread, so that on a machine whose cores
// they fill the event loop still gets its turn at once. Linux keeps a nice value per thread;
// elsewhere this does nothing.
void YieldToTheWindow() {
#if defined(__linux__)
    // thread_local, so each pool thread lowers itself once, on its first task, not on every task.
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, 0, 5);
        lowered = true;
    }
#endif
}

} // namespace

protocols::TParallelFor PoolParallelFor(QThreadPool& pool) {
    return [&pool](int count, const std::function<void(int)>& job) {
        if (count <= 0)
            return;
        std::atomic<int> next{0};
        QSemaphore done;
        auto work = [&] {
            // Each thread takes the next unclaimed index, so no index runs twice. With count 5 and
            // 2 helpers, the three threads claim 0..4 between them, and each stops once its draw
            // reaches 5.
            for (int i = next++; i < count; i = next++)
                job(i);
            done.release();
        };
        // At most count - 1 helpers, since the calling thread takes a share too; with count 1 no
        // pool task is started.
        const int helpers = std::min(count - 1, pool.maxThreadCount());
        for (int h = 0; h < helpers; ++h)
            pool.start([&] {
                YieldToTheWindow();
                work();
            });
        work();
        // One release comes from each worker, the caller included. Waiting for all of them also
        // keeps next, done and work alive while the pool's tasks still use them.
        done.acquire(helpers + 1);
    };
}

TProtocolRunner::TProtocolRunner(int workers, QObject* parent)
    : QObject(parent), FWorkers(workers > 0 ? workers : std::max(1, QThread::idealThreadCount())) {
    // The calling thread works too: the pool adds the others.
    FPool.setMaxThreadCount(std::max(1, FWorkers - 1));
}

TProtocolRunner::~TProtocolRunner() {
    if (FThread) {
        FCancel = true;
        FThread->wait();
        delete FThread;
    }
}

protocols::TResult TProtocolRunner::Run(const std::string& name, const model::TPreparation& prep,
                                        const protocols::TParams& params, int drugIndex,
                                        std::function<void(int, int)> progress) {
    protocols::TRun run;
    if (FWorkers > 1)
        run.ParallelFor = PoolParallelFor(FPool);
    run.Progress = std::move(progress);
    run.Cancel = &FCancel;
    return protocols::RunProtocol(name, prep, params, drugIndex, run);
}

bool TProtocolRunner::Start(const std::string& name, const model::TPreparation& prep,
                            const protocols::TParams& params, int drugIndex) {
    // The copy lives in the job's lambda, so the caller may change or destroy prep while the run
    // goes.
    auto copy = std::make_shared<model::TPreparation>(prep);
    if (!StartJob([this, name, copy, params, drugIndex](const protocols::TRun& run) {
            FPending = std::make_unique<protocols::TResult>(
                protocols::RunProtocol(name, *copy, params, drugIndex, run));
        }))
        return false;
    // Set after StartJob, which clears the name, so a job started through StartJob alone finishes
    // with an empty ResultName.
    FRunningName = name;
    return true;
}

bool TProtocolRunner::StartJob(std::function<void(const protocols::TRun& run)> job) {
    if (FThread)
        return false;
    FCancel = false;
    FRunningName.clear();
    FThread = QThread::create([this, job = std::move(job)] {
        YieldToTheWindow();
        protocols::TRun run;
        if (FWorkers > 1)
            run.ParallelFor = PoolParallelFor(FPool);
        // Progress reaches this object's thread queued: the signal is emitted from the run.
        run.Progress = [this](int done, int total) { emit Progress(done, total); };
        run.Cancel = &FCancel;
        job(run);
    });
    connect(FThread, &QThread::finished, this, &TProtocolRunner::OnThreadFinished,
            Qt::QueuedConnection);
    FThread->start();
    return true;
}

void TProtocolRunner::Cancel() {
    FCancel = true;
}

void TProtocolRunner::OnThreadFinished() {
    if (!FThread)
        return;
    // finished is emitted before the thread has wholly ended; waiting makes the delete below
    // follow its end.
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    // A job from StartJob leaves FPending empty, so its Result is a default TResult.
    FResult = FPending ? std::move(*FPending) : protocols::TResult{};
    FPending.reset();
    FResultName = FRunningName;
    emit Finished();
}

} // namespace tavrel
