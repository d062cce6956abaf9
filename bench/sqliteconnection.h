// The benchmarks' baselines: a plain connection and prepared queries over SQLite's C API,
// with nothing of the store in between. Every failure throws SqliteError with SQLite's
// message.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteQuery {
public:
    SqliteQuery(sqlite3* db, std::string_view sql);

    // Binds are 1-based; the text is copied.
    void bind(int index, std::string_view text);
    void bind(int index, std::int64_t value);
    // True while a row is ready.
    bool step();
    void reset();
    std::int64_t int64(int column) const;
    std::string_view text(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class SqliteConnection {
public:
    // Opens an existing file for reading and writing.
    explicit SqliteConnection(const std::string& path);

    void exec(const char* sql);
    SqliteQuery prepare(std::string_view sql) { return SqliteQuery(db_.get(), sql); }

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace bench
