// The benchmarks' baselines: a plain connection over SQLite's C API, with nothing of the store
// in between (no busy timeout; SQLite's own synchronous setting, unless a figure sets the
// store's). Its queries are the store's RAII statements, which add nothing to SQLite's own
// steps. Every failure throws StoreError with SQLite's message.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "statement.h"

namespace bench {

class SqliteConnection {
public:
    // Opens an existing file for reading and writing.
    explicit SqliteConnection(const std::string& path);

    void exec(const char* sql);
    store::Statement prepare(std::string_view sql) { return store::Statement(db_.get(), sql); }

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace bench
