/*
 * Rows are read from the store as views ask for them and kept in a small cache, while the table's
 * observer calls become Qt's model signals. A request passes from data() through cachedRow() to
 * the table; if the read fails, the row is remembered and a timer has readAgain() announce it as
 * changed, so that views ask once more. The row count, column count and marked row are what views
 * were last told, so they may change only inside the begin and end calls or with the signals that
 * announce them.
 */
#include "notemodel.h"
#include "notetext.h"

#include <utility>

#include "database.h"
#include "storeerror.h"

using namespace Qt::StringLiterals;

NoteModel::NoteModel(store::NoteTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    // Single shot: a read that fails again starts the timer anew through readAgainLater().
    readAgain_.setSingleShot(true);
    readAgain_.setInterval(kReadAgainMs);
    connect(&readAgain_, &QTimer::timeout, this, &NoteModel::readAgain);
    table_.addObserver(this);
    tableReset();
}

NoteModel::~NoteModel() {
    table_.removeObserver(this);
}

int NoteModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int NoteModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

// Sets a flag for the life of one structural change or one row read.
class NoteModel::ScopedFlag {
public:
    // The destructor clears the flag instead of restoring its old value, so two scopes on the same
    // flag must not nest.
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// The cache owns the returned row. Reading another row may evict it and a table change may drop
// it, so use the pointer at once and don't keep it.
const NoteModel::Row* NoteModel::cachedRow(int row) const {
    if (Row* cached = rowCache_.object(row)) {
        return cached;
    }
    try {
        const ScopedFlag reading(readingRow_);
        auto values = std::make_unique<Row>(table_.gridRow(row));
        Row* inserted = values.get();
        rowCache_.insert(row, values.release());
        return inserted;
    } catch (const store::StoreError&) {
        unreadRows_.insert(row);
        readAgainLater();
        return nullptr;
    }
}

void NoteModel::readAgainLater() const {
    // A timer already running is left alone; restarting it at each failed row would keep putting
    // the retry off.
    if (!readAgain_.isActive()) {
        readAgain_.start();
    }
}

// Without waiting for another program's lock: while it lasts, this comes round again.
void NoteModel::readAgain() {
    if (!table_.isOpen()) {
        unreadRows_.clear();
        currentUnread_ = false;
        return;
    }
    const store::Database::WaitLimit noWait(table_.database(), 0);
    // Emptied before the signals go out, so that a row whose read fails again during them is
    // recorded for the next round and not lost.
    const QSet<int> rows = std::exchange(unreadRows_, {});
    for (const int row : rows) {
        // The table may have shrunk since the failure, leaving no such row to announce.
        if (row < rows_) {
            emit dataChanged(index(row, 0), index(row, columns_ - 1));
        }
    }
    if (std::exchange(currentUnread_, false)) {
        emit currentReadable();
    }
}

// A memo cell shows its type, in capitals when the field holds a value; binary data shows its
// type too.
QString NoteModel::cellText(const Row& row, int column) const {
    const store::GridValue& value = row[static_cast<std::size_t>(column)];
    if (table_.fields()[static_cast<std::size_t>(column)].kind == store::FieldKind::LongText) {
        return value.kind == store::GridValue::Kind::Null ? u"(Memo)"_s : u"(MEMO)"_s;
    }
    switch (value.kind) {
        case store::GridValue::Kind::Binary:
            return u"(BLOB)"_s;
        case store::GridValue::Kind::Text:
            return notetext::fromStore(value.text);
        case store::GridValue::Kind::Null:
        case store::GridValue::Kind::LongText:
            break;
    }
    return {};
}

QVariant NoteModel::data(const QModelIndex& index, int role) const {
    // Checked against the counts the views were told, not the table's own, which may already have
    // moved on.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ ||
        index.column() >= columns_) {
        return {};
    }
    const Row* row = cachedRow(index.row());
    return row != nullptr ? cellText(*row, index.column()) : QString();
}

QVariant NoteModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section < columns_
                   ? notetext::fromStore(table_.fields()[static_cast<std::size_t>(section)].name)
                   : QString();
    }
    return section == markedRow_ ? QString::fromUtf16(kIndicator) : QString();
}

Qt::ItemFlags NoteModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int NoteModel::currentRow() const {
    if (!table_.isOpen()) {
        return -1;
    }
    // A pending record stands after the stored ones: with 5 notes in rows 0 to 4 it is row 5.
    return table_.showsPendingRow() ? table_.count() : table_.currentRow();
}

