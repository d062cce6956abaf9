// Keeps libmdb's own diagnostics ("offset 8192 is beyond EOF", in English, on the standard error)
// from the user while it reads: what went wrong reaches the user as the tool's one message.
// While an object lives, the process's standard error goes nowhere; it is given back when the
// object ends, before the tool says anything.
#pragma once

namespace importjet {

class LibmdbQuiet {
public:
    LibmdbQuiet();
    ~LibmdbQuiet();
    LibmdbQuiet(const LibmdbQuiet&) = delete;
    LibmdbQuiet& operator=(const LibmdbQuiet&) = delete;

private:
    int savedError_ = -1;  // the standard error's own descriptor, kept aside
};

}  // namespace importjet
