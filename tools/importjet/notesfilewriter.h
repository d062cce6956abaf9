// Writes the new notes file: table c with the given fields and every record, and the counter
// of its notes as newdb makes it, in one transaction, into a temporary file beside the target.
// finish() moves that file into place only when it is complete, and never over a file that
// exists - not even one that appeared during the import. Until then the target does not exist; a
// writer destroyed unfinished (an error, an interruption) removes its temporary file and its
// journal. The import is done only once the folder holding the new name is synced: when the disk
// fails that sync the file is moved out of the way again, and when it fails that too the error
// says the target was left. It writes through the store's connection, statements and
// transaction, and moves the file through `folder`. Every failure is an ImportError carrying
// SQLite's or the system's message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "folder.h"
#include "value.h"

namespace store {
class Statement;
class Transaction;
class StoreError;
}  // namespace store

namespace importjet {

struct TargetField {
    std::string name;
    std::string declaredType;  // may be empty: a column without affinity
};

class NotesFileWriter {
public:
    // Fails when the target exists or no file can be made beside it.
    explicit NotesFileWriter(std::string target, const Folder& folder = systemFolder());
    ~NotesFileWriter();
    NotesFileWriter(const NotesFileWriter&) = delete;
    NotesFileWriter& operator=(const NotesFileWriter&) = delete;

    void createTable(const std::vector<TargetField>& fields);
    // One record, a value for each field in createTable's order.
    void insert(const std::vector<Value>& values);
    // Commits, which syncs the file, and moves it into place.
    void finish();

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

    [[noreturn]] void failWriting(const store::StoreError& failure) const;
    void moveIntoPlace() const;
    [[noreturn]] void moveOutOfPlace(int syncError);

    std::string target_;
    const Folder& folder_;
    // The rowid name the note counter's triggers use; none: the file gets no counter.
    std::optional<std::string> rowid_;
    // Declared in this order so that they go in the reverse one: the statement, the
    // transaction (rolled back unless committed), the connection, and the file last.
    TemporaryFile temporary_;
    store::Database database_;
    std::unique_ptr<store::Transaction> transaction_;
    std::unique_ptr<store::Statement> insert_;
};

}  // namespace importjet
