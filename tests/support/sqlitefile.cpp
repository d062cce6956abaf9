/*
 * Wraps one SQLite connection for tests: SQL goes in through exec and insert, and rows come back
 * through query and notes. Result codes of statements pass through check, which turns an error
 * into an exception carrying the SQL and the connection's message. The two makers at the end build
 * a whole notes file over connections that live just as long as the work, so the file is closed
 * when they return and other code can open it.
 */
#include "sqlitefile.h"

#include <sqlite3.h>

#include "notesfile.h"

#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// SQLITE_ROW and SQLITE_DONE are how a step reports success, so they pass beside SQLITE_OK.
void check(sqlite3* db, int rc, const std::string& what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    }
}

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), sql);
    return Statement(statement);
}

void bindText(sqlite3* db, sqlite3_stmt* statement, int index, const std::string& text,
              const std::string& sql) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
    // call; the explicit length keeps text with zero bytes whole.
    check(db,
          sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT),
          sql);
}

}  // namespace

SqliteFile::SqliteFile(const std::string& path) {
    const int rc = sqlite3_open(path.c_str(), &db_);
    if (rc != SQLITE_OK) {
        // A handle comes back even from a failed open, holding the message.
        const std::string failure = "open " + path + ": " + sqlite3_errmsg(db_);
        // The destructor does not run when the constructor throws, so the handle is closed here,
        // after its message has been copied.
        sqlite3_close_v2(db_);
        throw std::runtime_error(failure);
    }
}

SqliteFile::~SqliteFile() {
    sqlite3_close_v2(db_);
}

void SqliteFile::exec(const std::string& sql) {
    check(db_, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql);
}

std::vector<std::vector<std::optional<std::string>>> SqliteFile::query(const std::string& sql) {
    const Statement statement = prepare(db_, sql);
    std::vector<std::vector<std::optional<std::string>>> rows;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
            if (text == nullptr) {
                row.emplace_back();
            } else {
                // The byte count is asked after sqlite3_column_text, so it measures the UTF-8 text
                // just obtained.
                row.emplace_back(std::string(text, sqlite3_column_bytes(statement.get(), i)));
            }
        }
    }
    // The loop ends on an error too; unchecked, a broken read would pass for a shorter result.
    check(db_, rc, sql);
    return rows;
}

std::vector<Note> SqliteFile::notes() {
    std::vector<Note> result;
    for (const auto& row : query(R"(SELECT "题目", "内容" FROM c ORDER BY rowid)")) {
        result.emplace_back(row[0].value_or(""), row[1].value_or(""));
    }
    return result;
}

void SqliteFile::insert(const Note& note) {
    const std::string sql = R"(INSERT INTO c ("题目", "内容") VALUES (?, ?))";
    const Statement statement = prepare(db_, sql);
    bindText(db_, statement.get(), 1, note.first, sql);
    bindText(db_, statement.get(), 2, note.second, sql);
    check(db_, sqlite3_step(statement.get()), sql);
}

void makeNotesFile(const std::string& path, const std::vector<Note>& notes) {
    makeNotesFileWithoutCounter(path, notes);
    // The first connection is closed by now; the counter goes in through a second one, after the
    // notes.
    SqliteFile(path).exec(store::createRowCounter());
}

void makeNotesFileWithoutCounter(const std::string& path, const std::vector<Note>& notes) {
    SqliteFile file(path);
    file.exec(kNotesSchema);
    // One transaction spares a commit for each note. If an insert throws, the connection closes
    // without COMMIT and SQLite rolls the notes back.
    file.exec("BEGIN");
    for (const Note& note : notes) {
        file.insert(note);
    }
    file.exec("COMMIT");
}

}  // namespace testsupport
