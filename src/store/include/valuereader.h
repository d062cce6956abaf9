// One field of one note, read over a connection of its own: a value of many megabytes takes
// SQLite longer to gather from the file than a window may wait, so the windows read it on
// another thread. The reader holds what it needs, not the table: it may outlive a move of the
// cursor, and it is read on any thread.
#pragma once

#include <cstdint>
#include <string>

namespace store {

class ValueReader {
public:
    ValueReader(std::string path, std::string selectSql, std::int64_t rowid, int busyTimeoutMs);

    // The value's text as the file holds it now, empty for NULL or for a note no longer in
    // the file. Throws StoreError when the file cannot be read now.
    std::string read() const;

private:
    std::string path_;
    std::string selectSql_;
    std::int64_t rowid_;
    int busyTimeoutMs_;
};

}  // namespace store
