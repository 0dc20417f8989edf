// A run on every core for the class pack's tests, as the program runs its classes: the
// experiment layer's pool (its threads and the calling one).
#pragma once

#include <QThreadPool>

#include "ProtocolRunner.h"
#include "Protocols.h"

namespace testing {

inline tavrel::protocols::TRun AllCores() {
    tavrel::protocols::TRun run;
    run.ParallelFor = tavrel::PoolParallelFor(*QThreadPool::globalInstance());
    return run;
}

// Threads such a run uses at most.
inline int AllCoresThreads() {
    return QThreadPool::globalInstance()->maxThreadCount() + 1;
}

} // namespace testing
