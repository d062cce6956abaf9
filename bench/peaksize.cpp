/*
 * Polls a file's size on its own thread and keeps the largest value in an atomic until stop() ends
 * and joins that thread.
 */
#include "peaksize.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace bench {

// watch_ is declared last, so file_ and peak_ exist before the thread reads them.
PeakSize::PeakSize(std::filesystem::path file)
    : file_(std::move(file)), watch_([this](const std::stop_token& stopping) {
          while (!stopping.stop_requested()) {
              std::error_code missing;
              const std::uintmax_t size = std::filesystem::file_size(file_, missing);
              if (!missing && size > peak_.load(std::memory_order_relaxed)) {
                  peak_.store(size, std::memory_order_relaxed);
              }
              std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
      }) {}

std::uintmax_t PeakSize::stop() {
    watch_.request_stop();
    if (watch_.joinable()) {
        watch_.join();
    }
    return peak_.load(std::memory_order_relaxed);
}

}  // namespace bench
