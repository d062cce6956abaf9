#include "notetable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "rowcounter.h"
#include "sqlnames.h"
#include "statement.h"
#include "storeerror.h"

namespace store {

namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// SQLite's rules for a declared type's affinity, and the size in "VARCHAR(50)".
Field describeField(std::string name, std::string_view declaredType) {
    const std::string type = upper(declaredType);
    const bool isText =
        type.find("INT") == std::string::npos &&
        (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
         type.find("TEXT") != std::string::npos);
    Field field{std::move(name), FieldKind::Other, 0};
    if (!isText) {
        return field;
    }
    const auto open = type.find('(');
    const int size = open == std::string::npos ? 0 : std::atoi(type.c_str() + open + 1);
    field.kind = size > 0 ? FieldKind::FixedText : FieldKind::LongText;
    field.size = size;
    return field;
}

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

// Titles are kept in memory only as these hashes, to find a title without reading every row.
std::uint32_t titleHash(std::string_view title) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(title));
}

// The first place at or after from that holds the hash, or the end. Whole blocks are tested
// without stopping, which the compiler does with vector instructions: an add looks through
// every title's hash.
std::size_t firstHashAt(const std::vector<std::uint32_t>& hashes, std::uint32_t wanted,
                        std::size_t from) {
    constexpr std::size_t kBlock = 64;
    std::size_t start = from;
    for (; start + kBlock <= hashes.size(); start += kBlock) {
        const std::uint32_t* block = hashes.data() + start;
        unsigned found = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            found += block[i] == wanted ? 1U : 0U;
        }
        if (found != 0) {
            break;
        }
    }
    return static_cast<std::size_t>(
        std::find(hashes.begin() + static_cast<std::ptrdiff_t>(start), hashes.end(), wanted) -
        hashes.begin());
}

// An empty or NULL field reads as a view with no data, which memmem must not be given.
bool containsBytes(std::string_view text, std::string_view keyword) {
    return text.size() >= keyword.size() &&
           memmem(text.data(), text.size(), keyword.data(), keyword.size()) != nullptr;
}

}  // namespace

// Reads rowids for the row list through two statements prepared once.
class NoteTable::RowSource final : public RowidList::Source {
public:
    explicit RowSource(sqlite3* db)
        : ascending_(db, select("")), descending_(db, select(" DESC")) {}

    std::vector<std::int64_t> between(std::optional<std::int64_t> above,
                                      std::optional<std::int64_t> below, bool descending,
                                      std::optional<int> limit) override {
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
        if ((above && *above == highest) || (below && *below == lowest)) {
            return {};
        }
        Statement& rows = descending ? descending_ : ascending_;
        ResetGuard reset(rows);
        rows.bind(1, above ? *above + 1 : lowest);
        rows.bind(2, below ? *below - 1 : highest);
        rows.bind(3, std::int64_t{limit.value_or(-1)});
        std::vector<std::int64_t> rowids;
        while (rows.step()) {
            rowids.push_back(rows.int64(0));
        }
        return rowids;
    }

private:
    static std::string select(std::string_view order) {
        return "SELECT rowid FROM " + quotedIdentifier(kName) +
               " WHERE rowid BETWEEN ? AND ? ORDER BY rowid" + std::string(order) + " LIMIT ?";
    }

    Statement ascending_;
    Statement descending_;
};

bool NoteTable::Pending::anyAssigned() const {
    return std::any_of(values.begin(), values.end(),
                       [](const auto& value) { return value.has_value(); });
}

std::vector<int> NoteTable::Pending::assignedFields() const {
    std::vector<int> assigned;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i]) {
            assigned.push_back(static_cast<int>(i));
        }
    }
    return assigned;
}

NoteTable::NoteTable(Database& connection) : connection_(connection) {}

NoteTable::~NoteTable() = default;

