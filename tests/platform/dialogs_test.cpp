// The real boxes, shown on the offscreen platform: a timer finds the modal box, looks at it
// and answers it with keys or the mouse through the window system, as a user would.
#include "dialogs.h"
#include "modalloop.h"
#include "readable.h"
#include "userinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using namespace Qt::StringLiterals;

// ---- The full stop of the error box ---------------------------------------------------------

struct FullStopCase {
    // Gives one failure text and what the error box should show for it; the case fails if a single
    // character differs.
    const char* name;
    QString failure;
    QString shown;
};

// Needs no window: errorBoxText is called directly, so these cases pin the full stop rule apart
// from how a box looks.
class ErrorBoxText : public testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterAboveIt) {
    EXPECT_EQ(platform::errorBoxText(GetParam().failure), GetParam().shown);
}

// The rule compares the last character's code with that of ".", 0x2E. "-" (0x2D) and "." itself
// get nothing, while "/" (0x2F) gets a full stop. So "what?" becomes "what?." because "?" is 0x3F,
// "failed!" stays as it is because "!" is 0x21, and the Chinese full stop, far above 0x2E, is
// still followed by a second one. An empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorBoxText,
    testing::Values(FullStopCase{"Letter", u"no such table: c"_s, u"no such table: c."_s},
                    FullStopCase{"Digit", u"error 14"_s, u"error 14."_s},
                    FullStopCase{"QuestionMark", u"what?"_s, u"what?."_s},
                    FullStopCase{"Chinese", u"文件不存在"_s, u"文件不存在."_s},
                    FullStopCase{"Slash", u"c:/"_s, u"c:/."_s},  // "/" is just above "."
                    FullStopCase{"ClosingParenthesis", u"(c.mdb)"_s, u"(c.mdb)"_s},
                    FullStopCase{"Exclamation", u"failed!"_s, u"failed!"_s},
                    FullStopCase{"Comma", u"failed,"_s, u"failed,"_s},
                    FullStopCase{"FullStop", u"failed."_s, u"failed."_s},
                    FullStopCase{"Hyphen", u"failed -"_s, u"failed -"_s},
                    FullStopCase{"TrailingSpace", u"failed "_s, u"failed "_s},
                    FullStopCase{"TrailingNewline", u"failed\n"_s, u"failed\n"_s},
                    FullStopCase{"Empty", QString(), QString()},
                    FullStopCase{"ChineseFullStop", u"失败。"_s, u"失败。."_s}),
    testsupport::CaseName());

// ---- Driving a real box ---------------------------------------------------------------------

// What a box showed while it was up.
struct BoxLook {
    // The snapshot holds copies, not pointers, because the box is gone by the time the test
    // compares them.
    QString name;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    QStringList buttonsLeftToRight;
    QString defaultButton;
    QString focusedButton;
    QString escapeButton;
    // This default, like those of modality, staysOnTop, textFormat and width, is a value BoxLooks
    // rejects, so a field that lookAt stopped filling would fail the test.
    bool hasParent = true;
    Qt::WindowModality modality = Qt::NonModal;
    bool staysOnTop = false;
    QPoint centre;
    int width = 0;
};

// A missing button becomes "(none)", so it shows up as a readable mismatch instead of a null
// dereference.
QString buttonText(const QAbstractButton* button) {
    return button != nullptr ? button->text() : u"(none)"_s;
}

