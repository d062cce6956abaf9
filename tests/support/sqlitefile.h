// Notes files made and read with SQLite directly, so that tests check the file itself and
// not what the store believes is in it. Failed calls stop the test with SQLite's message.
#pragma once

#include "notesfile.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace testsupport {

inline const std::string kNotesSchema = store::createNotesTable();

using Note = std::pair<std::string, std::string>;

class SqliteFile {
public:
    // Opens (creating when needed) the file at path.
    explicit SqliteFile(const std::string& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void exec(const std::string& sql);
    // Rows of a query, each column as text (NULL as nullopt).
    std::vector<std::vector<std::optional<std::string>>> query(const std::string& sql);
    // The first two fields of table c in rowid order.
    std::vector<Note> notes();
    void insert(const Note& note);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A notes file as newdb makes it, holding the given notes: table c and the file's note
// counter.
void makeNotesFile(const std::string& path, const std::vector<Note>& notes = {});
// The same without the counter, as files were made before it and as other programs make them.
void makeNotesFileWithoutCounter(const std::string& path, const std::vector<Note>& notes = {});

}  // namespace testsupport
