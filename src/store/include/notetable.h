// The table of notes and the one cursor over it that every window shares (`table1` in the
// main window). Row k is the note with the k-th rowid. The count comes from the counter the
// file keeps (a file without one is counted by reading its rowids), and rowids are read from
// either end as rows are asked for, so a table of a million notes opens in about the time
// of a small one; record values are read one row at a time, only when asked for. Reading
// more rowids may find that another program has added or deleted notes meanwhile: the table
// then takes the count it found and tells its observers of a reset.
//
// Between beginEdit() or append() and post() the cursor holds one pending record. Moving the
// cursor first settles it: posts it when a field was assigned, drops it otherwise. A post that
// fails keeps the record pending with its values, and the move fails with it; a new record so
// kept is shown as a row after the last, the cursor on it, until it is written or dropped. A
// change is written only to the record as it was shown: when another program has changed or
// deleted that record meanwhile, the change is kept as a record of its own, so that neither
// side's writing is lost.
//
// It is made of parts, each private to the store: the table's schema and the SQL made from it
// (tableschema.h), the rowids in order (rowidlist.h, read through rowsource.h), the title hashes
// (titleindex.h), the pending record (pendingrecord.h), the statements that write it
// (writestatements.h) and the checks of each write (checkedwrites.h), the long work over a
// connection of its own (bulkwork.h), the watch on the file the connection has (fileguard.h),
// and the file's note counter (rowcounter.h). This class keeps the cursor, what it has read of
// the current note, and the observers, and settles the pending record.
//
// Every failure is a StoreError; every operation fails while the table is not open.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field.h"
#include "longwork.h"
#include "storeerror.h"
#include "valuereader.h"

namespace store {

class Database;
class RowidList;
class Statement;
class StoreError;
class TitleIndex;
class BulkWork;
class FileGuard;
struct PendingRecord;
struct TableSchema;

// How post() wrote a record: as the windows showed it, or - for a change to a record the file no
// longer held as shown - as a new record of its own.
enum class Posted { AsShown, AsNewNote };

// The record a delete was for is no longer in the file as the windows showed it: another
// program changed it, or put a record of its own at its rowid, meanwhile. Nothing was deleted.
class NoteChangedElsewhere final : public StoreError {
public:
    NoteChangedElsewhere() : StoreError(Failure::ChangedElsewhere) {}
};

// The path no longer names the file the windows showed: another program replaced it (by a
// rename, say) or removed it. Nothing was written. The table has opened the file now at the
// path, as at start, and a record that was pending is pending there as a new record, its
// values as they were shown; when the new file cannot be opened the table is closed.
class FileReplaced final : public StoreError {
public:
    // What is at the path now.
    enum class Now { OpenedInstead, Nothing, Unopenable };

    // The file now at path is open.
    explicit FileReplaced(const std::string& path)
        : StoreError(Failure::Replaced, {.path = path}), now_(Now::OpenedInstead) {}
    // Nothing, or a file that cannot be opened for why, is at path now.
    FileReplaced(const std::string& path, Now now, const StoreError& why)
        : StoreError(Failure::ReplacedUnopenable, {.path = path}, why), now_(now) {}

    const std::string& path() const noexcept { return facts().path; }
    Now now() const noexcept { return now_; }

private:
    Now now_;
};

// Told of every change, after the table has made it. Rows are 0-based.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    virtual void tableReset() {}
    virtual void rowsInserted(int /*first*/, int /*count*/) {}
    virtual void rowsRemoved(int /*first*/, int /*count*/) {}
    virtual void rowChanged(int /*row*/) {}
    virtual void currentChanged(int /*row*/) {}
    // The table opened the file now at its path, or tried to: another program replaced the one
    // it had.
    virtual void fileReopened() {}
    // A write went into the file, and the disk reported an error after its commit (the sync of
    // the journal's folder): the write is done, but a power cut may yet take it back.
    virtual void writtenDespiteDiskError() {}
};

class NoteTable {
public:
    // How long reading one note waits for another process's lock: long enough for another
    // program's commit, which keeps readers out for milliseconds, and short enough that moving
    // through the notes does not hang while another program holds the file locked. A caller
    // that has set a shorter wait on the connection keeps it.
    static constexpr int kNoteReadTimeoutMs = 250;
    // How long making the file's note counter at opening waits for another program's lock:
    // a file it cannot have the counter now is counted by reading, and given it next time.
    static constexpr int kCounterWaitMs = 250;

    explicit NoteTable(Database& connection);
    ~NoteTable();
    NoteTable(const NoteTable&) = delete;
    NoteTable& operator=(const NoteTable&) = delete;

    void open();
    void close() noexcept;
    bool isOpen() const noexcept { return open_; }
    Database& database() const noexcept { return connection_; }

