#include "sqlitefile.h"

#include <sqlite3.h>

#include "notesfile.h"

#include <stdexcept>

namespace testsupport {

namespace {

void check(sqlite3* db, int rc, const std::string& what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    }
}

}  // namespace

SqliteFile::SqliteFile(const std::string& path) {
    const int rc = sqlite3_open(path.c_str(), &db_);
    check(db_, rc, "open " + path);
}

SqliteFile::~SqliteFile() {
    sqlite3_close_v2(db_);
}

void SqliteFile::exec(const std::string& sql) {
    check(db_, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql);
}

std::vector<std::vector<std::optional<std::string>>> SqliteFile::query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), sql);
    std::vector<std::vector<std::optional<std::string>>> rows;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            if (text == nullptr) {
                row.emplace_back();
            } else {
                row.emplace_back(std::string(text, sqlite3_column_bytes(statement, i)));
            }
        }
    }
    sqlite3_finalize(statement);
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
    sqlite3_stmt* statement = nullptr;
    const char* sql = R"(INSERT INTO c ("题目", "内容") VALUES (?, ?))";
    check(db_, sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), sql);
    sqlite3_bind_text(statement, 1, note.first.data(), static_cast<int>(note.first.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, note.second.data(), static_cast<int>(note.second.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    check(db_, rc, sql);
}

void makeNotesFile(const std::string& path, const std::vector<Note>& notes) {
    makeNotesFileWithoutCounter(path, notes);
    SqliteFile(path).exec(std::string(store::kCreateRowCounter));
}

void makeNotesFileWithoutCounter(const std::string& path, const std::vector<Note>& notes) {
    SqliteFile file(path);
    file.exec(kNotesSchema);
    file.exec("BEGIN");
    for (const Note& note : notes) {
        file.insert(note);
    }
    file.exec("COMMIT");
}

}  // namespace testsupport
