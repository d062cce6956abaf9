/*
 * Keeps the longest interval between calls of turn(), which the timer makes from the event loop.
 */
#include "loopgap.h"

namespace bench {

LoopGapMeter::LoopGapMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { turn(); });
}

void LoopGapMeter::start() {
    longest_ = {};
    last_ = std::chrono::steady_clock::now();
    timer_.start();
}

void LoopGapMeter::turn() {
    const auto now = std::chrono::steady_clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
}

double LoopGapMeter::stop() {
    // Closes the last interval: turns at 3 and 10 ms and a stop at 110 ms give 100.
    turn();
    timer_.stop();
    return std::chrono::duration<double, std::milli>(longest_).count();
}

}  // namespace bench
