// The title box's limit of 50 bytes of GB2312 text holds whatever way text enters it: typed,
// committed by an input method, pasted with Ctrl+V, Shift+Insert or the context menu, or
// dropped; and undo and redo never bring back a text of an earlier opening of the editor. Each
// way is taken through the window system, as a user takes it, and what "添加成功!" reports is
// then what the file holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>
#include <string>

#include "programwindows.h"
#include "readable.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::click;
using testsupport::clickInto;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::pressKey;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using Entry = testsupport::ScriptedDialogs::Entry;
using namespace testsupport::texts;

struct EntryWay {
    const char* name;
    void (*enter)(QLineEdit& box, const QString& text);
};

void PrintTo(const EntryWay& way, std::ostream* out) {
    *out << way.name;
}

const EntryWay kWays[] = {
    {"Typed", [](QLineEdit& box, const QString& text) { testsupport::typeKeys(box, text); }},
    {"InputMethod",
     [](QLineEdit& box, const QString& text) { testsupport::composeAndCommit(box, text); }},
    {"CtrlV", [](QLineEdit& box, const QString& text) { testsupport::paste(box, text); }},
    {"ShiftInsert",
     [](QLineEdit& box, const QString& text) {
         clickInto(box);
         testsupport::pasteWithShiftInsert(text);
     }},
    {"ContextMenuPaste",
     [](QLineEdit& box, const QString& text) { testsupport::pasteFromContextMenu(box, text); }},
    {"Drop", [](QLineEdit& box, const QString& text) { testsupport::dropText(box, text); }},
};

class TitleWayTest : public testing::TestWithParam<EntryWay> {
protected:
    TitleWayTest() : program_(std::vector<Note>{{"已有", "内容"}}) {
        program_.dialogs.onShow([this](const Entry&) {
            boxAtMessage_ = program_.editorTitle().text();
            fileAtMessage_ = program_.fileNotes();
        });
    }

    // Opens the editor to add, enters the title the way under test, types a content and
    // confirms with the mouse.
    void add(const QString& title) {
        click(program_.inMain("btnnew"));
        GetParam().enter(program_.editorTitle(), title);
        testsupport::typeKeys(program_.editorContent(), QStringLiteral("内容"));
        shownTitle_ = program_.editorTitle().text();
        click(program_.inEditor("BitBtn1"));
    }

    ProgramWindows program_;
    QString shownTitle_;
    QString boxAtMessage_;
    std::vector<Note> fileAtMessage_;
};

TEST_P(TitleWayTest, LatinTextIsCutToFiftyLettersAndStoredAsShown) {
    add(QString(80, u'x'));
    EXPECT_EQ(shownTitle_, QString(50, u'x'));
    EXPECT_THAT(program_.dialogs.shown(), ElementsAre(messageBox(kAdded)));
    EXPECT_EQ(boxAtMessage_, shownTitle_);
    EXPECT_THAT(fileAtMessage_,
                ElementsAre(Note{"已有", "内容"}, Note{std::string(50, 'x'), "内容"}));

    // The same title again is the same title: the duplicate check compares what is stored.
    add(QString(80, u'x'));
    EXPECT_THAT(program_.dialogs.shown(), ElementsAre(messageBox(kAdded), messageBox(kDuplicate)));
    EXPECT_EQ(program_.fileNotes().size(), 2u);
    click(program_.inEditor("BitBtn2"));
}

