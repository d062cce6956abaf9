#include "splitter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitterHandle>

namespace platform {

// Remembers the sizes a drag began with, so that Esc can give them back.
class SplitterHandle final : public QSplitterHandle {
public:
    SplitterHandle(Qt::Orientation orientation, Splitter* parent)
        : QSplitterHandle(orientation, parent), splitter_(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The bar goes where the mouse is let go, wherever on the bar it was taken: Qt keeps
        // the distance from the handle's edge, and the handle of a thin bar is wider than
        // the line it shows, so a bar taken on its line ended 2 pixels short.
        const QPointF edge = orientation() == Qt::Horizontal ? QPointF(0, event->position().y())
                                                             : QPointF(event->position().x(), 0);
        QMouseEvent fromEdge(event->type(), edge, event->scenePosition(), event->globalPosition(),
                             event->button(), event->buttons(), event->modifiers(),
                             event->pointingDevice());
        QSplitterHandle::mousePressEvent(&fromEdge);
        if (event->button() == Qt::LeftButton) {
            sizesAtPress_ = splitter_->sizes();
            cancelled_ = false;
            grabKeyboard();  // Esc reaches the bar whichever control has the focus
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!cancelled_) {
            QSplitterHandle::mouseMoveEvent(event);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            releaseKeyboard();
        }
        if (!cancelled_ || event->button() != Qt::LeftButton) {
            QSplitterHandle::mouseReleaseEvent(event);
            return;
        }
        // Ends the drag, then puts the panes back as they were when it began.
        QSplitterHandle::mouseReleaseEvent(event);
        splitter_->setSizes(sizesAtPress_);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && !cancelled_) {
            cancelled_ = true;
            splitter_->hideDragLine();
            return;
        }
        QSplitterHandle::keyPressEvent(event);
    }

private:
    Splitter* splitter_;
    QList<int> sizesAtPress_;
    bool cancelled_ = false;
};

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setOpaqueResize(false);
}

QSplitterHandle* Splitter::createHandle() {
    return new SplitterHandle(orientation(), this);
}

}  // namespace platform