// Call this while the box is visible and active: button positions, keyboard focus and the frame's
// place are settled by then, not before.
BoxLook lookAt(QMessageBox& box) {
    BoxLook look;
    look.name = box.objectName();
    look.caption = box.windowTitle();
    look.text = box.text();
    look.icon = box.icon();
    look.textFormat = box.textFormat();
    QList<QAbstractButton*> buttons = box.buttons();
    // The order of box.buttons() need not be the order on screen, so the buttons are sorted by the
    // global x of their left edge. With Yes at x 300 and No at x 390 the list reads "&Yes", "&No".
    std::ranges::sort(buttons, {}, [](const QAbstractButton* button) {
        return button->mapToGlobal(QPoint(0, 0)).x();
    });
    for (const QAbstractButton* button : buttons) {
        look.buttonsLeftToRight << button->text();
    }
    look.defaultButton = buttonText(box.defaultButton());
    // The focus is asked of the whole application, not of the box. Focus on something that is not
    // a button, or no focus at all, comes out as "(none)".
    look.focusedButton = buttonText(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
    look.escapeButton = buttonText(box.escapeButton());
    look.hasParent = box.parentWidget() != nullptr;
    look.modality = box.windowModality();
    look.staysOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // The frame counts the title bar as well, so the centre is that of the whole window the user
    // sees.
    look.centre = box.frameGeometry().center();
    look.width = box.width();
    return look;
}

// How the test answers a box once it is up.
using Answer = std::function<void(QMessageBox&)>;

// Keys go where a user's keys go: to the window with the focus, the box's once it is up.
Answer pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Key and modifiers are captured by value because the answer runs later, long after this call
    // has returned. The qualified name picks the helper that sends the key, not this function that
    // builds an answer.
    return [key, modifiers](QMessageBox&) { testsupport::pressKey(key, modifiers); };
}

// The text must match the label exactly, access-key mark included: "&Yes" finds the button, "Yes"
// does not. With no match the box stays up, and BoxDriver closes it after its wait.
Answer clickButton(const QString& text) {
    return [text](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == text) {
                testsupport::click(*button);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    };
}

// The window system's close request, as the title bar's close button sends it.
Answer closeBox() {
    // windowHandle() is null until the native window exists; BoxDriver calls the answer once the
    // box is visible, so it is there.
    return [](QMessageBox& box) { box.windowHandle()->close(); };
}

// Arms a timer that, inside the box's own event loop, waits for the modal box, records how it
// looks and answers it. A box that stays up after the answer fails the test and is closed, so
// that a fault never hangs the suite.
class BoxDriver {
public:
    // Create the driver before the call that shows the box. That call blocks until the box is
    // gone, and the timer can fire only when an event loop runs, which is then the box's own.
    explicit BoxDriver(Answer answer) : answer_(std::move(answer)) {
        // The timer dies with the driver, so a box that never came up leaves nothing behind.
        timer_.setSingleShot(true);
        // With the timer as context object the connection ends with it, so the lambda cannot run
        // on a destroyed driver.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { driveBox(); });
        timer_.start(0);
    }

    // Empty when no box came up.
    const std::optional<BoxLook>& look() const { return look_; }

private:
    // Runs from the timer inside the box's event loop, while the test itself is still blocked in
    // the call that showed the box. The order is fixed: wait, look, answer, then wait for the box
    // to go.
    void driveBox() {
        QMessageBox* box = nullptr;
        // qWaitFor keeps processing events, so the box can finish appearing meanwhile. Being
        // visible is not enough: keys go to the active window, and the focused button is known
        // only once the box is active.
        const bool up = QTest::qWaitFor([&box] {
            // The cast gives null both when there is no modal widget and when the modal widget is
            // not a message box, so both count as not up yet.
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible() && box->isActiveWindow();
        });
        // look_ stays empty on this path, which is what the tests check first.
        if (!up) {
            ADD_FAILURE() << "no active modal box came up";
            return;
        }
        // Has to come before the answer, which may close the box.
        look_ = lookAt(*box);
        // The box may be destroyed while the wait below processes events; QPointer then turns
        // null, where the raw pointer would dangle.
        const QPointer<QMessageBox> shown(box);
        answer_(*box);
        if (!QTest::qWaitFor([&shown] { return shown.isNull() || !shown->isVisible(); })) {
            ADD_FAILURE() << "the box is still up after the answer";
            // Ends the box's loop so that the blocked test call returns; the failure is already
            // recorded, whatever result the call then gives.
            shown->done(0);
        }
        testsupport::wakeTheLoopBelow();
    }