void NoteTable::open() {
    close();
    try {
        loadSchema();
        prepareStatements();
        // Before the rows are read: a commit of another program while they are read shows.
        seenVersion_ = dataVersion();
        loadCount();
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
    fields_.clear();
    rows_.reset(0);
    titleHashes_.reset();
    rowSource_.reset();
    current_ = -1;
    pending_.reset();
    currentCache_.reset();
    selectRow_.reset();
    selectGridRow_.reset();
    insertWithRowid_.reset();
    titleEquals_.reset();
    dataVersion_.reset();
    seenVersion_.reset();
    rowsStale_ = false;
    deleteRow_.reset();
    deleteAll_.reset();
    scanField_.clear();
    writes_.clear();
    if (wasOpen) {
        notify([](TableObserver& o) { o.tableReset(); });
    }
}

void NoteTable::loadSchema() {
    sqlite3* db = connection_.handle();
    const std::string& path = connection_.path();

    Statement table(db, "SELECT type, wr FROM pragma_table_list(?) WHERE schema = 'main'");
    table.bind(1, kName);
    if (!table.step()) {
        throw StoreError("数据库文件 " + path + " 中没有表 c");
    }
    if (table.text(0) != "table") {
        throw StoreError("数据库文件 " + path + " 中的 c 不是表, 而是 " +
                         std::string(table.text(0)));
    }
    if (table.int64(1) != 0) {
        throw StoreError("数据库文件 " + path + " 中的表 c 没有 rowid (WITHOUT ROWID), 无法使用");
    }

    Statement columns(db, "SELECT name, type FROM pragma_table_info(?, 'main') ORDER BY cid");
    columns.bind(1, kName);
    while (columns.step()) {
        fields_.push_back(describeField(std::string(columns.text(0)), columns.text(1)));
    }
    if (fields_.size() < 2) {
        throw StoreError("数据库文件 " + path + " 中的表 c 只有 " + std::to_string(fields_.size()) +
                         " 个字段, 至少需要两个 (题目, 内容)");
    }
}

void NoteTable::prepareStatements() {
    scanField_.clear();
    writes_.clear();
    sqlite3* db = connection_.handle();
    const std::string table = quotedIdentifier(kName);
    std::string all;
    std::string grid;
    std::string parameters;
    for (const Field& field : fields_) {
        const std::string name = quotedIdentifier(field.name);
        const char* separator = all.empty() ? "" : ", ";
        all += separator + name;
        parameters += ", ?";
        switch (field.kind) {
            case FieldKind::LongText:
                grid += separator + ("CASE WHEN " + name + " IS NULL THEN NULL ELSE '' END");
                break;
            case FieldKind::Other:
                grid += separator + ("CASE typeof(" + name + ") WHEN 'blob' THEN '(BLOB)' ELSE " +
                                     name + " END");
                break;
            case FieldKind::FixedText:
                grid += separator + name;
                break;
        }
    }
    selectRow_ =
        std::make_unique<Statement>(db, "SELECT " + all + " FROM " + table + " WHERE rowid = ?");
    selectGridRow_ =
        std::make_unique<Statement>(db, "SELECT " + grid + " FROM " + table + " WHERE rowid = ?");
    insertWithRowid_ = std::make_unique<Statement>(
        db, "INSERT INTO " + table + " (rowid, " + all + ") VALUES (?" + parameters + ")");
    deleteRow_ = std::make_unique<Statement>(db, "DELETE FROM " + table + " WHERE rowid = ?");
    deleteAll_ = std::make_unique<Statement>(db, "DELETE FROM " + table);
    titleField_ = fieldIndex(kTitleField);
    if (titleField_ >= 0) {
        titleEquals_ = std::make_unique<Statement>(
            db, "SELECT " + quotedIdentifier(fields_[titleField_].name) + " = ? FROM " + table +
                    " WHERE rowid = ?");
    }
    scanField_.resize(fields_.size());
    rowSource_ = std::make_unique<RowSource>(db);
    dataVersion_ = std::make_unique<Statement>(db, "PRAGMA data_version");
}

std::optional<std::int64_t> NoteTable::dataVersion() {
    // A file another program holds locked is looked at again next time, without waiting.
    const Database::WaitLimit noWait(connection_, 0);
    try {
        ResetGuard reset(*dataVersion_);
        if (dataVersion_->step()) {
            return dataVersion_->int64(0);
        }
    } catch (const StoreError&) {
    }
    return std::nullopt;
}

bool NoteTable::refreshIfChangedElsewhere() {
    if (!open_) {
        return false;
    }
    const std::optional<std::int64_t> version = dataVersion();
    if (!version || version == seenVersion_) {
        return false;
    }
    seenVersion_ = version;
    titleHashes_.reset();
    if (pending_) {
        // The pending record stands on a row of the rows as they are: they are read again
        // once it is settled. Values are read again at once.
        rowsStale_ = true;
        // A change keeps the note's values as read: they are what is written back should
        // another program have deleted the note.
        if (pending_->isNew) {
            currentCache_.reset();
        }
        notify([](TableObserver& o) { o.tableReset(); });
        return true;
    }
    reloadRows(currentRowid());
    return true;
}

std::optional<std::int64_t> NoteTable::currentRowid() {
    try {
        return current_ >= 0 ? rows_.at(current_, *rowSource_) : std::nullopt;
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
    currentCache_.reset();
    titleHashes_.reset();
    std::optional<int> kept;
    try {
        loadCount();
        if (keep) {
            kept = rows_.rowOf(*keep, *rowSource_);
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

// The count from the file's counter, which a writable file without one is given; a file
// that cannot have one is counted by reading its rowids.
void NoteTable::loadCount() {
    sqlite3* db = connection_.handle();
    std::optional<std::int64_t> counted = readRowCounter(db);
    if (!counted && !connection_.isReadOnly()) {
        const Database::WaitLimit briefWait(connection_, kNoteReadTimeoutMs);
        if (addRowCounter(db)) {
            counted = readRowCounter(db);
        }
    }
    if (!counted || *counted == 0) {
        rows_.assign(readAllRowids(nullptr));
        if (counted && rows_.count() > 0) {
            repairRowCounter(db);
        }
        return;
    }
    rows_.reset(static_cast<int>(*counted));
    // The first rows are read now; on a small table they are all of it, which checks the count.
    rows_.at(0, *rowSource_);
    if (rows_.takeCountCorrection()) {
        repairRowCounter(db);
    }
}

// One pass over the table: the rowids in order and, when asked, the hashes of the titles.
std::vector<std::int64_t> NoteTable::readAllRowids(std::vector<std::uint32_t>* titleHashes) {
    const std::string title = titleHashes != nullptr && titleField_ >= 0
                                  ? quotedIdentifier(fields_[titleField_].name)
                                  : "NULL";
    Statement rows(connection_.handle(), "SELECT rowid, " + title + " FROM " +
                                             quotedIdentifier(kName) + " ORDER BY rowid");
    std::vector<std::int64_t> rowids;
    rowids.reserve(static_cast<std::size_t>(rows_.count()));
    while (rows.step()) {
        rowids.push_back(rows.int64(0));
        if (titleHashes != nullptr) {
            titleHashes->push_back(titleHash(rows.bytes(1)));
        }
    }
    return rowids;
}

void NoteTable::loadTitleHashes() {
    if (titleHashes_) {
        return;
    }
    std::vector<std::uint32_t> hashes;
    std::vector<std::int64_t> rowids = readAllRowids(&hashes);
    const bool recounted = static_cast<int>(rowids.size()) != count();
    rows_.assign(std::move(rowids));
    titleHashes_ = std::move(hashes);
    if (recounted) {
        adoptRecount();
    }
}

std::int64_t NoteTable::rowidAt(int row) {
    const std::optional<std::int64_t> rowid = rows_.at(row, *rowSource_);
    takeCountCorrection();
    if (!rowid) {
        throw StoreError("没有第 " + std::to_string(row + 1) + " 条记录");
    }
    return *rowid;
}

void NoteTable::takeCountCorrection() {
    if (rows_.takeCountCorrection()) {
        adoptRecount();
    }
}

// Reading the rowids found another number of notes than was counted: another program added
// or deleted notes meanwhile, or the file's counter was off. The table now holds what was
// found, and the cursor stays on its row number as far as the table reaches.
void NoteTable::adoptRecount() {
    // Under the caller's wait limit: the grid's reads, for one, must not wait for a lock.
    repairRowCounter(connection_.handle());
    if (titleHashes_ && titleHashes_->size() != static_cast<std::size_t>(count())) {
        titleHashes_.reset();
    }
    currentCache_.reset();
    current_ = count() == 0 ? -1 : std::clamp(current_, 0, count() - 1);
    notify([](TableObserver& o) { o.tableReset(); });
}

std::uint32_t NoteTable::pendingTitleHash() const {
    const bool assigned = titleField_ >= 0 && pending_->values[titleField_].has_value();
    return titleHash(assigned ? *pending_->values[titleField_] : std::string_view{});
}

void NoteTable::requireOpen() const {
    if (!open_) {
        throw StoreError("表 c 没有打开");
    }
}

void NoteTable::requireField(int field) const {
    if (field < 0 || field >= static_cast<int>(fields_.size())) {
        throw StoreError("表 c 没有第 " + std::to_string(field) + " 号字段");
    }
}

int NoteTable::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string& candidate = fields_[i].name;
        if (candidate.size() == name.size() &&
            sqlite3_strnicmp(candidate.data(), name.data(), static_cast<int>(name.size())) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int NoteTable::count() const {
    requireOpen();
    return rows_.count();
}

int NoteTable::position() const {
    requireOpen();
    if (current_ < 0 || (pending_ && pending_->isNew)) {
        return -1;
    }
    return current_ + 1;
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
        throw StoreError("没有第 " + std::to_string(row + 1) + " 条记录");
    }
    settle();
    setCurrent(row);
}

// The fields of the record a select by rowid finds; all absent when it finds none.
NoteTable::Values NoteTable::readRow(Statement& select, std::int64_t rowid) const {
    Values values(fields_.size());
    ResetGuard reset(select);
    select.bind(1, rowid);
    if (select.step()) {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (!select.isNull(static_cast<int>(i))) {
                values[i] = std::string(select.text(static_cast<int>(i)));
            }
        }
    }
    return values;
}

const NoteTable::Values& NoteTable::currentValues() {
    const Database::WaitLimit briefWait(connection_, kNoteReadTimeoutMs);
    const std::int64_t rowid = rowidAt(current_);
    if (currentCache_ && currentCache_->first == rowid) {
        return currentCache_->second;
    }
    // A row deleted by another program meanwhile reads as empty.
    currentCache_.emplace(rowid, readRow(*selectRow_, rowid));
    return currentCache_->second;
}

std::string NoteTable::fieldText(int field) {
    requireOpen();
    requireField(field);
    refreshIfChangedElsewhere();
    if (pending_) {
        if (const auto& assigned = pending_->values[field]) {
            return *assigned;
        }
        if (pending_->isNew) {
            return {};
        }
    }
    if (current_ < 0) {
        return {};
    }
    return currentValues()[field].value_or(std::string{});
}

std::optional<std::string> NoteTable::fileText(int field) {
    requireOpen();
    requireField(field);
    if (current_ < 0 || (pending_ && pending_->isNew)) {
        return std::nullopt;
    }
    const Database::WaitLimit briefWait(connection_, kNoteReadTimeoutMs);
    return readRow(*selectRow_, rowidAt(current_))[static_cast<std::size_t>(field)];
}

std::optional<std::string> NoteTable::pendingText(int field) const {
    requireOpen();
    requireField(field);
    return pending_ ? pending_->values[static_cast<std::size_t>(field)] : std::nullopt;
}

bool NoteTable::findTitle(std::string_view title) {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    if (titleField_ < 0) {
        throw StoreError("表 c 没有字段 " + std::string(kTitleField));
    }
    // The hashes pick the rows worth asking about; the database compares the titles.
    const std::uint32_t wanted = titleHash(title);
    try {
        loadTitleHashes();
        const std::vector<std::uint32_t>& hashes = *titleHashes_;
        for (std::size_t row = firstHashAt(hashes, wanted, 0); row < hashes.size();
             row = firstHashAt(hashes, wanted, row + 1)) {
            if (titleEquals(rowidAt(static_cast<int>(row)), title)) {
                setCurrent(static_cast<int>(row));
                return true;
            }
        }
    } catch (const StoreError&) {
        // A lookup that fails finds nothing.
    }
    return false;
}

bool NoteTable::titleEquals(std::int64_t rowid, std::string_view title) {
    ResetGuard reset(*titleEquals_);
    titleEquals_->bind(1, title);
    titleEquals_->bind(2, rowid);
    return titleEquals_->step() && !titleEquals_->isNull(0) && titleEquals_->int64(0) != 0;
}

std::optional<int> NoteTable::findContaining(int field, std::string_view keyword, int fromRow) {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    requireField(field);
    if (keyword.empty() || fromRow < 0 || fromRow >= count()) {
        return std::nullopt;
    }
    auto& scan = scanField_[field];
    if (!scan) {
        scan = std::make_unique<Statement>(
            connection_.handle(), "SELECT rowid, " + quotedIdentifier(fields_[field].name) +
                                      " FROM " + quotedIdentifier(kName) +
                                      " WHERE rowid >= ? ORDER BY rowid");
    }
    const std::int64_t fromRowid = rowidAt(fromRow);
    ResetGuard reset(*scan);
    scan->bind(1, fromRowid);
    while (scan->step()) {
        if (containsBytes(scan->text(1), keyword)) {
            // Rows another program added since opening may not be in the list; skip them.
            const std::optional<int> row = rows_.rowOf(scan->int64(0), *rowSource_);
            takeCountCorrection();
            if (row) {
                return row;
            }
        }
    }
    return std::nullopt;
}

void NoteTable::beginEdit() {
    requireOpen();
    if (pending_) {
        return;
    }
    pending_ = Pending{count() == 0, Values(fields_.size())};
}

void NoteTable::append() {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    pending_ = Pending{true, Values(fields_.size())};
}

void NoteTable::setField(std::string_view name, std::string_view text) {
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0) {
        throw StoreError("表 c 没有字段 " + std::string(name));
    }
    if (!pending_) {
        throw StoreError("没有正在编辑的记录, 不能给字段 " + std::string(name) + " 赋值");
    }
    const Field& field = fields_[index];
    if (field.kind == FieldKind::FixedText) {
        text = cutToCharacters(text, field.size);
    }
    pending_->values[index] = std::string(text);
}

Statement& NoteTable::writeStatement(bool isNew, const std::vector<int>& assignedFields) {
    std::string key = isNew ? "I" : "U";
    for (const int field : assignedFields) {
        key += std::to_string(field) + ",";
    }
    for (auto& [cachedKey, statement] : writes_) {
        if (cachedKey == key) {
            return *statement;
        }
    }
    std::string sql;
    if (isNew && assignedFields.empty()) {
        sql = "INSERT INTO " + quotedIdentifier(kName) + " DEFAULT VALUES";
    } else if (isNew) {
        std::string names;
        std::string values;
        for (const int field : assignedFields) {
            names += (names.empty() ? "" : ", ") + quotedIdentifier(fields_[field].name);
            values += values.empty() ? "?" : ", ?";
        }
        sql = "INSERT INTO " + quotedIdentifier(kName) + " (" + names + ") VALUES (" + values + ")";
    } else {
        std::string assignments;
        for (const int field : assignedFields) {
            assignments +=
                (assignments.empty() ? "" : ", ") + quotedIdentifier(fields_[field].name) + " = ?";
        }
        sql = "UPDATE " + quotedIdentifier(kName) + " SET " + assignments + " WHERE rowid = ?";
    }
    writes_.emplace_back(key, std::make_unique<Statement>(connection_.handle(), sql));
    return *writes_.back().second;
}

void NoteTable::failWrite(const std::exception& cause) const {
    const auto* storeError = dynamic_cast<const StoreError*>(&cause);
    throw StoreError("无法写入数据库文件 " + connection_.path() + ": " + cause.what(),
                     storeError != nullptr ? storeError->resultCode() : 0);
}

// A file that was write-protected when it was opened may have been made writable since.
void NoteTable::reconnectForWriting() {
    if (connection_.reopenIfNowWritable()) {
        prepareStatements();
        // The new connection counts its versions afresh.
        seenVersion_ = dataVersion();
    }
}

void NoteTable::post() {
    requireOpen();
    if (!pending_) {
        return;
    }
    try {
        reconnectForWriting();
        if (pending_->isNew) {
            postNew();
        } else {
            postChange();
        }
    } catch (const StoreError& error) {
        failWrite(error);
    }
}

void NoteTable::postNew() {
    const std::vector<int> assigned = pending_->assignedFields();
    Statement& insert = writeStatement(true, assigned);
    // The last rowid is known before writing, so that placing the new row reads nothing.
    if (count() > 0) {
        rowidAt(count() - 1);
    }
    {
        ResetGuard reset(insert);
        int parameter = 1;
        for (const int field : assigned) {
            insert.bind(parameter++, *pending_->values[field]);
        }
        insert.run();
    }
    const std::int64_t rowid = sqlite3_last_insert_rowid(connection_.handle());
    const std::uint32_t hash = pendingTitleHash();
    pending_.reset();
    if (rowsStale_) {
        reloadRows(rowid);
        return;
    }
    int row = count();
    try {
        row = rows_.insertionRow(rowid, *rowSource_);
        takeCountCorrection();
    } catch (const StoreError&) {
        // Written but not placed: a rowid before the last needs every rowid read, and that
        // failed. The note is shown last until the next start rather than written twice.
    }
    rows_.insert(row, rowid);
    if (titleHashes_) {
        titleHashes_->insert(titleHashes_->begin() + row, hash);
    }
    // The rows from the new one on have moved down by one; the cursor moves to the new one.
    current_ = row <= current_ ? current_ + 1 : current_;
    notify([row](TableObserver& o) { o.rowsInserted(row, 1); });
    setCurrent(row);
}

void NoteTable::postChange() {
    const std::vector<int> assigned = pending_->assignedFields();
    if (assigned.empty()) {
        pending_.reset();
        return;
    }
    Statement& update = writeStatement(false, assigned);
    const std::int64_t rowid = rowidAt(current_);
    {
        ResetGuard reset(update);
        int parameter = 1;
        for (const int field : assigned) {
            update.bind(parameter++, *pending_->values[field]);
        }
        update.bind(parameter, rowid);
        update.run();
    }
    if (sqlite3_changes(connection_.handle()) == 0) {
        writeBack(rowid);
    }
    if (titleHashes_ && titleField_ >= 0 && pending_->values[titleField_]) {
        (*titleHashes_)[current_] = pendingTitleHash();
    }
    pending_.reset();
    currentCache_.reset();
    if (rowsStale_) {
        reloadRows(rowid);
        return;
    }
    const int row = current_;
    notify([row](TableObserver& o) { o.rowChanged(row); });
}

// Another program deleted the record being changed. Dropping the change would lose what the
// user wrote, so the record is written again under its rowid, keeping its place: the assigned
// fields with the change, the others with what they held when the record was last read.
void NoteTable::writeBack(std::int64_t rowid) {
    const bool readBefore = currentCache_ && currentCache_->first == rowid;
    ResetGuard reset(*insertWithRowid_);
    insertWithRowid_->bind(1, rowid);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::optional<std::string>& assigned = pending_->values[i];
        const std::optional<std::string>& value =
            assigned || !readBefore ? assigned : currentCache_->second[i];
        if (value) {
            insertWithRowid_->bind(static_cast<int>(i) + 2, *value);  // unbound ones are NULL
        }
    }
    insertWithRowid_->run();
}

void NoteTable::cancel() {
    requireOpen();
    if (!pending_) {
        return;
    }
    const bool wasNew = pending_->isNew;
    const bool showedValues = pending_->anyAssigned();
    pending_.reset();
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

void NoteTable::remove() {
    requireOpen();
    if (pending_) {
        const bool wasNew = pending_->isNew;
        cancel();
        if (wasNew) {
            return;
        }
    }
    if (count() == 0) {
        throw StoreError("表 c 中没有记录可以删除");
    }
    const std::int64_t rowid = rowidAt(current_);
    try {
        reconnectForWriting();
        ResetGuard reset(*deleteRow_);
        deleteRow_->bind(1, rowid);
        deleteRow_->run();
    } catch (const StoreError& error) {
        failWrite(error);
    }
    const int row = current_;
    rows_.erase(row);
    if (titleHashes_) {
        titleHashes_->erase(titleHashes_->begin() + row);
    }
    currentCache_.reset();
    current_ = std::min(row, count() - 1);
    notify([row](TableObserver& o) { o.rowsRemoved(row, 1); });
    const int now = current_;
    notify([now](TableObserver& o) { o.currentChanged(now); });
}

void NoteTable::removeAll() {
    requireOpen();
    refreshIfChangedElsewhere();
    settle();
    try {
        reconnectForWriting();
        deleteAll_->run();
    } catch (const StoreError& error) {
        failWrite(error);
    }
    const int removed = count();
    rows_.assign({});
    if (titleHashes_) {
        titleHashes_->clear();
    }
    currentCache_.reset();
    current_ = -1;
    if (removed > 0) {
        notify([removed](TableObserver& o) { o.rowsRemoved(0, removed); });
    }
    notify([](TableObserver& o) { o.currentChanged(-1); });
}

std::vector<std::optional<std::string>> NoteTable::gridRow(int row) {
    requireOpen();
    if (row < 0 || row >= count()) {
        return Values(fields_.size());
    }
    Values values = [&] {
        const Database::WaitLimit noWait(connection_, 0);
        return readRow(*selectGridRow_, rowidAt(row));
    }();
    // The current row shows a pending change, as the content view does.
    if (pending_ && !pending_->isNew && row == current_) {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (const auto& assigned = pending_->values[i]) {
                values[i] = fields_[i].kind == FieldKind::LongText ? std::string{} : *assigned;
            }
        }
    }
    return values;
}

void NoteTable::addObserver(TableObserver* observer) {
    observers_.push_back(observer);
}

void NoteTable::removeObserver(TableObserver* observer) {
    std::erase(observers_, observer);
}

}  // namespace store
