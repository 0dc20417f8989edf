#include "ProtocolRunner.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>

namespace tavrel {

protocols::TParallelFor PoolParallelFor(QThreadPool& pool) {
    return [&pool](int count, const std::function<void(int)>& job) {
        if (count <= 0)
            return;
        std::atomic<int> next{0};
        QSemaphore done;
        auto work = [&] {
            for (int i = next++; i < count; i = next++)
                job(i);
            done.release();
        };
        const int helpers = std::min(count - 1, pool.maxThreadCount());
        for (int h = 0; h < helpers; ++h)
            pool.start(work);
        work();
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
    if (FThread)
        return false;
    FCancel = false;
    FRunningName = name;
    auto copy = std::make_shared<model::TPreparation>(prep);
    FThread = QThread::create([this, name, copy, params, drugIndex] {
        // Progress reaches this object's thread queued: the signal is emitted from the run.
        FPending = std::make_unique<protocols::TResult>(Run(
            name, *copy, params, drugIndex, [this](int done, int total) {
                emit Progress(done, total);
            }));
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
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    FResult = FPending ? std::move(*FPending) : protocols::TResult{};
    FPending.reset();
    FResultName = FRunningName;
    emit Finished();
}

} // namespace tavrel