    Answer answer_;
    std::optional<BoxLook> look_;
    // Declared last, so it is destroyed first, before the answer and the look its handler uses.
    QTimer timer_;
};

// Every box test runs with an off-centre, active, stay-on-top window standing in for the main
// window: a box must still sit in the middle of the screen and come up above it.
class RealBox : public testing::Test {
protected:
    void SetUp() override {
        mainWindow_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        // The centre of this rectangle is (109, 69), near the top left corner, so a box centred on
        // this window instead of the screen misses the screen's centre by far.
        mainWindow_->setGeometry(10, 10, 200, 120);
        mainWindow_->show();
        mainWindow_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow_.get()));
    }

    void TearDown() override {
        mainWindow_.reset();
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(widget->isVisible())
                << "left visible: " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
        }
    }

    // Uses the available area, which leaves out panels and task bars, so this is the middle of the
    // usable part of the screen.
    static QPoint screenCentre() {
        return QGuiApplication::primaryScreen()->availableGeometry().center();
    }

    platform::QtDialogs dialogs_;

private:
    std::unique_ptr<QWidget> mainWindow_;
};

// ---- How each box looks ---------------------------------------------------------------------

struct LookCase {
    const char* name;
    // Takes the interface, so one table can call message, confirm and error alike.
    std::function<void(platform::Dialogs&)> show;
    QString objectName;
    QString caption;
    // The text as shown, not as passed in: the error case passes "no such table: c" and expects
    // "no such table: c.".
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
    // One value for two checks: the default button must also hold the keyboard focus.
    QString defaultAndFocused;
    QString escape;
};

class BoxLooks : public RealBox, public testing::WithParamInterface<LookCase> {};

TEST_P(BoxLooks, CaptionIconTextAndButtons) {
    const LookCase& expected = GetParam();
    // Escape closes each kind of box in the table, so one answer serves them all; what it returns
    // is tested in ConfirmAnswers.
    const BoxDriver driver(pressKey(Qt::Key_Escape));
    expected.show(dialogs_);

    ASSERT_TRUE(driver.look().has_value());
    const BoxLook& look = *driver.look();
    EXPECT_EQ(look.name, expected.objectName);
    EXPECT_EQ(look.caption, expected.caption);
    EXPECT_EQ(look.text, expected.text);
    EXPECT_EQ(look.icon, expected.icon);
    EXPECT_EQ(look.textFormat, Qt::PlainText) << "a note's title must never be read as markup";
    EXPECT_EQ(look.buttonsLeftToRight, expected.buttons);
    EXPECT_EQ(look.defaultButton, expected.defaultAndFocused);
    EXPECT_EQ(look.focusedButton, expected.defaultAndFocused);
    EXPECT_EQ(look.escapeButton, expected.escape);
    EXPECT_FALSE(look.hasParent);
    EXPECT_EQ(look.modality, Qt::ApplicationModal);
    EXPECT_TRUE(look.staysOnTop);
    // Room for the caption in a window manager's title bar, beside its buttons: a box as
    // narrow as its short text showed "Ta...sh" or no caption at all.
    EXPECT_GE(look.width, 200) << "too narrow for the caption " << look.caption.toStdString();
    // Halving odd sizes can shift a centre by a pixel. One pixel off in both directions sums to 2
    // and passes; two across and one down sums to 3 and fails.
    EXPECT_LE((look.centre - screenCentre()).manhattanLength(), 2)
        << "box centre " << look.centre.x() << "," << look.centre.y() << "; screen centre "
        << screenCentre().x() << "," << screenCentre().y();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxLooks,
    testing::Values(LookCase{"Message",
                             [](platform::Dialogs& d) { d.message(u"删除成功"_s); },
                             u"messageBox"_s,
                             u"Tarvesh"_s,
                             u"删除成功"_s,
                             QMessageBox::NoIcon,
                             {u"OK"_s},
                             u"OK"_s,
                             u"OK"_s},
                    LookCase{"Confirm",
                             [](platform::Dialogs& d) {
                                 // The tags are there on purpose: read as rich text they would
                                 // vanish and make the x bold, while plain text shows them as
                                 // typed.
                                 d.confirm(u"真的要删除\"<b>x</b>\"这个内容吗?"_s);
                             },
                             u"confirmBox"_s,
                             u"Information"_s,
                             u"真的要删除\"<b>x</b>\"这个内容吗?"_s,
                             QMessageBox::Information,
                             {u"&Yes"_s, u"&No"_s},
                             u"&Yes"_s,
                             u"&No"_s},
                    LookCase{"Error",
                             [](platform::Dialogs& d) { d.error(u"no such table: c"_s); },
                             u"errorBox"_s,
                             u"Tarvesh"_s,
                             u"no such table: c."_s,
                             QMessageBox::Critical,
                             {u"OK"_s},
                             u"OK"_s,
                             u"OK"_s},
                    LookCase{"ErrorEndingInExclamation",
                             [](platform::Dialogs& d) { d.error(u"database is locked!"_s); },
                             u"errorBox"_s,
                             u"Tarvesh"_s,
                             u"database is locked!"_s,
                             QMessageBox::Critical,
                             {u"OK"_s},
                             u"OK"_s,
                             u"OK"_s}),
    testsupport::CaseName());

