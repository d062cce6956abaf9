// A splitter whose bar is dragged as a line: the panes take their new sizes when the mouse
// button is released, and Esc during the drag leaves them as they were.
#pragma once

#include <QSplitter>

namespace platform {

class Splitter final : public QSplitter {
    Q_OBJECT

public:
    explicit Splitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class SplitterHandle;
    void hideDragLine() { setRubberBand(-1); }
};

}  // namespace platform
