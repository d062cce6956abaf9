// RAII over a prepared SQLite statement: prepared once, reset after each use, finalised in the
// destructor. Every failure is a StoreError with SQLite's result code and message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class StoreError;

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);

    // Binds are 1-based, as in SQLite.
    void bind(int index, std::string_view text);
    // Binds text that SQLite reads where it stands rather than copying it: a note of megabytes
    // is not held once more. The text must stay until the statement is reset (a ResetGuard's
    // scope).
    void bindLent(int index, std::string_view text);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bindNull(int index);
    // Binary data; empty data is an empty value, not NULL.
    void bindBlob(int index, std::string_view bytes);
    // Steps once: true while a row is ready, false when done. Failures throw StoreError.
    bool step();
    // Runs a statement that returns no rows, then resets it.
    void run();
    void reset();

    bool isNull(int column) const;
    bool isBlob(int column) const;
    std::int64_t int64(int column) const;
    std::string_view text(int column) const;  // empty for NULL
    // The value's bytes as stored, without the copy that text() may need to end them with a
    // zero; for reading through many rows.
    std::string_view bytes(int column) const;

private:
    void check(int resultCode) const;

    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// Resets a statement when leaving scope, so a statement interrupted by an exception does not
// keep a read transaction open.
class ResetGuard {
public:
    explicit ResetGuard(Statement& statement) : statement_(statement) {}
    ~ResetGuard() { statement_.reset(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    Statement& statement_;
};

// SQLite's failure with the connection's message for it (SQLite's own text for the code when
// there is no connection).
StoreError sqliteError(sqlite3* db, int resultCode);
[[noreturn]] void throwSqliteError(sqlite3* db, int resultCode);

}  // namespace store
