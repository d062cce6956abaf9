#include "notetable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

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

// An empty or NULL field reads as a view with no data, which memmem must not be given.
// Titles are kept in memory only as these hashes, to find a title without reading every row.
std::uint32_t titleHash(std::string_view title) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(title));
}

bool containsBytes(std::string_view text, std::string_view keyword) {
    return text.size() >= keyword.size() &&
           memmem(text.data(), text.size(), keyword.data(), keyword.size()) != nullptr;
}

}  // namespace

bool NoteTable::Pending::anyAssigned() const {
    return std::any_of(values.begin(), values.end(),
                       [](const auto& value) { return value.has_value(); });
}

NoteTable::NoteTable(Database& connection) : connection_(connection) {}

NoteTable::~NoteTable() = default;

void NoteTable::open() {
    close();
    try {
        loadSchema();
        prepareStatements();
        loadRowids();
    } catch (...) {
        close();
        throw;
    }
    open_ = true;
    current_ = rowids_.empty() ? -1 : 0;
    notify([](TableObserver& o) { o.tableReset(); });
}

void NoteTable::close() noexcept {
    const bool wasOpen = open_;
    open_ = false;
    fields_.clear();
    rowids_.clear();
    titleHashes_.clear();
    current_ = -1;
    pending_.reset();
    currentCache_.reset();
    selectRow_.reset();
    selectGridRow_.reset();
    insertWithRowid_.reset();
    titleEquals_.reset();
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
}

// One pass over the table: the rowids in order and, beside them, the hashes of the titles.
void NoteTable::loadRowids() {
    const std::string title =
        titleField_ >= 0 ? quotedIdentifier(fields_[titleField_].name) : "NULL";
    Statement rows(connection_.handle(), "SELECT rowid, " + title + " FROM " +
                                             quotedIdentifier(kName) + " ORDER BY rowid");
    while (rows.step()) {
        rowids_.push_back(rows.int64(0));
        titleHashes_.push_back(titleHash(rows.bytes(1)));
    }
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
    return static_cast<int>(rowids_.size());
}

int NoteTable::position() const {
    requireOpen();
    if (current_ < 0 || (pending_ && pending_->isNew)) {
        return -1;
    }
    return current_ + 1;
}

int NoteTable::rowOf(std::int64_t rowid) const {
    const auto found = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
    if (found == rowids_.end() || *found != rowid) {
        return -1;
    }
    return static_cast<int>(found - rowids_.begin());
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
    settle();
    if (!rowids_.empty()) {
        setCurrent(0);
    }
}

void NoteTable::next() {
    requireOpen();
    settle();
    if (current_ + 1 < count()) {
        setCurrent(current_ + 1);
    }
}

void NoteTable::last() {
    requireOpen();
    settle();
    if (!rowids_.empty()) {
        setCurrent(count() - 1);
    }
}

void NoteTable::moveTo(int row) {
    requireOpen();
    if (row < 0 || row >= count()) {
        throw StoreError("没有第 " + std::to_string(row + 1) + " 条记录");
    }
    settle();
    setCurrent(row);
}

const NoteTable::Values& NoteTable::currentValues() const {
    const std::int64_t rowid = rowids_[current_];
    if (currentCache_ && currentCache_->first == rowid) {
        return currentCache_->second;
    }
    Values values(fields_.size());
    const Database::WaitLimit briefWait(connection_, kNoteReadTimeoutMs);
    ResetGuard reset(*selectRow_);
    selectRow_->bind(1, rowid);
    // A row deleted by another program meanwhile reads as empty.
    if (selectRow_->step()) {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (!selectRow_->isNull(static_cast<int>(i))) {
                values[i] = std::string(selectRow_->text(static_cast<int>(i)));
            }
        }
    }
    currentCache_.emplace(rowid, std::move(values));
    return currentCache_->second;
}