// ---- Button order under every desktop's button layout -------------------------------------

// Makes every new button row use one desktop's layout, as that desktop's style would.
class ButtonLayoutStyle final : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style made here, so nothing else has to delete it.
    explicit ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(QStyleFactory::create(u"Fusion"_s)), layout_(layout) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Button boxes ask the style for this hint when they arrange their buttons. Other hints go
        // on to Fusion, so the layouts differ in nothing else.
        if (hint == SH_DialogButtonLayout) {
            return layout_;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout layout_;
};

// The result becomes part of the test's name, so it must be unique within the suite and made of
// letters, digits or underscores. A value without a case falls through to "Layout" and its number.
std::string layoutName(const testing::TestParamInfo<QDialogButtonBox::ButtonLayout>& tested) {
    switch (tested.param) {
        case QDialogButtonBox::WinLayout:
            return "Windows";
        case QDialogButtonBox::MacLayout:
            return "Mac";
        case QDialogButtonBox::KdeLayout:
            return "Kde";
        case QDialogButtonBox::GnomeLayout:
            return "Gnome";
        case QDialogButtonBox::AndroidLayout:
            return "Android";
    }
    return "Layout" + std::to_string(static_cast<int>(tested.param));
}

class ConfirmButtonOrder : public RealBox,
                           public testing::WithParamInterface<QDialogButtonBox::ButtonLayout> {
protected:
    // The old style's name is saved first because setStyle may delete the old style object. The
    // new style is in place before the box is built, since the box takes its button order from it.
    void SetUp() override {
        originalStyle_ = QApplication::style()->name();
        QApplication::setStyle(new ButtonLayoutStyle(GetParam()));  // the application owns it
        RealBox::SetUp();
    }

    // Windows go before the style does; setting the old style by name then creates it afresh and
    // replaces the test's style for the suites that follow.
    void TearDown() override {
        RealBox::TearDown();
        QApplication::setStyle(originalStyle_);
    }

private:
    QString originalStyle_;
};

