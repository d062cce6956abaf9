#include "notetable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "bulkwork.h"
#include "checkedwrites.h"
#include "database.h"
#include "fileaccess.h"
#include "fileguard.h"
#include "notesfile.h"
#include "pendingrecord.h"
#include "rowcounter.h"
#include "rowidlist.h"
#include "rowsource.h"
#include "statement.h"
#include "storeerror.h"
#include "tableschema.h"
#include "titleindex.h"
#include "transaction.h"
#include "valuebytes.h"
#include "writestatements.h"

namespace store {

namespace {

// The first `characters` UTF-8 characters of text.
std::string_view cutToCharacters(std::string_view text, int characters) {
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && seen++ == characters) {
            return text.substr(0, i);
        }
    }
    return text;
}

int characterCount(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

const std::vector<Field> kNoFields;

}  // namespace

// The statements of one connection for this table, prepared when the table opens and again
// when the connection is opened anew. Those that write are prepared when first used: preparing
// them compiles the file's triggers, and a trigger that cannot run must not keep the notes
// from being read.
struct NoteTable::Statements {
    Statements(Database& database, const TableSchema& schema,
               CheckedWrites::RecordReader readRecord)
        : selectRow(database.handle(), schema.selectRow()),
          selectGridRow(database.handle(), schema.selectGridRow()),
          dataVersion(database.handle(), "PRAGMA data_version"),
          writes(database.handle(), schema),
          checked(database, writes, std::move(readRecord)),
          rowSource(database, schema),
          titleEquals(database.handle(), schema.titleEquals()) {}

    Statement selectRow;
    Statement selectGridRow;
    Statement dataVersion;
    WriteStatements writes;
    CheckedWrites checked;
    RowSource rowSource;
    Statement titleEquals;
};

NoteTable::NoteTable(Database& connection)
    : connection_(connection),
      rows_(std::make_unique<RowidList>()),
      titles_(std::make_unique<TitleIndex>()),
      bulk_(std::make_unique<BulkWork>(connection)),
      guard_(std::make_unique<FileGuard>(connection)) {}

NoteTable::~NoteTable() = default;

void NoteTable::open() {
    close();
    try {
        schema_ = std::make_unique<TableSchema>(TableSchema::read(connection_));
        prepareStatements();
        // Before the rows are read: a commit of another program while they are read shows.
        seenVersion_ = dataVersion();
        loadCount();
    } catch (const StoreError& error) {
        close();
        // SQLite's own message names no file; the ones the store makes itself do.
        if (error.resultCode() == 0) {
            throw;
        }
        throw StoreError(Failure::CannotRead, {.path = connection_.path()},
                         connection_.reasonOf(error));
    } catch (...) {
        close();
        throw;
    }
    open_ = true;
    current_ = count() > 0 ? 0 : -1;
    notify([](TableObserver& o) { o.tableReset(); });
}

void NoteTable::close() noexcept {
    const bool wasOpen = open_;
    open_ = false;
    statements_.reset();
    schema_.reset();
    rows_->reset(0);
    titles_->drop();
    current_ = -1;
    pending_.reset();
    forgetCurrentValues();
    seenVersion_.reset();
    guard_->forget();
    rowsStale_ = false;
    pendingRowShown_ = false;
    if (wasOpen) {
        notify([](TableObserver& o) { o.tableReset(); });
    }
}

void NoteTable::prepareStatements() {
    statements_.reset();
    statements_ = std::make_unique<Statements>(
        connection_, *schema_, [this](std::int64_t rowid) { return readRecord(rowid); });
}

const std::vector<Field>& NoteTable::fields() const noexcept {
    return schema_ ? schema_->fields : kNoFields;
}

int NoteTable::fieldIndex(std::string_view name) const {
    return schema_ ? schema_->fieldIndex(name) : -1;
}

int NoteTable::titleField() const noexcept {
    return schema_ ? schema_->titleField : -1;
}

int NoteTable::contentField() const noexcept {
    return schema_ ? schema_->contentField : -1;
}

// The count from the file's counter, which a writable file without a whole one is given; a
// file that cannot have one is counted by reading its rowids.
void NoteTable::loadCount() {
    std::optional<std::int64_t> counted = readRowCounter(connection_, schema_->rowid);
    if (!counted && !connection_.isReadOnly() && rebuildCounter()) {
        counted = readRowCounter(connection_, schema_->rowid);
    }
    if (counted && *counted > RowidList::kMostRows) {
        throw StoreError(Failure::TooManyNotes,
                         {.path = connection_.path(), .number = RowidList::kMostRows});
    }
    guard_->fileOpened(counted.has_value());
    if (!counted || *counted == 0) {
        rows_->assign(statements_->rowSource.all(nullptr));
        if (counted && rows_->count() > 0) {
            repairRowCounter(connection_);
        }
        return;
    }
    rows_->reset(static_cast<int>(*counted));
    // The first rows are read now; on a small table they are all of it, which checks the count.
    rows_->at(0, statements_->rowSource);
    if (rows_->takeCountCorrection()) {
        repairRowCounter(connection_);
    }
}

