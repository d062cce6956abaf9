// How far a copy is, on one line of the terminal: "copying records: 1200 of 8300", written
// over itself as records go and cleared when the copy ends. Only when standard output is a
// terminal; otherwise it prints nothing, so that the output of a script or a pipe is as ever.
#pragma once

#include <chrono>

namespace importjet {

class ProgressLine {
public:
    explicit ProgressLine(long total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void copied(long records);

private:
    void write(long records);

    const long total_;
    const bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point lastWritten_;
};

}  // namespace importjet
