// The one exception type of the note store. It says what went wrong as a kind and the facts the
// store has of it: the file's path, the names and numbers involved, SQLite's result code (0 when
// the store found the failure itself) and message, the cause as errno names it (EACCES: the file
// is write-protected) and the failure it came from. The store words nothing: the windows and the
// tools put a failure in the user's words. what() is a short diagnostic for logs and test reports.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace store {

enum class Failure {
    // SQLite failed: its result code and message are all there is.
    Sqlite,
    // Opening the notes file at path.
    FileMissing,
    SpecialFile,  // number: the SpecialFile it is
    JetFile,
    CannotOpen,    // cause: why
    CannotRead,    // cause: why
    NotDefensive,  // SQLite cannot open it in defensive mode
    // A statement ran past the limit, number milliseconds, and was stopped.
    StatementStopped,
    // What the file at path holds in the place of a notes table.
    NoNotesTable,
    NotATable,          // name: what it is instead
    WithoutRowid,       // a table without rowid
    RowidsShadowed,     // fields take every name of the rowid
    MissingNoteFields,  // names: the note's fields missing; otherNames: the fields it has
    TooManyNotes,       // number: the most notes the windows can show, which it holds more than
    // Using the table.
    ConnectionClosed,
    TableClosed,
    TableBusy,
    NoSuchRow,          // number: the row, counted from 1
    NoSuchFieldNumber,  // number
    NoSuchField,        // name
    NothingPending,     // name: the field a value was given for
    NothingToDelete,
    // Writing to the file at path.
    CannotWrite,         // cause: why; message: a failure outside the store, when that was it
    ChangedBySchema,     // the file's triggers or constraints changed what the write did
    ChangedElsewhere,    // another program changed the note to delete
    Replaced,            // another file is open in its place now
    ReplacedUnopenable,  // cause: why the file in its place, or nothing, cannot be opened
    Stopped,             // work stopped on request
};

// The facts a kind's comment names; the others stay empty.
struct FailureFacts {
    std::string path{};
    std::string name{};
    std::vector<std::string> names{};
    std::vector<std::string> otherNames{};
    std::int64_t number = 0;
    int resultCode = 0;
    // SQLite's message, which may be a trigger's from the file; or another failure's what().
    std::string message{};
    int systemError = 0;
};

class StoreError : public std::runtime_error {
public:
    explicit StoreError(Failure kind, FailureFacts facts = {});
    // A failure that came of cause: its SQLite code and errno are this one's unless facts say.
    StoreError(Failure kind, FailureFacts facts, const StoreError& cause);

    static StoreError sqlite(int resultCode, std::string message) {
        return StoreError(Failure::Sqlite,
                          {.resultCode = resultCode, .message = std::move(message)});
    }

    Failure kind() const noexcept { return kind_; }
    const FailureFacts& facts() const noexcept { return facts_; }
    const StoreError* cause() const noexcept { return cause_.get(); }
    int resultCode() const noexcept { return facts_.resultCode; }
    int systemError() const noexcept { return facts_.systemError; }

private:
    Failure kind_;
    FailureFacts facts_;
    std::shared_ptr<const StoreError> cause_;
};

// The file's schema - a trigger, a conflict clause - made the write skip its row or change
// others: it was rolled back before its commit, and nothing of it is in the file.
class WriteChangedBySchema final : public StoreError {
public:
    WriteChangedBySchema() : StoreError(Failure::ChangedBySchema) {}
};

}  // namespace store