std::string NoteModel::currentField(store::NoteField field) const {
    if (!table_.isOpen() ||
        table_.fieldIndex(field.name) >= static_cast<int>(table_.fields().size())) {
        return {};
    }
    try {
        return table_.shownText(table_.fieldIndex(field.name));
    } catch (const store::StoreError&) {
        currentUnread_ = true;
        readAgainLater();
        return {};
    }
}

std::string NoteModel::currentStoredContent() const {
    return currentField(store::kContentField);
}

std::optional<store::ValueReader> NoteModel::currentContentApart(std::size_t minBytes) const {
    if (!table_.isOpen() || table_.contentField() < 0) {
        return std::nullopt;
    }
    try {
        return table_.readerApart(table_.contentField(), minBytes);
    } catch (const store::StoreError&) {
        // Read as any note is, which says why it cannot be.
        return std::nullopt;
    }
}

void NoteModel::markCurrent(int row) {
    const int previous = markedRow_;
    // Set before the signals, because headerData() compares with it when the views ask again.
    // Going from row 3 to row 7 redraws both headers, the first now without its mark.
    markedRow_ = row;
    if (previous >= 0 && previous < rows_) {
        emit headerDataChanged(Qt::Vertical, previous, previous);
    }
    if (row >= 0 && row != previous) {
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentRowChanged(row);
}

void NoteModel::tableReset() {
    // Reading a row can find that another program changed the table; a view painting that row
    // must not be reset under its feet, so the reset waits for the event loop.
    if (readingRow_) {
        // The queued call tests the flag afresh, and Qt drops it if the model is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { tableReset(); }, Qt::QueuedConnection);
        return;
    }
    const ScopedFlag change(changingRows_);
    ++changes_;
    beginResetModel();
    rowCache_.clear();
    columns_ = table_.isOpen() ? static_cast<int>(table_.fields().size()) : 0;
    rows_ = table_.isOpen() ? table_.count() + (table_.showsPendingRow() ? 1 : 0) : 0;
    markedRow_ = currentRow();
    endResetModel();
    emit currentRowChanged(markedRow_);
}

// The rows before first keep their records; those from first on have moved.
void NoteModel::forgetRowsFrom(int first) {
    // The keys are a copy, so removing entries during the walk is harmless.
    const QList<int> cached = rowCache_.keys();
    for (const int row : cached) {
        if (row >= first) {
            rowCache_.remove(row);
        }
    }
}

void NoteModel::rowsInserted(int first, int count) {
    const ScopedFlag change(changingRows_);
    ++changes_;
    beginInsertRows({}, first, first + count - 1);
    forgetRowsFrom(first);
    rows_ += count;
    // The mark stays with its record: two rows inserted at 3 move a mark on 5 to 7.
    if (markedRow_ >= first) {
        markedRow_ += count;
    }
    endInsertRows();
}

void NoteModel::rowsRemoved(int first, int count) {
    const ScopedFlag change(changingRows_);
    ++changes_;
    beginRemoveRows({}, first, first + count - 1);
    forgetRowsFrom(first);
    rows_ -= count;
    // With rows 2 to 4 removed, a mark on 6 moves to 3, one on 3 is lost (-1) and one on 1 stays.
    if (markedRow_ >= first + count) {
        markedRow_ -= count;
    } else if (markedRow_ >= first) {
        markedRow_ = -1;
    }
    endRemoveRows();
}

void NoteModel::rowChanged(int row) {
    ++changes_;
    // Dropped before the signal, so that a view answering it reads the new values.
    rowCache_.remove(row);
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
    if (row == currentRow()) {
        emit currentRowChanged(row);
    }
}

void NoteModel::rereadCurrent() {
    const int row = currentRow();
    if (row >= 0) {
        rowChanged(row);
    } else {
        // Without a current row there is no cell to refresh, but the raised count still tells
        // views that what they showed may be stale.
        ++changes_;
        emit currentRowChanged(row);
    }
}

void NoteModel::currentChanged(int row) {
    markCurrent(row);
}

void NoteModel::fileReopened() {
    ++changes_;
    emit fileReplaced();
}

void NoteModel::writtenDespiteDiskError() {
    emit diskErrorAfterWrite();
}
