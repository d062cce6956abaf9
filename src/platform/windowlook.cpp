/*
 * Dresses a window before its first showing, placing it last because centring works from the size
 * the window has by then.
 */
#include "windowlook.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "fixedborder.h"
#include "fonts.h"

namespace platform {

void applyWindowLook(QWidget& window, const WindowLook& look) {
    window.setObjectName(look.name);
    window.setWindowTitle(look.caption);
    window.setWindowIcon(QIcon(look.icon));
    window.setWindowFlags(look.flags);
    fixBorder(window, look.clientSize);
    window.setFont(songFont(window.devicePixelRatioF()));
    paintBackground(window, look.background);
    if (look.position) {
        window.move(*look.position);
    } else {
        centreOnScreen(window);
    }
}

void paintBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    // Without this a child widget would leave its Window colour unpainted.
    widget.setAutoFillBackground(true);
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // On a 1920x1080 screen a 400x300 window lands at (760, 390); its frame and any taskbar are
    // not allowed for.
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->geometry()));
}

}  // namespace platform
