/*
 * Points descriptor 2 at /dev/null on construction and puts the duplicated original back on
 * destruction; if the open or the duplication fails, standard error stays as it was throughout.
 */
#include "libmdbquiet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace importjet {

LibmdbQuiet::LibmdbQuiet() {
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) {
        return;  // nothing to send it to: libmdb's words stay visible
    }
    savedError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedError_ >= 0) {
        ::dup2(nowhere, STDERR_FILENO);
    }
    ::close(nowhere);
}

LibmdbQuiet::~LibmdbQuiet() {
    if (savedError_ < 0) {
        return;
    }
    // Flushed before the switch, so leftover buffered text goes to the null device.
    std::fflush(stderr);
    ::dup2(savedError_, STDERR_FILENO);
    ::close(savedError_);
}

}  // namespace importjet
