// Whether the table's connection still has the file the windows show, and a connection fit to
// write with. Another program may rename another file over it, remove it, or copy another file
// over it in place: the connection's file identity and the stamp the file keeps in its note
// counter tell. A file write-protected when it was opened may be writable now, and after a
// write failed with an I/O error the connection is opened again before the next one: a sync that
// failed may have lost writes SQLite took as made (Linux drops them), and its next writes
// through the same connection then fail as if the file were damaged.
#pragma once

#include <cstdint>
#include <optional>

namespace store {

class Database;
class StoreError;

class FileGuard {
public:
    explicit FileGuard(Database& connection) : connection_(connection) {}

    // The file just opened: its stamp is the one later reads are compared with. A file whose
    // counter is not whole has none, and is known by its identity alone.
    void fileOpened(bool counterWhole);
    // Before the connection's handle closes.
    void forget() noexcept;

    // Another file is at the path than the one the connection has, or none.
    bool fileReplaced();
    // A failed write: after an I/O error the next write opens the file again first.
    void writeFailed(const StoreError& error);
    // Opens the file again when a write needs it; true when the handle changed, so that the
    // statements prepared on the old one must be prepared again.
    bool reconnectForWriting();

private:
    std::optional<std::int64_t> readStamp();

    Database& connection_;
    // The file's stamp as read when it was opened; none for a file without a whole counter.
    std::optional<std::int64_t> stamp_;
    bool reopenBeforeWriting_ = false;
};

}  // namespace store
