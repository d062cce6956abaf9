// The largest a file grows while it is watched: a journal that comes and goes within a write,
// its size read on a thread of its own every tenth of a millisecond.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace bench {

class PeakSize {
public:
    explicit PeakSize(std::filesystem::path file);
    // The largest size seen, 0 when the file never was; the watch ends.
    std::uintmax_t stop();

private:
    const std::filesystem::path file_;
    std::atomic<std::uintmax_t> peak_{0};
    std::jthread watch_;
};

}  // namespace bench
