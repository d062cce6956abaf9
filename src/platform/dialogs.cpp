#include "dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

namespace platform {

namespace {

using namespace Qt::StringLiterals;

const QString kConfirmCaption = u"Information"_s;

// A box with no parent window, so that it is modal for the whole program and centred on the
// screen, not on some window; kept on top because the main window stays on top of every
// window and a box must never hide behind it.
class ScreenBox final : public QMessageBox {
public:
    ScreenBox(const QString& objectName, Icon icon, const QString& caption, const QString& text)
        : QMessageBox(icon, caption, text, NoButton) {
        setObjectName(objectName);
        // Texts carry note titles as the user typed them: never read them as markup.
        setTextFormat(Qt::PlainText);
        // Setting the modality resets the window flags, so the flag comes after it.
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowStaysOnTopHint);
        keepRoomForTheCaption(caption);
    }

protected:
    // Qt places the box before the window manager frames it: the frame's title bar then
    // pushes it above the centre. Placed again once it is shown, and once it is framed.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        QMetaObject::invokeMethod(this, &ScreenBox::centreFrame, Qt::QueuedConnection);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && !centredWhenActive_) {
            centredWhenActive_ = true;
            centreFrame();
        }
        return QMessageBox::event(event);
    }

public:
    QPushButton* addButtonNamed(const QString& objectName, const QString& text) {
        // One role for every button keeps them in the order they were added: the platform's
        // own button layout would put Yes on the right on some desktops.
        QPushButton* button = addButton(text, ActionRole);
        button->setObjectName(objectName);
        return button;
    }

private:
    // A short text made a box so narrow that the window manager cut its caption ("Ta...sh") or
    // showed none: the box is at least as wide as the caption with the title bar's buttons.
    void keepRoomForTheCaption(const QString& caption) {
        constexpr int kTitleBarButtonsAndMargins = 160;
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (grid == nullptr) {
            return;
        }
        const int width = fontMetrics().horizontalAdvance(caption) + kTitleBarButtonsAndMargins;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }

    void centreFrame() {
        const QScreen* screen = this->screen();
        if (screen == nullptr) {
            return;
        }
        const QRect frame = frameGeometry();
        const QPoint offset = screen->availableGeometry().center() - frame.center();
        if (!offset.isNull()) {
            move(pos() + offset);
        }
    }

    bool centredWhenActive_ = false;
};

// The single "OK" button of the plain message box and the error box: default, with the focus,
// and the answer to Esc and to closing the box.
void addOkButton(ScreenBox& box) {
    QPushButton* ok = box.addButtonNamed(u"okButton"_s, u"OK"_s);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
}

}  // namespace

QString errorBoxText(const QString& failure) {
    if (!failure.isEmpty() && failure.back() > u'.') {
        return failure + u'.';
    }
    return failure;
}

void QtDialogs::message(const QString& text) {
    ScreenBox box(u"messageBox"_s, QMessageBox::NoIcon, QString::fromUtf16(kApplicationTitle),
                  text);
    addOkButton(box);
    box.exec();
}

bool QtDialogs::confirm(const QString& text) {
    ScreenBox box(u"confirmBox"_s, QMessageBox::Information, kConfirmCaption, text);
    QPushButton* const yes = box.addButtonNamed(u"yesButton"_s, u"&Yes"_s);
    QPushButton* const no = box.addButtonNamed(u"noButton"_s, u"&No"_s);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // also the answer when the box is closed
    box.exec();
    return box.clickedButton() == yes;
}

void QtDialogs::error(const QString& failure) {
    ScreenBox box(u"errorBox"_s, QMessageBox::Critical, QString::fromUtf16(kApplicationTitle),
                  errorBoxText(failure));
    addOkButton(box);
    box.exec();
}

}  // namespace platform
