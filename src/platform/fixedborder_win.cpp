#include "fixedborder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace platform {

namespace {

// Qt gives the thin frame of a fixed dialog no maximise box, and a window of a fixed size a
// maximise that keeps that size. Windows itself has the border the design means: a thin frame
// that cannot be dragged, with a maximise box that works. The box goes on the native window
// each time Qt makes one.
class MaximiseBox final : public QObject {
public:
    explicit MaximiseBox(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ &&
            (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)) {
            addBox();
        }
        return false;
    }

private:
    void addBox() const {
        if (QGuiApplication::platformName() != QLatin1String("windows") ||
            !window_.testAttribute(Qt::WA_WState_Created)) {
            return;
        }
        const auto hwnd = reinterpret_cast<HWND>(window_.winId());
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        if ((style & WS_MAXIMIZEBOX) != 0) {
            return;
        }
        SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_MAXIMIZEBOX);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         SWP_NOOWNERZORDER);
    }

    QWidget& window_;
};

}  // namespace

void fixBorder(QWidget& window, QSize clientSize) {
    if (!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
        window.setFixedSize(clientSize);
        return;
    }
    window.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    window.resize(clientSize);
    new MaximiseBox(window);  // owned by the window
}

}  // namespace platform
