// The item model that binds the main window's grid and content view to the store's cursor
// (`DataSource1`). One row per note and one column per field, headed by the field's name;
// read-only. It reads only the rows a view asks for, so a table of a million notes costs
// nothing until a row is on screen. The current record is marked in the vertical header;
// whenever the cursor moves or its record changes, currentRowChanged() tells the views.
//
// The store hands over values and their kinds; this model alone turns them into what the
// windows show: a memo as "(MEMO)" or "(Memo)", binary data as "(BLOB)", and texts from the
// store's UTF-8 with lines joined by CR LF into QStrings with lines joined by LF, and back.
//
// A failure to read a row or the current note (another program holding the file, say) shows
// it empty, and it is read again a moment later until it can be: a lock that ends without a
// commit leaves nothing that would make the views look again.
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>

#include <string>
#include <string_view>

#include "notesfile.h"
#include "notetable.h"

class NoteModel final : public QAbstractTableModel, private store::TableObserver {
    Q_OBJECT

public:
    // What the vertical header shows beside the current record.
    static constexpr char16_t kIndicator[] = u"\u25B6";

    NoteModel(store::NoteTable& table, QObject* parent = nullptr);
    ~NoteModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // True while the model tells its views of inserted or removed rows or a reset: a view's
    // current row that moves meanwhile is the view's own doing, not the user's.
    bool isChangingRows() const { return changingRows_; }

    // How long a row or note that could not be read waits before it is read again.
    static constexpr int kReadAgainMs = 500;

    // The cursor's row, -1 when the table is empty or not open; the row after the last while
    // the table shows a pending new record.
    int currentRow() const;
    // The current record's content in full, pending values included, as the store keeps it
    // (UTF-8, lines joined by CR LF); empty when there is none or it cannot be read now.
    std::string currentStoredContent() const;
    // A reader of the current note's content for a view that reads it on another thread:
    // when the file holds a content of minBytes or more that has not been read yet.
    std::optional<store::ValueReader> currentContentApart(std::size_t minBytes) const;
    // Reads the current record again, for views that show it: the values assigned to a
    // pending record are not announced as they are assigned.
    void rereadCurrent();
    // Counts what the table told that may change what a row shows (a row changed, rows came
    // or went, the table was read again): a view that showed the current row at the same
    // count shows it still. A move of the cursor changes no row.
    std::uint64_t changeCount() const { return changes_; }
    // Whether the current note could not be read when it was last asked for.
    bool currentUnread() const { return currentUnread_; }

signals:
    // The cursor moved to row (or -1), or the record under it changed.
    void currentRowChanged(int row);
    // The current note, which could not be read when it was last asked for, may be readable
    // now: a view that shows it reads it again.
    void currentReadable();
    // The table opened the file another program put in the place of its own, or tried to.
    void fileReplaced();
    // A write is in the file, but the disk reported an error once it was committed.
    void diskErrorAfterWrite();

private:
    using Row = std::vector<store::GridValue>;
    class ScopedFlag;

    void tableReset() override;
    void rowsInserted(int first, int count) override;
    void rowsRemoved(int first, int count) override;
    void rowChanged(int row) override;
    void currentChanged(int row) override;
    void fileReopened() override;
    void writtenDespiteDiskError() override;

    const Row* cachedRow(int row) const;
    void readAgainLater() const;
    void readAgain();
    void forgetRowsFrom(int first);
    QString cellText(const Row& row, int column) const;
    std::string currentField(store::NoteField field) const;
    void markCurrent(int row);

    store::NoteTable& table_;
    // What the views have been told; the table has already changed when it tells us.
    int rows_ = 0;
    int columns_ = 0;
    int markedRow_ = -1;
    bool changingRows_ = false;
    mutable bool readingRow_ = false;
    mutable QCache<int, Row> rowCache_{256};
    // What could not be read, and the timer that has it read again.
    mutable QSet<int> unreadRows_;
    mutable bool currentUnread_ = false;
    std::uint64_t changes_ = 0;
    mutable QTimer readAgain_;
};
