#include "datagrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace platform {

namespace {

// Always as wide as the indicator, so that moving it costs no measuring of the rows around it.
class IndicatorColumn final : public QHeaderView {
public:
    IndicatorColumn(int width, QWidget* parent)
        : QHeaderView(Qt::Vertical, parent), width_(width) {}
    QSize sizeHint() const override { return {width_, defaultSectionSize()}; }

private:
    int width_;
};

bool isUse(const QEvent& event) {
    return event.type() == QEvent::KeyPress || event.type() == QEvent::MouseButtonPress ||
           event.type() == QEvent::MouseButtonDblClick;
}

}  // namespace

DataGrid::DataGrid(int rowHeight, int indicatorWidth, QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    auto* indicator = new IndicatorColumn(indicatorWidth, this);
    setVerticalHeader(indicator);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(rowHeight);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    // A press anywhere in a row's indicator moves there. The header's own clicks would not
    // do: the table view answers them by selecting the row, which single selection of cells
    // refuses, and a header takes a press near a row's edge for a resize.
    indicator->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
}

void DataGrid::keepColumnReadable(int column) {
    readableColumn_ = column;
    fitReadableColumn();
}

void DataGrid::fitReadableColumn() {
    if (model() == nullptr || readableColumn_ < 0 || readableColumn_ >= model()->columnCount()) {
        return;
    }
    // A width this grid gave follows the grid's; one the user gave stays unless it is less.
    const int visible = viewport()->width();
    const int width = columnWidth(readableColumn_);
    if (width < visible || (width == fittedWidth_ && width != visible)) {
        setColumnWidth(readableColumn_, visible);
        fittedWidth_ = visible;
    }
}

// The header lays out the new columns as the model's reset reaches it: the column is widened
// once that is done.
void DataGrid::reset() {
    QTableView::reset();
    QMetaObject::invokeMethod(this, &DataGrid::fitReadableColumn, Qt::QueuedConnection);
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitReadableColumn();
}

// The scroll bar's end shows the last rows from a whole row at the top, as every other place
// does: only rows that fit whole count as a page.
void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (model() == nullptr) {
        return;
    }
    const int wholeRows =
        std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
    verticalScrollBar()->setMaximum(std::max(0, model()->rowCount() - wholeRows));
    keepTopRowWhole();
    // The visible area changes with the scroll bars too, which resize the viewport alone.
    fitReadableColumn();
}

void DataGrid::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    keepTopRowWhole();
}

// At the scroll bar's end Qt lines the last row up with the bottom, which cuts the top row in
// half under the header whenever the rows do not fill the grid exactly.
void DataGrid::keepTopRowWhole() {
    QHeaderView& rows = *verticalHeader();
    const int top = verticalScrollBar()->value();
    if (top < rows.count() && rows.offset() != rows.sectionPosition(top)) {
        rows.setOffsetToSectionPosition(top);
        viewport()->update();
    }
}

void DataGrid::indicatorPressed(int row) {
    if (model() == nullptr || row < 0 || row >= model()->rowCount()) {
        return;
    }
    const int column = std::max(currentIndex().column(), 0);
    setCurrentIndex(model()->index(row, column));
}

// The view's own search would read every row's text on the main thread: seconds on a large
// file, at every letter.
void DataGrid::keyboardSearch(const QString& /*search*/) {}

// True when Tab (MoveNext) or Shift+Tab (MovePrevious) meets the end of the cells.
bool DataGrid::stopsAtEnd(CursorAction cursorAction) const {
    const QModelIndex current = currentIndex();
    if (model() == nullptr || !current.isValid()) {
        return false;
    }
    const bool onLastCell =
        current.row() == model()->rowCount() - 1 && current.column() == model()->columnCount() - 1;
    const bool onFirstCell = current.row() == 0 && current.column() == 0;
    return (cursorAction == MoveNext && onLastCell) ||
           (cursorAction == MovePrevious && onFirstCell);
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (stopsAtEnd(cursorAction)) {
        return currentIndex();
    }
    // Ctrl+Home and Ctrl+End go to the first and the last note and keep the column, so that the
    // narrow grid does not scroll the titles out of view; Home and End alone go along the row.
    const bool toFirstOrLast = (cursorAction == MoveHome || cursorAction == MoveEnd) &&
                               modifiers.testFlag(Qt::ControlModifier);
    if (toFirstOrLast && model() != nullptr && currentIndex().isValid() &&
        model()->rowCount() > 0) {
        const int row = cursorAction == MoveHome ? 0 : model()->rowCount() - 1;
        return model()->index(row, currentIndex().column());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

// The view hands a Tab it did not move on to the next control: at the end cells, and in a grid
// with no cell to stand on, the grid keeps it, and the focus.
bool DataGrid::focusNextPrevChild(bool next) {
    if (tabKeyNavigation() &&
        (!currentIndex().isValid() || stopsAtEnd(next ? MoveNext : MovePrevious))) {
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

bool DataGrid::event(QEvent* event) {
    if (isUse(*event)) {
        emit refreshWanted();
    }
    return QTableView::event(event);
}

bool DataGrid::viewportEvent(QEvent* event) {
    if (isUse(*event)) {
        emit refreshWanted();
    } else if (event->type() == QEvent::Paint && !refreshQueued_) {
        // Asked once the paint is done: a model reset in the middle of a paint would leave
        // the grid painting rows it no longer has.
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshQueued_ = false;
                emit refreshWanted();
            },
            Qt::QueuedConnection);
    }
    return QTableView::viewportEvent(event);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (isUse(*event)) {
        emit refreshWanted();
    }
    if (watched == verticalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            indicatorPressed(verticalHeader()->logicalIndexAt(press->position().toPoint()));
        }
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace platform