// Gives a file the whole note counter, which counts every note once: on a large file, long
// work. False when the file cannot take it now.
bool NoteTable::rebuildCounter() {
    return bulk_->rebuildCounter(schema_->rowid, kCounterWaitMs);
}

std::int64_t NoteTable::rowidAt(int row) {
    const std::optional<std::int64_t> rowid = rows_->at(row, statements_->rowSource);
    takeCountCorrection();
    if (!rowid) {
        throw StoreError(Failure::NoSuchRow, {.number = row + 1});
    }
    return *rowid;
}

void NoteTable::takeCountCorrection() {
    if (rows_->takeCountCorrection()) {
        adoptRecount();
    }
}

// Reading the rowids found another number of notes than was counted: another program added
// or deleted notes meanwhile, or the file's counter was off. The table now holds what was
// found, and the cursor stays on its row number as far as the table reaches.
void NoteTable::adoptRecount() {
    // Under the caller's wait limit: the grid's reads, for one, must not wait for a lock.
    repairRowCounter(connection_);
    if (!titles_->matches(*rows_)) {
        titles_->drop();
    }
    forgetCurrentValues();
    current_ = count() == 0 ? -1 : std::clamp(current_, 0, count() - 1);
    notify([](TableObserver& o) { o.tableReset(); });
}

std::optional<std::int64_t> NoteTable::dataVersion() {
    // A file another program holds locked is looked at again next time, without waiting.
    const Database::WaitLimit noWait(connection_, 0);
    try {
        Statement& version = statements_->dataVersion;
        ResetGuard reset(version);
        if (version.step()) {
            return version.int64(0);
        }
    } catch (const StoreError&) {
    }
    return std::nullopt;
}

bool NoteTable::refreshIfChangedElsewhere() {
    if (!open_ || bulk_->busy()) {
        return false;
    }
    const std::optional<std::int64_t> version = dataVersion();
    if (!version || version == seenVersion_) {
        return false;
    }
    seenVersion_ = version;
    titles_->drop();
    if (pending_) {
        // The pending record stands on a row of the rows as they are: they are read again
        // once it is settled. RecordValues are read again at once; a change keeps the note's values
        // as read: the note as it was shown, which the change is written to only while the
        // file holds it so.
        rowsStale_ = true;
        if (pending_->isNew) {
            forgetCurrentValues();
        }
        notify([](TableObserver& o) { o.tableReset(); });
        return true;
    }
    reloadRows(currentRowid());
    return true;
}

