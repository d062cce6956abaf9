/*
 * Presents the note table to Qt's views as a flat grid and passes its changes on. Views pull cells
 * through data(), which fetches a whole row from the table on first use and keeps it in a cache
 * keyed by row number. In the other direction the table calls the model as its observer, and those
 * calls adjust the cache, the model's own row and column counts and the marked row, then signal
 * the views. The counts change only between Qt's begin and end calls, so views never see them out
 * of step.
 */
#include "notemodel.h"

#include "storeerror.h"

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

NoteModel::NoteModel(store::NoteTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    table_.addObserver(this);
    tableReset();
}

NoteModel::~NoteModel() {
    // The table keeps a bare pointer to its observer, so it must outlive the model.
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
    // Guards on one flag must not nest: the inner one would clear it for the outer, as the
    // destructor writes false and not the earlier value.
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

const NoteModel::Row* NoteModel::cachedRow(int row) const {
    if (Row* cached = rowCache_.object(row)) {
        return cached;
    }
    try {
        // gridRow() may find a different number of notes and call tableReset() from inside this
        // read; the flag makes that reset wait.
        const ScopedFlag reading(readingRow_);
        auto values = std::make_unique<Row>(table_.gridRow(row));
        Row* inserted = values.get();
        rowCache_.insert(row, values.release());
        return inserted;
    } catch (const store::StoreError&) {
        // A failed read is not cached, so the cell shows empty and the row is tried again when
        // next asked for.
        return nullptr;
    }
}

// A memo cell shows its type, in capitals when the field holds a value.
QString NoteModel::cellText(const Row& row, int column) const {
    const auto& value = row[column];
    if (table_.fields()[column].kind == store::FieldKind::LongText) {
        return value ? QStringLiteral("(MEMO)") : QStringLiteral("(Memo)");
    }
    return value ? fromUtf8(*value) : QString();
}

QVariant NoteModel::data(const QModelIndex& index, int role) const {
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
        return section < columns_ ? fromUtf8(table_.fields()[section].name) : QString();
    }
    return section == markedRow_ ? QString::fromUtf16(kIndicator) : QString();
}

Qt::ItemFlags NoteModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int NoteModel::currentRow() const {
    return table_.isOpen() ? table_.currentRow() : -1;
}

QString NoteModel::currentText(QStringView fieldName) const {
    if (!table_.isOpen()) {
        return {};
    }
    // A pending edit's text comes before the stored one. The read may also notice another
    // program's change and reset this model before it returns.
    const int field = table_.fieldIndex(fieldName.toUtf8().toStdString());
    if (field < 0) {
        return {};
    }
    try {
        return fromUtf8(table_.fieldText(field));
    } catch (const store::StoreError&) {
        return {};
    }
}

void NoteModel::markCurrent(int row) {
    const int previous = markedRow_;
    markedRow_ = row;
    if (previous >= 0 && previous < rows_) {
        emit headerDataChanged(Qt::Vertical, previous, previous);
    }
    if (row >= 0 && row != previous) {
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    // Sent even when the row number is the same, since another note may now stand on it.
    emit currentRowChanged(row);
}

void NoteModel::tableReset() {
    // Reading a row can find that another program changed the table; a view painting that row
    // must not be reset under its feet, so the reset waits for the event loop.
    if (readingRow_) {
        QMetaObject::invokeMethod(
            this, [this] { tableReset(); }, Qt::QueuedConnection);
        return;
    }
    const ScopedFlag change(changingRows_);
    beginResetModel();
    rowCache_.clear();
    columns_ = table_.isOpen() ? static_cast<int>(table_.fields().size()) : 0;
    rows_ = table_.isOpen() ? table_.count() : 0;
    markedRow_ = currentRow();
    endResetModel();
    emit currentRowChanged(markedRow_);
}

// The rows before first keep their records; those from first on have moved.
void NoteModel::forgetRowsFrom(int first) {
    // The keys are copied first because the loop removes entries from the cache.
    const QList<int> cached = rowCache_.keys();
    for (const int row : cached) {
        if (row >= first) {
            rowCache_.remove(row);
        }
    }
}

void NoteModel::rowsInserted(int first, int count) {
    const ScopedFlag change(changingRows_);
    // Qt takes an inclusive range: two rows inserted at 5 are 5 to 6, and a mark on 5 moves to 7.
    beginInsertRows({}, first, first + count - 1);
    forgetRowsFrom(first);
    rows_ += count;
    if (markedRow_ >= first) {
        markedRow_ += count;
    }
    endInsertRows();
}

void NoteModel::rowsRemoved(int first, int count) {
    const ScopedFlag change(changingRows_);
    beginRemoveRows({}, first, first + count - 1);
    forgetRowsFrom(first);
    rows_ -= count;
    // With rows 3 and 4 removed, a mark on 6 moves to 4, one on 3 or 4 is lost until
    // currentChanged() sets it again, and one on 2 stays.
    if (markedRow_ >= first + count) {
        markedRow_ -= count;
    } else if (markedRow_ >= first) {
        markedRow_ = -1;
    }
    endRemoveRows();
}

void NoteModel::rowChanged(int row) {
    // Dropped before the signal, as a view may ask for the row again at once.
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
        emit currentRowChanged(row);
    }
}

void NoteModel::currentChanged(int row) {
    markCurrent(row);
}
