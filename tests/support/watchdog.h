// Ends the test program when a step takes far longer than it ever should: a step that hangs
// (a read of a FIFO, say) then fails the test with a message instead of stopping the whole
// run. The step runs on the calling thread, as it would in the program; the watchdog waits
// beside it and, when the time runs out, prints what hung and aborts.
//
//     const testsupport::Watchdog watchdog(std::chrono::seconds(30), "opening " + path);
//     ado.open(path);
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread waiter_;
};

}  // namespace testsupport
