#include "fileguard.h"

#include <string>

#include "database.h"
#include "notesfile.h"
#include "storeerror.h"

namespace store {

void FileGuard::fileOpened(bool counterWhole) {
    forget();
    stamp_ = counterWhole ? readStamp() : std::nullopt;
}

void FileGuard::forget() noexcept {
    readsStamp_.reset();
    stamp_.reset();
}

bool FileGuard::fileReplaced() {
    return !connection_.isFileAtPath() || (stamp_ && readStamp() != stamp_);
}

// The stamp of the file at the path, read from the disk; none for a file whose counter has no
// stamp; the one it had when it cannot be read now (the write that follows meets the same
// failure).
std::optional<std::int64_t> FileGuard::readStamp() {
    try {
        if (!readsStamp_) {
            readsStamp_.emplace(connection_.handle(), "SELECT " + std::string(kFileStampField) +
                                                          " FROM " + std::string(kRowCounterTable));
        }
        connection_.dropCachedPages();
        ResetGuard reset(*readsStamp_);
        return readsStamp_->step() ? std::optional(readsStamp_->int64(0)) : std::nullopt;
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
    // Prepared on the old handle, which closes once it is finalised.
    readsStamp_.reset();
    return true;
}

}  // namespace store