std::string NoteTable::fieldText(int field) const {
    requireOpen();
    if (field < 0 || field >= static_cast<int>(fields_.size())) {
        throw StoreError("表 c 没有第 " + std::to_string(field) + " 号字段");
    }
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

bool NoteTable::findTitle(std::string_view title) {
    requireOpen();
    settle();
    if (titleField_ < 0) {
        throw StoreError("表 c 没有字段 " + std::string(kTitleField));
    }
    // The hashes pick the rows worth asking about; the database compares the titles.
    const std::uint32_t wanted = titleHash(title);
    try {
        for (std::size_t row = 0; row < titleHashes_.size(); ++row) {
            if (titleHashes_[row] == wanted && titleEquals(static_cast<int>(row), title)) {
                setCurrent(static_cast<int>(row));
                return true;
            }
        }
    } catch (const StoreError&) {
        // A lookup that fails finds nothing.
    }
    return false;
}

bool NoteTable::titleEquals(int row, std::string_view title) const {
    ResetGuard reset(*titleEquals_);
    titleEquals_->bind(1, title);
    titleEquals_->bind(2, rowids_[row]);
    return titleEquals_->step() && !titleEquals_->isNull(0) && titleEquals_->int64(0) != 0;
}

std::optional<int> NoteTable::findContaining(int field, std::string_view keyword, int fromRow) {
    requireOpen();
    settle();
    if (field < 0 || field >= static_cast<int>(fields_.size())) {
        throw StoreError("表 c 没有第 " + std::to_string(field) + " 号字段");
    }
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
    ResetGuard reset(*scan);
    scan->bind(1, rowids_[fromRow]);
    while (scan->step()) {
        if (containsBytes(scan->text(1), keyword)) {
            // Rows another program added since opening are not in the list; skip them.
            if (const int row = rowOf(scan->int64(0)); row >= 0) {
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
    pending_ = Pending{rowids_.empty(), Values(fields_.size())};
}

void NoteTable::append() {
    requireOpen();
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
    std::vector<int> assigned;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (pending_->values[i]) {
            assigned.push_back(static_cast<int>(i));
        }
    }
    Statement& insert = writeStatement(true, assigned);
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
    const auto place = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
    const int row = static_cast<int>(place - rowids_.begin());
    rowids_.insert(place, rowid);
    titleHashes_.insert(titleHashes_.begin() + row, hash);
    // The rows from the new one on have moved down by one; the cursor moves to the new one.
    current_ = row <= current_ ? current_ + 1 : current_;
    notify([row](TableObserver& o) { o.rowsInserted(row, 1); });
    setCurrent(row);
}

void NoteTable::postChange() {
    std::vector<int> assigned;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (pending_->values[i]) {
            assigned.push_back(static_cast<int>(i));
        }
    }
    if (assigned.empty()) {
        pending_.reset();
        return;
    }
    Statement& update = writeStatement(false, assigned);
    const std::int64_t rowid = rowids_[current_];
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
    if (titleField_ >= 0 && pending_->values[titleField_]) {
        titleHashes_[current_] = pendingTitleHash();
    }
    pending_.reset();
    currentCache_.reset();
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
    if (rowids_.empty()) {
        throw StoreError("表 c 中没有记录可以删除");
    }
    try {
        reconnectForWriting();
        ResetGuard reset(*deleteRow_);
        deleteRow_->bind(1, rowids_[current_]);
        deleteRow_->run();
    } catch (const StoreError& error) {
        failWrite(error);
    }
    const int row = current_;
    rowids_.erase(rowids_.begin() + row);
    titleHashes_.erase(titleHashes_.begin() + row);
    currentCache_.reset();
    current_ = std::min(row, count() - 1);
    notify([row](TableObserver& o) { o.rowsRemoved(row, 1); });
    const int now = current_;
    notify([now](TableObserver& o) { o.currentChanged(now); });
}

void NoteTable::removeAll() {
    requireOpen();
    settle();
    try {
        reconnectForWriting();
        deleteAll_->run();
    } catch (const StoreError& error) {
        failWrite(error);
    }
    const int removed = count();
    rowids_.clear();
    titleHashes_.clear();
    currentCache_.reset();
    current_ = -1;
    if (removed > 0) {
        notify([removed](TableObserver& o) { o.rowsRemoved(0, removed); });
    }
    notify([](TableObserver& o) { o.currentChanged(-1); });
}

std::vector<std::optional<std::string>> NoteTable::gridRow(int row) const {
    requireOpen();
    Values values(fields_.size());
    if (row < 0 || row >= count()) {
        return values;
    }
    {
        const Database::WaitLimit noWait(connection_, 0);
        ResetGuard reset(*selectGridRow_);
        selectGridRow_->bind(1, rowids_[row]);
        if (selectGridRow_->step()) {
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                if (!selectGridRow_->isNull(static_cast<int>(i))) {
                    values[i] = std::string(selectGridRow_->text(static_cast<int>(i)));
                }
            }
        }
    }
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