    // The table's fields in order; none while it is not open.
    const std::vector<Field>& fields() const noexcept;
    // Index of the named field (SQLite's case rule for ASCII letters), or -1.
    int fieldIndex(std::string_view name) const;
    // Where the title's and the content's fields stand among the fields (notesfile.h names
    // them); -1 while the table is not open. A table lacking either does not open.
    int titleField() const noexcept;
    int contentField() const noexcept;

    int count() const;
    // 1-based ordinal of the current record; -1 on an empty table or while a new record is
    // pending.
    int position() const;
    // 0-based row the cursor stands on, -1 on an empty table; unlike position() it stays on
    // the row while a new record is pending.
    int currentRow() const noexcept { return current_; }
    // True while a new record whose write the file refused is pending: the observers were
    // told of it as row count(), with the cursor on it, and are told when it goes.
    bool showsPendingRow() const noexcept { return pendingRowShown_; }
    bool hasPending() const noexcept { return pending_ != nullptr; }
    // True while the pending record is a new one rather than a change to the current record.
    bool pendingIsNew() const noexcept;

    void first();
    void next();  // stays on the last record
    void last();
    void moveTo(int row);

    // Text of field i of the current record, pending values included; empty text for a
    // missing value and on an empty table.
    std::string fieldText(int field);
    // The same without looking for other programs' changes first: for a view that shows the
    // current note as the table holds it, whatever operation is under way.
    std::string shownText(int field);
    // A reader of the current note's field as the file holds it, for a view that reads it on
    // another thread: when the value there is minBytes or more and the table has not read it
    // already. None otherwise - a pending value, a value read or small, a value that cannot
    // be measured now - and shownText() is the way.
    std::optional<ValueReader> readerApart(int field, std::size_t minBytes);
    // What readers of the current note's fields read, as a window shows them, in the place of
    // any kept before (none: they are forgotten): a change to the note is written only while
    // the file still holds those values, as for the values the table read itself, and they are
    // forgotten with those, when the rows are read again.
    void keepShownApart(FieldValues values);

    // The text assigned to field i of the pending record; none when nothing was assigned.
    std::optional<std::string> pendingText(int field) const;

    // Moves to the first record whose title equals the given text as a whole value. A lookup
    // that cannot be made (the file locked past the wait, a read that fails) raises: it is never
    // taken for "no such title".
    bool findTitle(std::string_view title);
    // The first row at or after fromRow whose field holds the keyword, letter case included.
    // Reads only that field, in one pass; does not move the cursor. An empty keyword
    // matches nothing. Long work: it may be stopped, and then throws WorkStopped.
    std::optional<int> findContaining(int field, std::string_view keyword, int fromRow);

    // Posts a pending record when a field was assigned, drops it otherwise; a failed post
    // keeps it pending and raises.
    void settle();
    void beginEdit();
    void append();
    // Takes the text, so that a note of megabytes is moved into the pending record, not copied.
    void setField(std::string_view name, std::string text);
    // Writes the pending record. A change is written only to the record as the windows showed
    // it; when the file no longer holds that record (another program changed or deleted it),
    // the change is written as a new record, the other fields as they were shown, and the
    // cursor stands on it.
    Posted post();
    // Keeps the pending record as a write the file refused, without trying to write it: for a
    // write whose checks could not be made. A new record is shown as a row after the last.
    void keepUnwritten();
    void cancel();  // drops a pending record
    // A record as the windows showed it at a moment: what a later delete is to delete.
    struct ShownRecord {
        std::int64_t rowid = 0;
        RecordValues values;
    };
    // The current record as the file held it when last read; none on an empty table or while
    // a new record is pending.
    std::optional<ShownRecord> currentRecord();
    // Deletes the current record as the windows show it, wherever the file holds it now. When
    // another program has changed it or put another record at its rowid, nothing is deleted,
    // the rows are read again, and it throws NoteChangedElsewhere; a record another program
    // deleted already is simply gone.
    void remove();
    // The same for a record as it was shown then (a question that named it): whatever the
    // windows have shown since, only that record, as it was, is deleted.
    void remove(const ShownRecord& shown);
    // Deletes every record in one transaction: all go or none do. Long work (longwork.h): it
    // may be stopped, and then throws WorkStopped with every record still there.
    void removeAll();

    // Every write and every piece of long work first makes sure that the path still names the
    // file the windows show; when it does not, the table opens the file now there, as at start,
    // and the operation throws FileReplaced, having written nothing.

    // The values the grid shows for one row, with a pending change to the current record in
    // place of what the file holds; row count() is the pending new record while it is shown. It
    // does not wait for another process's lock: a row that cannot be read at once fails, and the
    // grid shows it again when it next paints, rather than each row of a page waiting in turn.
    std::vector<GridValue> gridRow(int row);

