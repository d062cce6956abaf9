// The helper processes' side of a report (reportingprocess.h reads them): one line, straight
// to the pipe, so that it is out of the process before the next write or input begins - a kill
// that comes after it must find it said.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace reliability {

inline void report(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (count < 0) {
            std::exit(3);
        }
        written += static_cast<std::size_t>(count);
    }
}

}  // namespace reliability
