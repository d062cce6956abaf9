#include "fileguard.h"

#include <string>

#include "database.h"
#include "notesfile.h"
#include "statement.h"
#include "storeerror.h"

namespace store {

void FileGuard::fileOpened(bool counterWhole) {
    forget();
    stamp_ = counterWhole ? readStamp() : std::nullopt;
}

void FileGuard::forget() noexcept {
    stamp_.reset();
}

bool FileGuard::fileReplaced() {
    return !connection_.isFileAtPath() || (stamp_ && readStamp() != stamp_);
}

// The stamp of the file at the path, read from the disk over a connection of its own: the
// table's connection would read a file copied over its own in place through the schema it has
// cached when the two files' counters agree, at pages the copy holds other things in. None for
// a file whose counter has no stamp; the one it had when it cannot be read now, another
// program's lock included, which is not waited for here: the operation that follows waits for
// it, or meets the same failure.
std::optional<std::int64_t> FileGuard::readStamp() {
    try {
        Database probe;
        probe.open(connection_.path(), 0);
        Statement stamp(probe.handle(), "SELECT " + std::string(kFileStampField) + " FROM " +
                                            std::string(kRowCounterTable));
        return stamp.step() ? std::optional(stamp.int64(0)) : std::nullopt;
    } catch (const StoreError&) {
        return stamp_;
    }
}

void FileGuard::writeFailed(const StoreError& error) {
    if (Database::isIoError(error)) {
        reopenBeforeWriting_ = true;
    }
}

bool FileGuard::reconnectForWriting() {
    if (reopenBeforeWriting_) {
        connection_.reopen();
        reopenBeforeWriting_ = false;
    } else if (!connection_.reopenIfNowWritable()) {
        return false;
    }
    return true;
}

}  // namespace store
