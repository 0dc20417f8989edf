// How a long classroom run reports its progress and learns that it is to stop, without knowing
// who watches: a window's progress dialog, or nobody. Plain C++.
#pragma once

#include <atomic>
#include <functional>

namespace tavrel::classroom {

struct TProgress {
    // Called as each item is done, with the count done so far (1 ... total) and the total. Runs
    // on a worker thread, one call at a time and in order; it must not block for long.
    std::function<void(int done, int total)> Report;
    // When set and true, the run starts no further item and ends early; its result is then
    // incomplete and must not be used. Owned by the caller, who keeps it alive for the run.
    const std::atomic<bool>* Cancel = nullptr;

    bool Cancelled() const { return Cancel && Cancel->load(); }
};

} // namespace tavrel::classroom
