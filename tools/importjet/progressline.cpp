#include "progressline.h"

#include <unistd.h>

#include <cstdio>

namespace importjet {

namespace {

// Often enough to be seen moving, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kInterval(100);

}  // namespace

ProgressLine::ProgressLine(long total) : total_(total), shown_(::isatty(STDOUT_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    if (written_) {
        // The line is cleared for what is printed after it.
        std::fputs("\r\033[K", stdout);
        std::fflush(stdout);
    }
}

void ProgressLine::copied(long records) {
    if (!shown_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (written_ && now - lastWritten_ < kInterval && records != total_) {
        return;
    }
    lastWritten_ = now;
    write(records);
}

void ProgressLine::write(long records) {
    std::printf("\r正在复制记录：%ld / %ld", records, total_);
    std::fflush(stdout);
    written_ = true;
}

}  // namespace importjet
