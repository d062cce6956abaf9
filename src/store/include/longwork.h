// Work on the notes file that takes seconds on a large file: deleting every note, reading
// every note's content in a search, counting the notes when the file is first given its
// counter, reading a note of hundreds of megabytes. The store does such work on a connection of its
// own, through a runner: the store's own runs it on the calling thread; the windows give theirs,
// which runs it on another thread while the windows stay alive, show how far it is and let it be
// stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "storeerror.h"

namespace store {

enum class WorkKind { DeleteAll, Delete, Search, Count, Read, Write };

// How far the work is and whether it is to stop, shared by the thread that does it and the
// one that waits for it.
class WorkProgress {
public:
    // total: how much there is to do; 0 when that cannot be known.
    explicit WorkProgress(std::int64_t total) : total_(total) {}

    std::int64_t total() const noexcept { return total_; }
    std::int64_t done() const noexcept { return done_.load(std::memory_order_relaxed); }
    void advance(std::int64_t by) noexcept { done_.fetch_add(by, std::memory_order_relaxed); }
    // While a step runs that cannot tell how far it is (one statement that does it all), the
    // work is busy rather than at some point of its total.
    void setStepUntold(bool untold) noexcept { untold_.store(untold, std::memory_order_relaxed); }
    bool stepUntold() const noexcept { return untold_.load(std::memory_order_relaxed); }

    void requestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

private:
    const std::int64_t total_;
    std::atomic<std::int64_t> done_{0};
    std::atomic<bool> untold_{false};
    std::atomic<bool> stop_{false};
};

// Work that was stopped on request: it changed nothing.
class WorkStopped final : public StoreError {
public:
    WorkStopped() : StoreError(Failure::Stopped) {}
};

class WorkRunner {
public:
    virtual ~WorkRunner() = default;
    // Runs work to its end and returns then, throwing what it threw. canStop tells whether
    // the user may stop it (through the progress's requestStop()).
    virtual void run(WorkKind kind, bool canStop, WorkProgress& progress,
                     const std::function<void()>& work) = 0;
};

// Runs the work on the calling thread, which waits for it.
class InlineWorkRunner final : public WorkRunner {
public:
    void run(WorkKind, bool, WorkProgress&, const std::function<void()>& work) override { work(); }
};

}  // namespace store
