/*
 * Points stderr's descriptor at NUL on construction and restores the saved duplicate on
 * destruction; if the open or the duplication fails, neither step redirects anything.
 */
#include "libmdbquiet.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace importjet {

LibmdbQuiet::LibmdbQuiet() {
    std::fflush(stderr);
    const int nowhere = ::_open("NUL", _O_WRONLY);
    if (nowhere < 0) {
        return;  // nothing to send it to: libmdb's words stay visible
    }
    savedError_ = ::_dup(_fileno(stderr));
    if (savedError_ >= 0) {
        ::_dup2(nowhere, _fileno(stderr));
    }
    ::_close(nowhere);
}

LibmdbQuiet::~LibmdbQuiet() {
    if (savedError_ < 0) {
        return;
    }
    // Must precede the restore, or text still buffered would appear on the real standard error.
    std::fflush(stderr);
    ::_dup2(savedError_, _fileno(stderr));
    ::_close(savedError_);
}

}  // namespace importjet