// Mac and GNOME conventions put the affirmative button on the right, so a box that simply followed
// the desktop's layout would show No first there.
TEST_P(ConfirmButtonOrder, YesIsLeftOfNo) {
    const BoxDriver driver(pressKey(Qt::Key_Escape));
    dialogs_.confirm(u"真的要全部删除吗?"_s);
    ASSERT_TRUE(driver.look().has_value());
    EXPECT_EQ(driver.look()->buttonsLeftToRight, (QStringList{u"&Yes"_s, u"&No"_s}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConfirmButtonOrder,
                         testing::Values(QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout,
                                         QDialogButtonBox::KdeLayout, QDialogButtonBox::GnomeLayout,
                                         QDialogButtonBox::AndroidLayout),
                         layoutName);

// ---- Answering the confirmation box ---------------------------------------------------------

struct ConfirmCase {
    const char* name;
    Answer answer;
    // What confirm must return after the answer.
    bool consent;
};

class ConfirmAnswers : public RealBox, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmAnswers, OnlyYesConsents) {
    const BoxDriver driver(GetParam().answer);
    const bool consent = dialogs_.confirm(u"真的要退出吗?"_s);
    // Checked before the result: a false from confirm counts as a refusal only if a box really
    // came up.
    ASSERT_TRUE(driver.look().has_value());
    EXPECT_EQ(consent, GetParam().consent);
}

// Return and keypad Enter are different keys in Qt, and both press the default button, Yes. Y and
// N are tried with and without Alt. Escape and the window's close request both count as No.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmAnswers,
    testing::Values(ConfirmCase{"Return", pressKey(Qt::Key_Return), true},
                    ConfirmCase{"KeypadEnter", pressKey(Qt::Key_Enter), true},
                    ConfirmCase{"Escape", pressKey(Qt::Key_Escape), false},
                    ConfirmCase{"Y", pressKey(Qt::Key_Y), true},
                    ConfirmCase{"N", pressKey(Qt::Key_N), false},
                    ConfirmCase{"AltY", pressKey(Qt::Key_Y, Qt::AltModifier), true},
                    ConfirmCase{"AltN", pressKey(Qt::Key_N, Qt::AltModifier), false},
                    ConfirmCase{"ClickYes", clickButton(u"&Yes"_s), true},
                    ConfirmCase{"ClickNo", clickButton(u"&No"_s), false},
                    ConfirmCase{"Closed", closeBox(), false}),
    testsupport::CaseName());

// ---- Closing the boxes with one OK button ---------------------------------------------------

struct OkBoxCase {
    const char* name;
    std::function<void(platform::Dialogs&)> show;
    Answer answer;
};

class OkBoxCloses : public RealBox, public testing::WithParamInterface<OkBoxCase> {};

TEST_P(OkBoxCloses, OnTheAnswer) {
    const BoxDriver driver(GetParam().answer);
    // Coming back from this call is the main point of the test. If the answer does not close the
    // box, the driver reports it and closes the box so that the call can return.
    GetParam().show(dialogs_);  // returns only once the box is gone
    EXPECT_TRUE(driver.look().has_value());
}

// Plain functions with the signature of OkBoxCase::show, so several cases can share one.
void showMessage(platform::Dialogs& dialogs) {
    dialogs.message(u"已经全部删除"_s);
}

void showError(platform::Dialogs& dialogs) {
    dialogs.error(u"unable to open database file"_s);
}

// The message box gets the full set of answers; the error box repeats Return, Escape and the close
// request.
INSTANTIATE_TEST_SUITE_P(
    Answers, OkBoxCloses,
    testing::Values(OkBoxCase{"MessageReturn", showMessage, pressKey(Qt::Key_Return)},
                    OkBoxCase{"MessageKeypadEnter", showMessage, pressKey(Qt::Key_Enter)},
                    OkBoxCase{"MessageEscape", showMessage, pressKey(Qt::Key_Escape)},
                    OkBoxCase{"MessageClickOk", showMessage, clickButton(u"OK"_s)},
                    OkBoxCase{"MessageClosed", showMessage, closeBox()},
                    OkBoxCase{"ErrorReturn", showError, pressKey(Qt::Key_Return)},
                    OkBoxCase{"ErrorEscape", showError, pressKey(Qt::Key_Escape)},
                    OkBoxCase{"ErrorClosed", showError, closeBox()}),
    testsupport::CaseName());

}  // namespace
