// Why the file refused a write, as far as the store can tell from SQLite's result code and what
// it learnt of the file: what the user can do something about.
#pragma once

namespace store {

class StoreError;

enum class FailureCause {
    Unknown,
    WriteProtected,  // the file, or its folder, cannot be written
    HeldByAnotherProgram,
    DiskFull,
    DiskFailed,
};

FailureCause failureCause(const StoreError& error);

}  // namespace store