std::optional<std::int64_t> NoteTable::currentRowid() {
    try {
        return current_ >= 0 ? rows_->at(current_, statements_->rowSource) : std::nullopt;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

// Reads the rows again from the file's count. The cursor stands on the note with the given
// rowid, or, when the file no longer holds it, on the row it stood on as far as the rows
// reach. A read that fails leaves the rows to be read as they are asked for.
void NoteTable::reloadRows(std::optional<std::int64_t> keep) {
    rowsStale_ = false;
    const int row = current_;
    forgetCurrentValues();
    titles_->drop();
    std::optional<int> kept;
    try {
        loadCount();
        if (keep) {
            kept = rows_->rowOf(*keep, statements_->rowSource);
            takeCountCorrection();
        }
    } catch (const StoreError&) {
        // The rows that could not be read now are read when they are asked for, and the file
        // is looked at again next time.
        seenVersion_.reset();
    }
    current_ = kept ? *kept : count() == 0 ? -1 : std::clamp(row, 0, count() - 1);
    notify([](TableObserver& o) { o.tableReset(); });
}

std::uint32_t NoteTable::pendingTitleHash() const {
    const std::optional<std::string>& title =
        pending_->values[static_cast<std::size_t>(schema_->titleField)];
    return TitleIndex::hash(title ? *title : std::string_view{});
}

void NoteTable::requireOpen() const {
    if (!open_) {
        throw StoreError(Failure::TableClosed);
    }
    if (bulk_->busy()) {
        throw StoreError(Failure::TableBusy);
    }
}

void NoteTable::requireField(int field) const {
    if (field < 0 || field >= static_cast<int>(fields().size())) {
        throw StoreError(Failure::NoSuchFieldNumber, {.number = field});
    }
}

int NoteTable::count() const {
    requireOpen();
    return rows_->count();
}

int NoteTable::position() const {
    requireOpen();
    if (current_ < 0 || pendingIsNew()) {
        return -1;
    }
    return current_ + 1;
}

bool NoteTable::pendingIsNew() const noexcept {
    return pending_ && pending_->isNew;
}

void NoteTable::setCurrent(int row) {
    if (row == current_) {
        return;
    }
    current_ = row;
    notify([row](TableObserver& o) { o.currentChanged(row); });
}

void NoteTable::settle() {
    requireOpen();
    if (!pending_) {
        return;
    }
    if (pending_->anyAssigned()) {
        post();
    } else {
        cancel();
    }
}

void NoteTable::first() {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    if (count() > 0) {
        setCurrent(0);
    }
}

void NoteTable::next() {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    if (current_ + 1 < count()) {
        setCurrent(current_ + 1);
    }
}

void NoteTable::last() {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    if (count() > 0) {
        setCurrent(count() - 1);
    }
}

void NoteTable::moveTo(int row) {
    requireOpen();
    refreshIfChangedElsewhere();
    if (row < 0 || row >= count()) {
        throw StoreError(Failure::NoSuchRow, {.number = row + 1});
    }
    settle();
    setCurrent(row);
}

// Every field of the record with the rowid; none when the file holds no such record.
std::optional<RecordValues> NoteTable::readRecord(std::int64_t rowid) {
    Statement& select = statements_->selectRow;
    ResetGuard reset(select);
    select.bind(1, rowid);
    if (!select.step()) {
        return std::nullopt;
    }
    RecordValues values(fields().size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!select.isNull(static_cast<int>(i))) {
            values[i] = std::string(select.text(static_cast<int>(i)));
        }
    }
    return values;
}

// The same, all fields absent when the file holds no such record.
RecordValues NoteTable::readRow(std::int64_t rowid) {
    return readRecord(rowid).value_or(RecordValues(fields().size()));
}

// The same, but for the fields read apart, left absent: a note of megabytes read apart is not
// gathered again.
RecordValues NoteTable::readRowBeside(std::int64_t rowid, const FieldValues& apart) {
    if (apart.empty()) {
        return readRow(rowid);
    }
    std::vector<int> beside;
    for (int field = 0; field < static_cast<int>(fields().size()); ++field) {
        if (std::none_of(apart.begin(), apart.end(),
                         [field](const auto& value) { return value.first == field; })) {
            beside.push_back(field);
        }
    }
    RecordValues values(fields().size());
    if (beside.empty()) {
        return values;
    }
    Statement& select = statements_->writes.selectFields(beside);
    ResetGuard reset(select);
    select.bind(1, rowid);
    if (!select.step()) {
        return values;
    }
    for (std::size_t i = 0; i < beside.size(); ++i) {
        if (!select.isNull(static_cast<int>(i))) {
            values[static_cast<std::size_t>(beside[i])] =
                std::string(select.text(static_cast<int>(i)));
        }
    }
    return values;
}

const RecordValues& NoteTable::currentValues() {
    const Database::WaitLimit briefWait(connection_, briefReadWait());
    const std::int64_t rowid = rowidAt(current_);
    if (currentCache_ && currentCache_->first == rowid) {
        return currentCache_->second;
    }
    // A row deleted by another program meanwhile reads as empty.
    currentCache_.emplace(rowid, readRow(rowid));
    return currentCache_->second;
}

// A quarter of a second, or less when the caller waits less.
int NoteTable::briefReadWait() const {
    return std::min(connection_.busyTimeout(), kNoteReadTimeoutMs);
}

std::string NoteTable::fieldText(int field) {
    requireOpen();
    refreshIfChangedElsewhere();
    return shownText(field);
}

std::string NoteTable::shownText(int field) {
    requireOpen();
    requireField(field);
    if (pending_) {
        if (const auto& assigned = pending_->values[static_cast<std::size_t>(field)]) {
            return *assigned;
        }
        if (pending_->isNew) {
            return {};
        }
    }
    if (current_ < 0) {
        return {};
    }
    return currentValues()[static_cast<std::size_t>(field)].value_or(std::string{});
}

std::optional<ValueReader> NoteTable::readerApart(int field, std::size_t minBytes) {
    requireOpen();
    requireField(field);
    if (pending_ || current_ < 0) {
        return std::nullopt;
    }
    try {
        const Database::WaitLimit briefWait(connection_, briefReadWait());
        const std::int64_t rowid = rowidAt(current_);
        if (currentCache_ && currentCache_->first == rowid) {
            return std::nullopt;
        }
        const std::optional<std::size_t> bytes =
            valueSize(connection_.handle(), fields()[static_cast<std::size_t>(field)].name, rowid);
        if (!bytes || *bytes < minBytes) {
            return std::nullopt;
        }
        return ValueReader(connection_.path(), schema_->selectField(field), rowid,
                           connection_.busyTimeout());
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

std::optional<std::string> NoteTable::pendingText(int field) const {
    requireOpen();
    requireField(field);
    return pending_ ? pending_->values[static_cast<std::size_t>(field)] : std::nullopt;
}

bool NoteTable::findTitle(std::string_view title) {
    requireOpen();
    // The add's duplicate check is the first step of its write: another file copied over this
    // one in place, its change counter by chance the same, would otherwise be read through
    // this file's cached pages and taken for a damaged file.
    requireFileAtPath();
    requireLookAtFile();
    refreshIfChangedElsewhere();
    settle();
    // The hashes pick the rows worth asking about; the database compares the titles.
    const std::uint32_t wanted = TitleIndex::hash(title);
    if (!titles_->matches(*rows_)) {
        const int counted = count();
        // A pass that fails leaves the hashes dropped: the rows may have changed meanwhile.
        titles_->drop();
        std::vector<std::uint32_t> hashes;
        rows_->assign(statements_->rowSource.all(&hashes));
        titles_->load(std::move(hashes));
        if (rows_->count() != counted) {
            adoptRecount();
        }
    }
    for (std::optional<int> row = titles_->candidate(wanted, 0); row;
         row = titles_->candidate(wanted, *row + 1)) {
        if (titleEquals(rowidAt(*row), title)) {
            setCurrent(*row);
            return true;
        }
    }
    return false;
}

// Whether the file holds a title is known only from the file as it is now: one that cannot be
// looked at, waited for as long as a write waits, fails the lookup - never "no such title",
// which would let an add write a duplicate while another program holds the file.
void NoteTable::requireLookAtFile() {
    // After an I/O error the connection may no longer read the file as it is: opened again.
    reconnectForWriting();
    Statement& version = statements_->dataVersion;
    ResetGuard reset(version);
    version.step();
}

bool NoteTable::titleEquals(std::int64_t rowid, std::string_view title) {
    Statement& equals = statements_->titleEquals;
    ResetGuard reset(equals);
    equals.bind(1, title);
    equals.bind(2, rowid);
    return equals.step() && !equals.isNull(0) && equals.int64(0) != 0;
}

std::optional<int> NoteTable::findContaining(int field, std::string_view keyword, int fromRow) {
    requireOpen();
    // The scan reads through a connection of its own, opened by the path.
    requireFileAtPath();
    refreshIfChangedElsewhere();
    settle();
    requireField(field);
    if (keyword.empty() || fromRow < 0 || fromRow >= count()) {
        return std::nullopt;
    }
    std::int64_t fromRowid = rowidAt(fromRow);
    WorkProgress progress(count() - fromRow);
    for (;;) {
        // Through connections of their own.
        const std::optional<std::int64_t> found =
            bulk_->firstContaining(*schema_, field, keyword, fromRowid, progress);
        if (!found) {
            return std::nullopt;
        }
        // A row another program added since the rows were read is not among them: go on.
        const std::optional<int> row = rows_->rowOf(*found, statements_->rowSource);
        takeCountCorrection();
        if (row) {
            return row;
        }
        fromRowid = *found + 1;
    }
}

void NoteTable::beginEdit() {
    requireOpen();
    if (pending_) {
        return;
    }
    startPending(count() == 0);
}

void NoteTable::append() {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    startPending(true);
}

void NoteTable::startPending(bool isNew) {
    pending_ = std::make_unique<PendingRecord>();
    pending_->isNew = isNew;
    pending_->values.resize(fields().size());
}

void NoteTable::setField(std::string_view name, std::string text) {
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0) {
        throw StoreError(Failure::NoSuchField, {.name = std::string(name)});
    }
    if (!pending_) {
        throw StoreError(Failure::NothingPending, {.name = std::string(name)});
    }
    if (fields()[static_cast<std::size_t>(index)].kind == FieldKind::FixedText) {
        text.resize(cutToCharacters(text, charactersFor(index)).size());
    }
    pending_->values[static_cast<std::size_t>(index)] = std::move(text);
}

// The characters a fixed-size field takes: its size; in a change to a record whose field holds
// a longer text (another program wrote it), the length of that text, so that what the user did
// not remove is not cut away; and no limit when that record cannot be read now.
int NoteTable::charactersFor(int field) {
    const int size = fields()[static_cast<std::size_t>(field)].size;
    if (pending_->isNew || current_ < 0) {
        return size;
    }
    try {
        const std::optional<std::string>& stored = currentValues()[static_cast<std::size_t>(field)];
        return std::max(size, stored ? characterCount(*stored) : 0);
    } catch (const StoreError&) {
        return std::numeric_limits<int>::max();
    }
}

void NoteTable::failWrite(const std::exception& cause) const {
    const auto* storeError = dynamic_cast<const StoreError*>(&cause);
    const int resultCode = storeError != nullptr ? storeError->resultCode() : 0;
    // A file write-protected while it was open fails as a disk error would; SQLite's record
    // of the system's error is gone by then, but the file itself tells.
    const bool writeProtected =
        (resultCode & 0xff) == SQLITE_IOERR && !isWritableFile(connection_.path());
    FailureFacts facts{.path = connection_.path(), .systemError = writeProtected ? EACCES : 0};
    if (storeError == nullptr) {
        facts.message = cause.what();
        throw StoreError(Failure::CannotWrite, std::move(facts));
    }
    throw StoreError(Failure::CannotWrite, std::move(facts), connection_.reasonOf(*storeError));
}

void NoteTable::requireFileAtPath() {
    if (guard_->fileReplaced()) {
        reopenReplacedFile();
    }
}

// Another program put another file in the place of the one the windows show, or removed it:
// the connection still reads the old one, whose journal's name is now the new file's, so
// nothing more is written through it and no connection is opened by the path for it. The file
// now at the path is opened as at start; what was pending goes with it as a new record, so
// that nothing the user wrote is lost and no note of the new file is changed unseen.
void NoteTable::reopenReplacedFile() {
    const std::string path = connection_.path();
    const auto pending = pendingAsShown();
    const bool hadPending = pending_ != nullptr;
    close();
    try {
        connection_.open(path);
        open();
    } catch (const StoreError& error) {
        connection_.close();
        notify([](TableObserver& o) { o.fileReopened(); });
        throw FileReplaced(
            path, fileIdentityAt(path) ? FileReplaced::Now::Unopenable : FileReplaced::Now::Nothing,
            error);
    }
    if (hadPending) {
        keepPendingAsNew(pending);
    }
    notify([](TableObserver& o) { o.fileReopened(); });
    throw FileReplaced(path);
}

// The pending record's values by field name: what was assigned and, for a change, the note's
// other fields as they were shown.
std::vector<std::pair<std::string, std::optional<std::string>>> NoteTable::pendingAsShown() {
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    if (!pending_) {
        return values;
    }
    if (!pending_->isNew) {
        try {
            takeShownValues();
        } catch (const StoreError&) {
            // Not read and not readable now: only what was assigned is kept.
        }
    }
    for (std::size_t i = 0; i < fields().size(); ++i) {
        std::optional<std::string> value = pending_->values[i];
        if (!value && pending_->shown) {
            value = (*pending_->shown)[i];
        }
        values.emplace_back(fields()[i].name, std::move(value));
    }
    return values;
}

// As a new record the file refused: the views show it after the last row, with the cursor.
void NoteTable::keepPendingAsNew(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& values) {
    startPending(true);
    for (const auto& [name, value] : values) {
        const int field = fieldIndex(name);
        if (field >= 0 && value) {
            pending_->values[static_cast<std::size_t>(field)] = value;
        }
    }
    showPendingRow();
}

void NoteTable::reconnectForWriting() {
    if (!guard_->reconnectForWriting()) {
        return;
    }
    prepareStatements();
    // The new connection counts its versions afresh.
    seenVersion_ = dataVersion();
}

void NoteTable::failWriteReopening(const StoreError& error) {
    guard_->writeFailed(error);
    failWrite(error);
}

Posted NoteTable::post() {
    requireOpen();
    if (!pending_) {
        return Posted::AsShown;
    }
    requireFileAtPath();
    forgetDiskErrorAfterWrite();
    try {
        reconnectForWriting();
        Posted posted = Posted::AsShown;
        if (pending_->isNew) {
            postNew();
        } else {
            posted = postChange();
        }
        tellOfDiskErrorAfterWrite();
        return posted;
    } catch (const StoreError& error) {
        if (pending_ && pending_->isNew) {
            showPendingRow();
        }
        failWriteReopening(error);
    }
}

void NoteTable::keepUnwritten() {
    requireOpen();
    if (pending_ && pending_->isNew) {
        showPendingRow();
    }
}

// A new record the file refused stays pending: the views show it, and the cursor on it, so
// that the grid marks the note the content view shows.
void NoteTable::showPendingRow() {
    if (pendingRowShown_) {
        return;
    }
    pendingRowShown_ = true;
    const int row = count();
    notify([row](TableObserver& o) { o.rowsInserted(row, 1); });
    notify([row](TableObserver& o) { o.currentChanged(row); });
}

// Before the rows change: the pending row is the one after the last.
void NoteTable::hidePendingRow() {
    if (!std::exchange(pendingRowShown_, false)) {
        return;
    }
    const int row = count();
    notify([row](TableObserver& o) { o.rowsRemoved(row, 1); });
}

void NoteTable::postNew() {
    const std::vector<int> assigned = pending_->assignedFields();
    // The last rowid is known before writing, so that placing the new row reads nothing.
    if (count() > 0) {
        rowidAt(count() - 1);
    }
    std::int64_t rowid = 0;
    write(WorkKind::Write, pending_->boundBytes(), [&] {
        Transaction transaction(connection_, Transaction::Kind::Immediate);
        rowid = statements_->checked.insert(assigned, pending_->values);
        transaction.commit();
    });
    const std::uint32_t hash = pendingTitleHash();
    pending_.reset();
    hidePendingRow();
    if (rowsStale_) {
        reloadRows(rowid);
        return;
    }
    int row = count();
    try {
        row = rows_->insertionRow(rowid, statements_->rowSource);
        takeCountCorrection();
    } catch (const StoreError&) {
        // Written but not placed: a rowid before the last needs every rowid read, and that
        // failed. The note is shown last until the next start rather than written twice.
    }
    rows_->insert(row, rowid);
    titles_->inserted(row, hash);
    // The rows from the new one on have moved down by one; the cursor moves to the new one.
    current_ = row <= current_ ? current_ + 1 : current_;
    notify([row](TableObserver& o) { o.rowsInserted(row, 1); });
    setCurrent(row);
}

// A write of many megabytes (SQLite takes about a second for a hundred, longer on a slow disk)
// runs as long work, so that the windows stay alive while it is written and synced: the table
// is busy until it ends. What the table keeps of it changes after it, on the caller's thread.
void NoteTable::write(WorkKind kind, std::size_t bytes, const std::function<void()>& transaction) {
    if (bytes >= kWriteApartBytes) {
        bulk_->runOnTableConnection(kind, transaction);
    } else {
        transaction();
    }
}

void NoteTable::runAsLongWork(WorkKind kind, const std::function<void()>& work) {
    requireOpen();
    bulk_->runOnTableConnection(kind, work);
}

// The record as the windows show it: taken when a change first needs it.
void NoteTable::takeShownValues() {
    if (!pending_->shown) {
        pending_->rowid = rowidAt(current_);
        takeShownApart();
        pending_->takeShown(currentValues());
    }
}

// The values read apart from the record the change is to go with the change: they stand for
// the file's, whenever the rest of the record is read.
void NoteTable::takeShownApart() {
    if (shownApart_ && shownApart_->first == pending_->rowid) {
        pending_->shownApart = std::move(shownApart_->second);
    }
    shownApart_.reset();
}

void NoteTable::keepShownApart(FieldValues values) {
    shownApart_.reset();
    if (values.empty()) {
        return;
    }
    requireOpen();
    for (const auto& [field, value] : values) {
        requireField(field);
    }
    if (current_ >= 0) {
        shownApart_.emplace(rowidAt(current_), std::move(values));
    }
}

void NoteTable::forgetCurrentValues() {
    currentCache_.reset();
    shownApart_.reset();
}

// The record the change is to, and as the windows show it when that is at hand: taken from
// what was read for the windows (moved: a note of megabytes is not held twice). Otherwise the
// record's size in the file, for the write to read it.
std::size_t NoteTable::takeShownValuesAtHand() {
    if (pending_->shown) {
        return 0;
    }
    pending_->rowid = rowidAt(current_);
    takeShownApart();
    if (currentCache_ && currentCache_->first == pending_->rowid) {
        pending_->takeShown(std::move(currentCache_->second));
        currentCache_.reset();
        return 0;
    }
    const Database::WaitLimit briefWait(connection_, briefReadWait());
    std::size_t bytes = 0;
    for (const Field& field : fields()) {
        bytes += valueSize(connection_.handle(), field.name, pending_->rowid).value_or(0);
    }
    return bytes;
}

bool NoteTable::updateShown(std::int64_t rowid, const std::vector<int>& assigned) {
    return statements_->checked.updateShown(rowid, assigned, pending_->values, *pending_->shown);
}

// A change is written only to the record the user saw, its written fields as they saw them: at
// its rowid, or, when another program gave it another, wherever the file holds it. A field the
// change does not write keeps what another program put there since (a sync tool's timestamp).
// When the file holds it no more (another program changed a field the change writes, or
// deleted it), the change is kept as a record of its own, the fields not changed as they were
// shown: nothing the user wrote is lost, and nothing another program wrote is overwritten.
Posted NoteTable::postChange() {
    const std::vector<int> assigned = pending_->assignedFields();
    const std::size_t shownToRead = takeShownValuesAtHand();
    const std::int64_t seenAt = pending_->rowid;
    bool inPlace = false;
    std::optional<std::int64_t> written = seenAt;
    Posted posted = Posted::AsShown;
    write(WorkKind::Write, pending_->boundBytes() + shownToRead, [&] {
        if (!pending_->shown) {
            // Gathered with the write: a note of megabytes is read on the work's thread.
            const Database::WaitLimit briefWait(connection_, briefReadWait());
            pending_->takeShown(readRowBeside(seenAt, pending_->shownApart));
        }
        const RecordValues& shown = *pending_->shown;
        // One transaction: what is found as shown is what is written.
        Transaction transaction(connection_, Transaction::Kind::Immediate);
        // With nothing assigned nothing is written, as long as the file still holds what was
        // shown.
        inPlace = assigned.empty() ? readRecord(seenAt) == shown : updateShown(seenAt, assigned);
        if (!inPlace) {
            written = statements_->checked.rowidShowing(shown);
            // Found as shown, yet the update changed nothing: the file's schema skipped it.
            if (written && !assigned.empty() && !updateShown(*written, assigned)) {
                throw WriteChangedBySchema();
            }
            // A record never read and gone, with nothing assigned, leaves nothing to keep.
            const bool anythingToKeep = !assigned.empty() || CheckedWrites::holdsAnyValue(shown);
            if (!written && anythingToKeep) {
                written = insertAsShownWithChange();
                posted = Posted::AsNewNote;
            }
        }
        transaction.commit();
    });
    const bool titleChanged =
        pending_->values[static_cast<std::size_t>(schema_->titleField)].has_value();
    const std::uint32_t hash = pendingTitleHash();
    pending_.reset();
    forgetCurrentValues();
    if (rowsStale_ || !inPlace) {
        reloadRows(written);
        return posted;
    }
    if (titleChanged) {
        titles_->changed(current_, hash);
    }
    const int row = current_;
    notify([row](TableObserver& o) { o.rowChanged(row); });
    return posted;
}

// The change as a new record: its assigned fields, and the others as the record was shown.
std::int64_t NoteTable::insertAsShownWithChange() {
    std::vector<int> every(fields().size());
    for (std::size_t i = 0; i < every.size(); ++i) {
        every[i] = static_cast<int>(i);
    }
    RecordValues values = *pending_->shown;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (pending_->values[i]) {
            values[i] = pending_->values[i];
        }
    }
    return statements_->checked.insert(every, values);
}

void NoteTable::cancel() {
    requireOpen();
    if (!pending_) {
        return;
    }
    const bool wasNew = pending_->isNew;
    const bool showedValues = pending_->anyAssigned();
    pending_.reset();
    hidePendingRow();
    if (rowsStale_) {
        reloadRows(currentRowid());
        return;
    }
    // Only assigned values were ever shown in place of the record's own.
    if (!showedValues) {
        return;
    }
    const int row = current_;
    if (wasNew) {
        notify([row](TableObserver& o) { o.currentChanged(row); });
    } else if (row >= 0) {
        notify([row](TableObserver& o) { o.rowChanged(row); });
    }
}

std::optional<NoteTable::ShownRecord> NoteTable::currentRecord() {
    requireOpen();
    if (current_ < 0 || pendingIsNew()) {
        return std::nullopt;
    }
    const std::int64_t rowid = rowidAt(current_);
    return ShownRecord{rowid, currentValues()};
}

void NoteTable::remove() {
    requireOpen();
    if (const std::optional<ShownRecord> shown = currentRecord()) {
        remove(*shown);
    } else if (pendingIsNew()) {
        // A new record pending is only dropped.
        cancel();
    } else {
        throw StoreError(Failure::NothingToDelete);
    }
}

void NoteTable::remove(const ShownRecord& shown) {
    requireOpen();
    if (pending_) {
        const bool wasNew = pending_->isNew;
        cancel();
        if (wasNew) {
            return;
        }
    }
    if (count() == 0) {
        throw StoreError(Failure::NothingToDelete);
    }
    requireFileAtPath();
    forgetDiskErrorAfterWrite();
    std::optional<NotAsShown> notAsShown;
    try {
        reconnectForWriting();
        write(WorkKind::Delete, boundBytes(shown.values), [&] {
            Transaction transaction(connection_, Transaction::Kind::Immediate);
            // Deleted only while the file holds it as it was shown.
            if (!statements_->checked.deleteShown(shown.rowid, shown.values)) {
                notAsShown = removeNotAsShown(shown.rowid, shown.values);
            }
            transaction.commit();
        });
    } catch (const StoreError& error) {
        failWriteReopening(error);
    }
    tellOfDiskErrorAfterWrite();
    if (notAsShown) {
        reloadRows(std::nullopt);
        if (*notAsShown == NotAsShown::Replaced) {
            throw NoteChangedElsewhere();
        }
        return;
    }
    // The rows may have been read again since it was shown: it goes from where it stands now.
    std::optional<int> row;
    try {
        row = rows_->rowOf(shown.rowid, statements_->rowSource);
        takeCountCorrection();
    } catch (const StoreError&) {
    }
    if (!row) {
        reloadRows(currentRowid());
        return;
    }
    const int removed = *row;
    rows_->erase(removed);
    titles_->removed(removed);
    forgetCurrentValues();
    // The record after it becomes current when it was current; any other keeps its note.
    const int at = current_;
    current_ = removed < at ? at - 1 : std::min(at, count() - 1);
    notify([removed](TableObserver& o) { o.rowsRemoved(removed, 1); });
    const int now = current_;
    notify([now](TableObserver& o) { o.currentChanged(now); });
}

// The file no longer holds the record to delete at its rowid as it was shown. A record moved to
// another rowid (as VACUUM moves them) goes from there; another record at the rowid - another
// program changed the record, or put one of its own in its place - stays, and the user is
// told; a record gone already is what the user asked for. The rows are read again in every
// case.
NoteTable::NotAsShown NoteTable::removeNotAsShown(std::int64_t rowid, const RecordValues& shown) {
    if (const std::optional<std::int64_t> moved = statements_->checked.rowidShowing(shown)) {
        // Found as shown, yet the delete changed nothing: the file's schema skipped it.
        if (!statements_->checked.deleteShown(*moved, shown)) {
            throw WriteChangedBySchema();
        }
        return NotAsShown::Deleted;
    }
    return readRecord(rowid) ? NotAsShown::Replaced : NotAsShown::Gone;
}

void NoteTable::tellOfDiskErrorAfterWrite() {
    if (connection_.diskErrorAfterCommit() || diskErrorAfterWorkCommit_) {
        notify([](TableObserver& o) { o.writtenDespiteDiskError(); });
    }
}

void NoteTable::forgetDiskErrorAfterWrite() noexcept {
    connection_.forgetDiskErrorAfterCommit();
    diskErrorAfterWorkCommit_ = false;
}

void NoteTable::removeAll() {
    requireOpen();
    requireFileAtPath();
    refreshIfChangedElsewhere();
    settle();
    forgetDiskErrorAfterWrite();
    // In one transaction, so that all go or none do.
    WorkProgress progress(count());
    try {
        diskErrorAfterWorkCommit_ = bulk_->deleteAll(*schema_, progress);
    } catch (const WorkStopped&) {
        throw;
    } catch (const StoreError& error) {
        failWrite(error);
    }
    // No note is left: no other program could write while the transaction held the file.
    // Known without reading the file again, which might fail now that the work is done.
    const int removed = count();
    rows_->assign({});
    titles_->clear();
    forgetCurrentValues();
    current_ = -1;
    if (removed > 0) {
        notify([removed](TableObserver& o) { o.rowsRemoved(0, removed); });
    }
    notify([](TableObserver& o) { o.currentChanged(-1); });
    tellOfDiskErrorAfterWrite();
}

std::vector<GridValue> NoteTable::gridRow(int row) {
    requireOpen();
    std::vector<GridValue> values(fields().size());
    if (row == count() && pendingRowShown_) {
        showPendingValues(values);
        return values;
    }
    if (row < 0 || row >= count()) {
        return values;
    }
    {
        const Database::WaitLimit noWait(connection_, 0);
        const std::int64_t rowid = rowidAt(row);
        Statement& select = statements_->selectGridRow;
        ResetGuard reset(select);
        select.bind(1, rowid);
        if (select.step()) {
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int column = static_cast<int>(i);
                if (select.isNull(column)) {
                    continue;
                }
                if (fields()[i].kind == FieldKind::LongText) {
                    values[i].kind = GridValue::Kind::LongText;
                } else if (select.isBlob(column)) {
                    values[i].kind = GridValue::Kind::Binary;
                } else {
                    values[i] = {GridValue::Kind::Text, std::string(select.text(column))};
                }
            }
        }
    }
    // The current row shows a pending change, as the content view does.
    if (pending_ && !pending_->isNew && row == current_) {
        showPendingValues(values);
    }
    return values;
}

// The values assigned to the pending record in place of the row's own.
void NoteTable::showPendingValues(std::vector<GridValue>& values) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (const auto& assigned = pending_->values[i]) {
            values[i] = fields()[i].kind == FieldKind::LongText
                            ? GridValue{GridValue::Kind::LongText, {}}
                            : GridValue{GridValue::Kind::Text, *assigned};
        }
    }
}

void NoteTable::setWorkRunner(WorkRunner* runner) {
    bulk_->setRunner(runner);
}

void NoteTable::addObserver(TableObserver* observer) {
    observers_.push_back(observer);
}

void NoteTable::removeObserver(TableObserver* observer) {
    std::erase(observers_, observer);
}

}  // namespace store
