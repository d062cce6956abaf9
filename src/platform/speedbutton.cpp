/*
 * Paints a button in two style passes, frame and then picture, and writes the caption itself below
 * the picture.
 */
#include "speedbutton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace platform {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Cleared before the option is copied for the frame, so neither pass draws the caption.
    option.text.clear();
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    // The picture sits at the top, the caption along the bottom.
    const int pictureHeight = option.iconSize.height() + 6;
    option.rect.setHeight(pictureHeight);
    QStyleOptionToolButton frame = option;
    frame.rect = rect();
    // The style's tool button control draws a label too: an icon left here would appear a second
    // time, placed by the full rect.
    frame.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, frame);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);

    const QRect captionArea = rect().adjusted(0, pictureHeight, 0, -2);
    painter.drawItemText(captionArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         palette(), isEnabled(), caption, QPalette::ButtonText);
}

}  // namespace platform