TEST_P(TitleWayTest, ChineseTextIsCutToTwentyFiveCharacters) {
    const QString thirty(30, QChar(0x957F));  // 长
    add(thirty);
    EXPECT_EQ(shownTitle_, thirty.first(25));
    EXPECT_THAT(program_.dialogs.shown(), ElementsAre(messageBox(kAdded)));
    EXPECT_EQ(program_.fileNotes().back().first, thirty.first(25).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Ways, TitleWayTest, testing::ValuesIn(kWays), testsupport::CaseName());

// A title wider than the box takes (another program wrote it, or import-jet brought it from a
// field of 50 characters) is shown whole by modify; the user may change it, but not make it
// wider or longer than it was, and what the box shows is what is written: nothing the user did
// not remove is lost.
struct LongTitleEdit {
    const char* name;
    void (*edit)();
    QString shown;  // the box, and then the file
};

void PrintTo(const LongTitleEdit& edit, std::ostream* out) {
    *out << edit.name;
}

const QString kSixty(60, QChar(0x957F));  // 长, two bytes each

class LongTitleTest : public testing::TestWithParam<LongTitleEdit> {};

TEST_P(LongTitleTest, IsWrittenAsTheBoxShowsIt) {
    ProgramWindows program({{kSixty.toStdString(), "内容"}});
    QString boxAtMessage;
    program.dialogs.onShow([&](const Entry&) { boxAtMessage = program.editorTitle().text(); });
    click(program.inMain("btnedit"));
    clickInto(program.editorTitle());
    pressKey(Qt::Key_End);
    GetParam().edit();
    EXPECT_EQ(program.editorTitle().text(), GetParam().shown);
    click(program.inEditor("BitBtn1"));
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified)));
    EXPECT_EQ(boxAtMessage, GetParam().shown);
    EXPECT_THAT(program.fileNotes(), ElementsAre(Note{GetParam().shown.toStdString(), "内容"}));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LongTitleTest,
    testing::Values(
        LongTitleEdit{"OneCharacterRemoved", [] { pressKey(Qt::Key_Backspace); }, kSixty.first(59)},
        LongTitleEdit{"RemovedThenTypedBack",
                      [] {
                          pressKey(Qt::Key_Backspace);
                          pressKey(Qt::Key_Backspace);
                          testsupport::typeKeys(QStringLiteral("短短短"));
                      },
                      kSixty.first(58) + QStringLiteral("短短")},
        LongTitleEdit{"ReplacedByLatinLetters", [] { testsupport::retype(QString(70, u'x')); },
                      QString(60, u'x')},
        LongTitleEdit{"PastedOverIsCutToItsLength",
                      [] {
                          pressKey(Qt::Key_A, Qt::ControlModifier);
                          testsupport::paste(QString(100, u'y'));
                      },
                      QString(60, u'y')}),
    testsupport::CaseName());

// A title wider than the box takes, written by another program, comes into the box whole when
// the note is modified; once the editor has been left, undo does not bring it back.
struct HistoryCase {
    const char* name;
    void (*takeBack)(QLineEdit& box);
};

void PrintTo(const HistoryCase& historyCase, std::ostream* out) {
    *out << historyCase.name;
}

class TitleHistoryTest : public testing::TestWithParam<HistoryCase> {};

TEST_P(TitleHistoryTest, AnEarlierOpeningsTitleDoesNotComeBack) {
    const QString thirty(30, QChar(0x957F));
    ProgramWindows program({{thirty.toStdString(), "内容"}});
    click(program.inMain("btnedit"));
    ASSERT_EQ(program.editorTitle().text(), thirty);
    click(program.inEditor("BitBtn2"));
    click(program.inMain("btnnew"));
    clickInto(program.editorTitle());
    GetParam().takeBack(program.editorTitle());
    EXPECT_EQ(program.editorTitle().text(), QString());
    click(program.inEditor("BitBtn2"));
}

INSTANTIATE_TEST_SUITE_P(Ways, TitleHistoryTest,
                         testing::Values(HistoryCase{"CtrlZ",
                                                     [](QLineEdit&) {
                                                         pressKey(Qt::Key_Z, Qt::ControlModifier);
                                                     }},
                                         HistoryCase{"ContextMenuUndo",
                                                     [](QLineEdit& box) {
                                                         // Undo is greyed when there is nothing to
                                                         // take back: then Esc.
                                                         click(box, std::nullopt, Qt::RightButton);
                                                         pressKey(Qt::Key_U);
                                                         pressKey(Qt::Key_Escape);
                                                     }}),
                         testsupport::CaseName());

}  // namespace
