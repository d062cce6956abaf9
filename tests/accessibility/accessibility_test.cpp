// What a screen reader reads, through the accessibility interface on the offscreen platform:
// every control that can take the focus, in each window as a user opens it and in each of the
// real boxes, has a name, the boxes without a caption of their own are named after what they
// hold, and the count line in the status bar is reachable from the main window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "Unit1.h"
#include "add.h"
#include "dialogs.h"
#include "find.h"
#include "modalloop.h"
#include "programwindows.h"
#include "readable.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testsupport::PrintTo;
using namespace Qt::StringLiterals;
using testing::Contains;
using testing::IsEmpty;
using testsupport::Note;
using testsupport::ProgramWindows;
using testsupport::texts::countLine;

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(widget);
    return readable != nullptr ? readable->text(QAccessible::Name) : QString();
}

// The controls on screen that a user can reach with the keyboard or the mouse and that a
// screen reader would announce with no name, by object and class name.
QStringList focusableWithoutName(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    QStringList nameless;
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible()) {
            continue;
        }
        if (accessibleName(widget).trimmed().isEmpty()) {
            nameless << u"%1 (%2)"_s.arg(widget->objectName(), widget->metaObject()->className());
        }
    }
    return nameless;
}

// Every name and value in the accessibility tree below the interface, as a screen reader
// walking it would find them.
void collectTexts(QAccessibleInterface* node, QStringList& texts) {
    texts << node->text(QAccessible::Name) << node->text(QAccessible::Value);
    for (int index = 0; index < node->childCount(); ++index) {
        if (QAccessibleInterface* child = node->child(index)) {
            collectTexts(child, texts);
        }
    }
}

QStringList treeTexts(QWidget& window) {
    QStringList texts;
    collectTexts(QAccessible::queryAccessibleInterface(&window), texts);
    return texts;
}

// ---- The program's windows, opened as a user opens them ------------------------------------

const std::vector<Note> kNotes{{"购物清单", "牛奶\r\n鸡蛋"}, {"会议记录", "三楼会议室"}};

struct WindowCase {
    const char* name;
    // Opens the window by a click on the main window's button and returns it.
    std::function<QWidget&(ProgramWindows&)> open;
};

const WindowCase kWindows[] = {
    {"MainWindow", [](ProgramWindows& program) -> QWidget& { return program.main(); }},
    {"EditorForAdd",
     [](ProgramWindows& program) -> QWidget& {
         program.openEditor(ProgramWindows::EditorMode::Add);
         return program.editor();
     }},
    {"EditorForModify",
     [](ProgramWindows& program) -> QWidget& {
         program.openEditor(ProgramWindows::EditorMode::Modify);
         return program.editor();
     }},
    {"SearchWindow",
     [](ProgramWindows& program) -> QWidget& {
         program.openSearch();
         return program.search();
     }},
};

class EveryWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(EveryWindow, NamesEveryControlThatTakesTheFocus) {
    ProgramWindows program(kNotes);
    QWidget& window = GetParam().open(program);
    ASSERT_TRUE(window.isVisible());
    EXPECT_THAT(focusableWithoutName(window), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindow, testing::ValuesIn(kWindows),
                         testsupport::CaseName());

// The controls with no caption of their own, named after what they hold.
struct NamedControlCase {
    const char* name;
    const WindowCase* window;
    const char* objectName;
    QString accessibleName;
};

class NamedControl : public testing::TestWithParam<NamedControlCase> {};

TEST_P(NamedControl, IsReadByWhatItHolds) {
    ProgramWindows program(kNotes);
    QWidget& window = GetParam().window->open(program);
    auto* control = window.findChild<QWidget*>(QString::fromUtf8(GetParam().objectName));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(accessibleName(control), GetParam().accessibleName);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, NamedControl,
    testing::Values(NamedControlCase{"Grid", &kWindows[0], "grid1", u"笔记列表"_s},
                    NamedControlCase{"ContentView", &kWindows[0], "DBMemo1", u"笔记内容"_s},
                    NamedControlCase{"TitleBox", &kWindows[1], "edittm", u"题目"_s},
                    NamedControlCase{"ContentBox", &kWindows[1], "Memo1", u"内容"_s},
                    NamedControlCase{"KeywordBox", &kWindows[3], "Edit1", u"关键字"_s}),
    testsupport::CaseName());

TEST(Accessibility, CountLineIsReachableFromTheMainWindow) {
    ProgramWindows program(kNotes);
    EXPECT_THAT(treeTexts(program.main()), Contains(QString::fromStdString(countLine(2))));

    // A screen reader hears the line the delete command left.
    program.dialogs.answerNext(true);
    testsupport::click(program.inMain("btndel"));
    EXPECT_THAT(treeTexts(program.main()), Contains(QString::fromStdString(countLine(1))));
}

// ---- The real boxes -------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    std::function<void(platform::Dialogs&)> show;
    QString text;  // what the box says, as a screen reader must find it
};

// What a box offered a screen reader while it was up.
struct BoxReading {
    QStringList focusableWithoutName;
    QStringList texts;
};

class EveryBox : public testing::TestWithParam<BoxCase> {};

TEST_P(EveryBox, NamesItsButtonsAndReadsItsText) {
    platform::QtDialogs dialogs;
    std::optional<BoxReading> reading;
    // Inside the box's own event loop: read the box once it is up, then answer it with Esc,
    // which goes to the box's window once it has the focus.
    QTimer::singleShot(0, [&reading] {
        QMessageBox* box = nullptr;
        const bool up = QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible() && box->isActiveWindow();
        });
        if (!up) {
            ADD_FAILURE() << "no active box came up";
            return;
        }
        reading = BoxReading{focusableWithoutName(*box), treeTexts(*box)};
        const QPointer<QMessageBox> shown(box);
        testsupport::pressKey(Qt::Key_Escape);
        if (!shown.isNull() && shown->isVisible()) {
            ADD_FAILURE() << "the box is still up after Esc";
            shown->done(0);
        }
        testsupport::wakeTheLoopBelow();
    });

    GetParam().show(dialogs);

    ASSERT_TRUE(reading.has_value());
    EXPECT_THAT(reading->focusableWithoutName, IsEmpty());
    EXPECT_THAT(reading->texts, Contains(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EveryBox,
    testing::Values(
        BoxCase{"Message", [](platform::Dialogs& d) { d.message(u"删除成功"_s); }, u"删除成功"_s},
        BoxCase{"Confirm", [](platform::Dialogs& d) { d.confirm(u"真的要全部删除吗?"_s); },
                u"真的要全部删除吗?"_s},
        BoxCase{"Error", [](platform::Dialogs& d) { d.error(u"no such table: c"_s); },
                u"no such table: c."_s}),
    testsupport::CaseName());

}  // namespace
