#include "failurecause.h"

#include <sqlite3.h>

#include <cerrno>

#include "storeerror.h"

namespace store {

FailureCause failureCause(const StoreError& error) {
    // The primary code: the extended ones say more than the user can act on.
    switch (error.resultCode() & 0xff) {
        case SQLITE_READONLY:
            return FailureCause::WriteProtected;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FailureCause::HeldByAnotherProgram;
        case SQLITE_FULL:
            return FailureCause::DiskFull;
        case SQLITE_IOERR:
            // A file write-protected while it was open fails as a disk error would.
            return error.systemError() == EACCES ? FailureCause::WriteProtected
                                                 : FailureCause::DiskFailed;
        default:
            return FailureCause::Unknown;
    }
}

}  // namespace store
