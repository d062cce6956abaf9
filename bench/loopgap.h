// The longest the main thread stays away from the event loop while a step runs: a timer that
// fires every millisecond notes the time between its turns, from the moment the step is
// called until it returns. A step that never returns to the loop has its whole length as the
// gap.
#pragma once

#include <QTimer>

#include <chrono>

namespace bench {

class LoopGapMeter {
public:
    LoopGapMeter();

    void start();
    // The longest gap since start(), in milliseconds.
    double stop();

private:
    void turn();

    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
};

}  // namespace bench
