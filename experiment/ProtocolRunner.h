// Runs the protocols (protocols/) for the window and for scripts: on a thread pool, with
// progress and cancel, the window's event loop never waiting for a trial. Qt Core only.
#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Preparation.h"
#include "Protocols.h"

class QThread;

namespace tavrel {

// The pool's job runner for RunProtocol: `job(i)` for every i on the pool's threads and the
// calling thread together; returns when all are done. One level only (a job must not start a
// nested run on the same pool).
protocols::TParallelFor PoolParallelFor(QThreadPool& pool);

class TProtocolRunner : public QObject {
    Q_OBJECT
public:
    // `workers`: threads a run uses (the calling one included); 0 = one per core.
    explicit TProtocolRunner(int workers = 0, QObject* parent = nullptr);
    // Cancels a run in progress and waits for it to stop.
    ~TProtocolRunner() override;

    int Workers() const { return FWorkers; }

    // Runs on the calling thread with the pool's help and returns the result (scripts).
    // `progress` is called from the pool's threads.
    protocols::TResult Run(const std::string& name, const model::TPreparation& prep,
                           const protocols::TParams& params, int drugIndex,
                           std::function<void(int, int)> progress = {});

    // Starts a run in the background on a copy of `prep` taken now; Progress() and Finished()
    // arrive on this object's thread. False (nothing started) while another run is going.
    bool Start(const std::string& name, const model::TPreparation& prep,
               const protocols::TParams& params, int drugIndex);
    // Starts any long job the same way (making a class): on a thread of its own, its run
    // carrying this runner's pool, cancel flag and Progress(); Finished() follows on this
    // object's thread (Result() is then empty). False (nothing started) while another run is
    // going.
    bool StartJob(std::function<void(const protocols::TRun& run)> job);
    // Trials not yet begun are skipped; Finished() follows with a result marked Cancelled.
    void Cancel();
    bool Running() const { return FThread != nullptr; }
    // The result of the last run that finished, and the protocol it was.
    const protocols::TResult& Result() const { return FResult; }
    const std::string& ResultName() const { return FResultName; }

signals:
    void Progress(int done, int total);
    void Finished();

private:
    void OnThreadFinished();

    int FWorkers = 1;
    QThreadPool FPool;
    std::atomic<bool> FCancel{false};
    QThread* FThread = nullptr;
    std::string FRunningName;
    std::unique_ptr<protocols::TResult> FPending; // written by the run's thread
    protocols::TResult FResult;
    std::string FResultName;
};

} // namespace tavrel