    // Takes up what other programs have committed to the file since the table last looked,
    // as SQLite's data version tells: the rows are read again from the file's count, the
    // cursor stays on its note (or on its row as far as the rows reach, when another program
    // deleted the note), every value kept is read again as it is asked for, and the observers
    // are told of a reset. While a record is pending the rows stay as they are until it is
    // settled. Every move, search and read of a field calls it first; writing to the current
    // record and deleting it do not, as they act on the note the caller last saw, as it was
    // shown. It costs one small
    // query when nothing changed. True when another program had changed the file. It does
    // not fail: a file it cannot look at now is looked at next time.
    bool refreshIfChangedElsewhere();

    // Who runs long work (deleting every note, a search, the first count); the store's own,
    // on the calling thread, when none is given. While it runs, the table is busy: every
    // operation on it fails at once, and it does not look for other programs' changes.
    void setWorkRunner(WorkRunner* runner);
    // Work of the caller's for a write to come - converting a note of many megabytes to the
    // form it is stored in - run as the table's long work is, which cannot be stopped.
    void runAsLongWork(WorkKind kind, const std::function<void()>& work);

    void addObserver(TableObserver* observer);
    void removeObserver(TableObserver* observer);

private:
    struct Statements;

    void requireOpen() const;
    void requireField(int field) const;
    void prepareStatements();
    void loadCount();
    bool rebuildCounter();
    std::int64_t rowidAt(int row);
    void takeCountCorrection();
    void adoptRecount();
    bool titleEquals(std::int64_t rowid, std::string_view title);
    void requireLookAtFile();
    std::uint32_t pendingTitleHash() const;
    void reconnectForWriting();
    void requireFileAtPath();
    [[noreturn]] void reopenReplacedFile();
    std::vector<std::pair<std::string, std::optional<std::string>>> pendingAsShown();
    void keepPendingAsNew(
        const std::vector<std::pair<std::string, std::optional<std::string>>>& values);
    void setCurrent(int row);
    std::optional<std::int64_t> dataVersion();
    std::optional<std::int64_t> currentRowid();
    void reloadRows(std::optional<std::int64_t> keep);
    std::optional<RecordValues> readRecord(std::int64_t rowid);
    RecordValues readRow(std::int64_t rowid);
    RecordValues readRowBeside(std::int64_t rowid, const FieldValues& apart);
    int briefReadWait() const;
    const RecordValues& currentValues();
    int charactersFor(int field);
    void postNew();
    Posted postChange();
    void write(WorkKind kind, std::size_t bytes, const std::function<void()>& transaction);
    // A write that binds this much runs as long work.
    static constexpr std::size_t kWriteApartBytes = 4 * 1024 * 1024;
    void startPending(bool isNew);
    void takeShownValues();
    void takeShownApart();
    void forgetCurrentValues();
    std::size_t takeShownValuesAtHand();
    bool updateShown(std::int64_t rowid, const std::vector<int>& assigned);
    std::int64_t insertAsShownWithChange();
    enum class NotAsShown { Deleted, Gone, Replaced };
    NotAsShown removeNotAsShown(std::int64_t rowid, const RecordValues& shown);
    [[noreturn]] void failWrite(const std::exception& cause) const;
    void forgetDiskErrorAfterWrite() noexcept;
    void tellOfDiskErrorAfterWrite();
    [[noreturn]] void failWriteReopening(const StoreError& error);
    void showPendingRow();
    void hidePendingRow();
    void showPendingValues(std::vector<GridValue>& values) const;

    template <typename Notify>
    void notify(Notify&& notifyOne) {
        for (TableObserver* observer : observers_) {
            notifyOne(*observer);
        }
    }

    Database& connection_;
    bool open_ = false;
    std::unique_ptr<TableSchema> schema_;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<RowidList> rows_;
    std::unique_ptr<TitleIndex> titles_;
    int current_ = -1;
    std::unique_ptr<PendingRecord> pending_;
    // The current note's values as last read, by its rowid.
    std::optional<std::pair<std::int64_t, RecordValues>> currentCache_;
    // Values of the current note that a window read apart, by its rowid.
    std::optional<std::pair<std::int64_t, FieldValues>> shownApart_;
    // The file's data version when the table last looked; it changes whenever another
    // connection commits.
    std::optional<std::int64_t> seenVersion_;
    // Another program changed the file while a record was pending: the rows are read again
    // once it is settled.
    bool rowsStale_ = false;
    bool pendingRowShown_ = false;
    std::vector<TableObserver*> observers_;
    std::unique_ptr<BulkWork> bulk_;
    std::unique_ptr<FileGuard> guard_;
    // Told by delete-all's own connection.
    bool diskErrorAfterWorkCommit_ = false;
};

}  // namespace store
