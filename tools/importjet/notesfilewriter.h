// Writes the new notes file: table c with the given fields and every record, in one
// transaction, into a temporary file beside the target. finish() moves that file into place
// only when it is complete, and never over a file that exists - not even one that appeared
// during the import. Until then the target does not exist; a writer destroyed unfinished
// (an error, an interruption) removes its temporary file. Every failure is an ImportError
// carrying SQLite's or the system's message.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace importjet {

struct TargetField {
    std::string name;
    std::string declaredType;  // may be empty: a column without affinity
};

class NotesFileWriter {
public:
    // Fails when the target exists or no file can be made beside it.
    explicit NotesFileWriter(std::string target);
    ~NotesFileWriter();
    NotesFileWriter(const NotesFileWriter&) = delete;
    NotesFileWriter& operator=(const NotesFileWriter&) = delete;

    void createTable(const std::vector<TargetField>& fields);
    // One record, a value for each field in createTable's order.
    void insert(const std::vector<Value>& values);
    // Commits, syncs and moves the file into place.
    void finish();

    static constexpr const char* kTableName = "c";

private:
    // The hidden file beside the target, removed on destruction unless kept.
    struct TemporaryFile {
        std::string path;
        bool kept = false;
        TemporaryFile() = default;
        ~TemporaryFile();
        TemporaryFile(const TemporaryFile&) = delete;
        TemporaryFile& operator=(const TemporaryFile&) = delete;
    };
    struct Close {
        void operator()(sqlite3* db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };

    void exec(const char* sql);
    [[noreturn]] void failSqlite(int resultCode) const;
    void moveIntoPlace() const;

    std::string target_;
    // Declared in this order so that the statement goes first and the file last.
    TemporaryFile temporary_;
    std::unique_ptr<sqlite3, Close> db_;
    std::unique_ptr<sqlite3_stmt, Finalize> insert_;
};

}  // namespace importjet
