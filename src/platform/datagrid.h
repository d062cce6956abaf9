// The stand-in for the data grid: a read-only table view with a row indicator of fixed width
// down its left side. A click in the indicator makes that row current, as a click in a cell
// does. Tab and Shift+Tab go from cell to cell and stop at the first and the last cell, the
// focus staying in the grid, instead of wrapping round to the other end. Before the grid takes a
// key or a mouse press, and once it has painted, it asks for its model to be brought up to date, so
// that the user acts on, and soon sees, what the model's source holds now. Typed characters do
// nothing: the grid is read-only, and looking for a row by its first letters would read every row.
// It scrolls by whole rows, so that no row is shown cut in half under the header.
#pragma once

#include <QTableView>

namespace platform {

class DataGrid final : public QTableView {
    Q_OBJECT

public:
    DataGrid(int rowHeight, int indicatorWidth, QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;
    // Keeps the column at least as wide as the grid's visible area, so that its texts can be
    // read: when the model's columns come anew and when the grid is resized. The user may
    // still make it narrower by hand.
    void keepColumnReadable(int column);
    void reset() override;

signals:
    void refreshWanted();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;

private:
    bool stopsAtEnd(CursorAction cursorAction) const;
    void indicatorPressed(int row);
    void fitReadableColumn();
    void keepTopRowWhole();

    bool refreshQueued_ = false;
    int readableColumn_ = -1;
    int fittedWidth_ = -1;
};

}  // namespace platform
