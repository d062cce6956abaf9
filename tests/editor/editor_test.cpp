// The note editor driven as a user drives it: the main window's buttons open it, keys and
// mouse clicks fill and confirm it, and the notes file is checked through a connection of
// its own. Every box is scripted and recorded, with what was on screen while it was up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>

#include "Unit1.h"
#include "add.h"
#include "filebytes.h"
#include "find.h"
#include "lockingprogram.h"
#include "programwindows.h"
#include "readable.h"
#include "readonly.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::becomesActive;
using testsupport::click;
using testsupport::clickInto;
using testsupport::commitFromInputMethod;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::paste;
using testsupport::pressKey;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::retype;
using testsupport::typeKeys;
using Entry = testsupport::ScriptedDialogs::Entry;
using namespace testsupport::texts;

// The failure message of a write to a write-protected file, naming the cause.
const std::string kReadOnlyFailure = writeFailedBecause(kBecauseReadOnly);

const std::vector<Note> kFour = {
    {"题目1", "内容1"}, {"题目2", "内容2\r\n第二行"}, {"题目3", "内容3"}, {"题目4", "内容4"}};

std::vector<Note> plus(std::vector<Note> notes, const Note& added) {
    notes.push_back(added);
    return notes;
}

std::vector<Note> replaced(std::vector<Note> notes, std::size_t row, const Note& note) {
    notes.at(row) = note;
    return notes;
}

using Mode = ProgramWindows::EditorMode;

// The editor's buttons, clicked.
void confirm(const ProgramWindows& program) {
    click(program.inEditor("BitBtn1"));
}
void cancel(const ProgramWindows& program) {
    click(program.inEditor("BitBtn2"));
}

// A move in the grid, by the key a user presses in it once the main window is back.
void moveDownInTheGrid(const ProgramWindows& program) {
    ASSERT_TRUE(becomesActive(program.main()));
    ASSERT_EQ(QApplication::focusWidget(), &program.grid());
    pressKey(Qt::Key_Down);
}

// The program's windows with the editor's controls at hand.
class EditorTest : public testing::Test {
protected:
    void startWith(const std::vector<Note>& notes, int currentRow = 0) {
        // One program at a time: the old one's end clears the globals the new one sets.
        program_.reset();
        editorShownAtBox_.clear();
        mainShownAtBox_.clear();
        program_ = std::make_unique<ProgramWindows>(notes);
        if (!notes.empty()) {
            main().notes().moveTo(currentRow);
        }
        // What was on screen while each box was up.
        program_->dialogs.onShow([this](const Entry&) {
            editorShownAtBox_.push_back(ad->isVisible());
            mainShownAtBox_.push_back(form1->isVisible());
        });
    }

    void open(Mode mode) {
        program_->openEditor(mode);
        ASSERT_TRUE(editor().isVisible());
    }
    void confirm() { ::confirm(*program_); }
    void cancel() { ::cancel(*program_); }

    ProgramWindows& program() { return *program_; }
    Tform1& main() { return program_->main(); }
    Tad& editor() { return program_->editor(); }
    QLineEdit& title() { return program_->editorTitle(); }
    QPlainTextEdit& memo() { return program_->editorContent(); }
    const std::vector<Entry>& boxes() { return program_->dialogs.shown(); }
    QString currentTitle() { return QString::fromStdString(main().notes().fieldText(0)); }
    QLabel& countPanel() { return *main().findChild<QLabel*>("barPanel0"); }

    std::unique_ptr<ProgramWindows> program_;
    std::vector<bool> editorShownAtBox_;
    std::vector<bool> mainShownAtBox_;
};

struct ConfirmCase {
    const char* name;
    std::vector<Note> notes;
    int currentRow;
    Mode mode;
    QString title;    // typed over what the box holds
    QString content;  // typed over what the box holds; "\n" is Enter
    const char* box;  // the one message shown
    bool written;
    std::vector<Note> fileAfter;
    QString currentTitleAfter;
};

class ConfirmTest : public EditorTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTest, ChecksWritesAndReports) {
    const ConfirmCase& test = GetParam();
    startWith(test.notes, test.currentRow);
    const std::string countBefore = program().countLine();
    open(test.mode);
    retype(title(), test.title);
    retype(memo(), test.content);
    confirm();

    EXPECT_THAT(boxes(), ElementsAre(messageBox(test.box)));
    // Every box is up over the editor, with the main window still hidden.
    EXPECT_THAT(editorShownAtBox_, ElementsAre(true));
    EXPECT_THAT(mainShownAtBox_, ElementsAre(false));
    EXPECT_EQ(program().fileNotes(), test.fileAfter);
    EXPECT_EQ(currentTitle(), test.currentTitleAfter);
    EXPECT_FALSE(main().notes().hasPending());
    if (test.written) {
        EXPECT_FALSE(editor().isVisible());
        EXPECT_TRUE(main().isVisible());
        EXPECT_EQ(program().countLine(), countLine(static_cast<int>(test.fileAfter.size())));
        EXPECT_TRUE(title().text().isEmpty());
        EXPECT_TRUE(memo().toPlainText().isEmpty());
        EXPECT_EQ(program().grid().currentIndex().row(), main().notes().currentRow());
    } else {
        EXPECT_TRUE(editor().isVisible());
        EXPECT_FALSE(main().isVisible());
        EXPECT_EQ(program().countLine(), countBefore);
        EXPECT_EQ(title().text(), test.title);
        EXPECT_EQ(memo().toPlainText(), test.content);
    }
}

const QString kFullWidthSpaces = QString::fromUtf8("\u3000\u3000");

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmTest,
    testing::Values(
        ConfirmCase{"BlankTitle", kFour, 0, Mode::Add, "  ", "内容", kBlank, false, kFour, "题目1"},
        ConfirmCase{"ContentOfLineBreaksOnly", kFour, 0, Mode::Add, "新题目", "\n \n", kBlank,
                    false, kFour, "题目1"},
        ConfirmCase{"BlankTitleInModifyMode", kFour, 1, Mode::Modify, " ", "改过的内容", kBlank,
                    false, kFour, "题目2"},
        ConfirmCase{"FullWidthSpacesAreATitle", kFour, 0, Mode::Add, kFullWidthSpaces, "内容",
                    kAdded, true, plus(kFour, {"\u3000\u3000", "内容"}), kFullWidthSpaces},
        ConfirmCase{"OuterSpacesAreStoredAsTyped", kFour, 0, Mode::Add, "  题目5 ", " 内容\n",
                    kAdded, true, plus(kFour, {"  题目5 ", " 内容\r\n"}), "  题目5 "},
        ConfirmCase{"DuplicateTitleInAddModeMakesItCurrent", kFour, 0, Mode::Add, "题目3",
                    "别的内容", kDuplicate, false, kFour, "题目3"},
        ConfirmCase{"OuterSpacesMakeADifferentTitle", kFour, 0, Mode::Add, " 题目3", "别的内容",
                    kAdded, true, plus(kFour, {" 题目3", "别的内容"}), " 题目3"},
        ConfirmCase{"DuplicateTitleAllowedInModifyMode", kFour, 1, Mode::Modify, "题目3",
                    "改过的内容", kModified, true, replaced(kFour, 1, {"题目3", "改过的内容"}),
                    "题目3"},
        ConfirmCase{"AddToFourLinesJoinedByCrLf", kFour, 2, Mode::Add, "多行", "第一行\n第二行\n",
                    kAdded, true, plus(kFour, {"多行", "第一行\r\n第二行\r\n"}), "多行"},
        ConfirmCase{"AddToEmptyStore",
                    {},
                    0,
                    Mode::Add,
                    "第一条",
                    "内容",
                    kAdded,
                    true,
                    {{"第一条", "内容"}},
                    "第一条"},
        ConfirmCase{"ModifyOnEmptyStoreWritesANewNote",
                    {},
                    0,
                    Mode::Modify,
                    "第一条",
                    "内容",
                    kModified,
                    true,
                    {{"第一条", "内容"}},
                    "第一条"}),
    testsupport::CaseName());

TEST_F(EditorTest, ModifyOpensOnTheCurrentNoteAndEmptyStoreOpensEmpty) {
    startWith(kFour, 1);
    open(Mode::Modify);
    EXPECT_EQ(editor().findChild<QPushButton*>("BitBtn1")->text(),
              QString::fromUtf16(Tad::kEditCaption));
    EXPECT_EQ(title().text(), QString::fromUtf8("题目2"));
    EXPECT_EQ(memo().toPlainText(), QString::fromUtf8("内容2\n第二行"));
    EXPECT_FALSE(main().isVisible());

    startWith({});
    open(Mode::Modify);
    EXPECT_TRUE(title().text().isEmpty());
    EXPECT_TRUE(memo().toPlainText().isEmpty());
}

// A note modified without a change keeps its line breaks, its no-break spaces and a title
// longer than the user may type.
TEST_F(EditorTest, ModifyingWithoutAChangeKeepsTheNoteAsItWas) {
    const Note note{"这个题目有三十个汉字这个题目有三十个汉字这个题目有三十个汉字",
                    "第一行\r\n\xC2\xA0缩进的第二行\r\n\r\n末行\r\n"};
    startWith({note});
    open(Mode::Modify);
    EXPECT_EQ(title().text(), QString::fromStdString(note.first));
    confirm();
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kModified)));
    EXPECT_THAT(program().fileNotes(), ElementsAre(note));
    EXPECT_EQ(program().countLine(), countLine(1));
}

TEST_F(EditorTest, CountLineGoesUpAfterAnAddAndStaysAfterAModify) {
    startWith(kFour);
    ASSERT_EQ(program().countLine(), countLine(4));
    open(Mode::Add);
    typeKeys(title(), "新");
    typeKeys(memo(), "新内容");
    confirm();
    EXPECT_EQ(program().countLine(), countLine(5));

    open(Mode::Modify);
    // The click into the content box leaves the cursor after its text.
    typeKeys(memo(), "加一句");
    confirm();
    EXPECT_EQ(program().countLine(), countLine(5));
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kAdded), messageBox(kModified)));
    EXPECT_EQ(program().fileNotes(), plus(kFour, {"新", "新内容加一句"}));
}

struct GiveUpCase {
    const char* name;
    Mode mode;
    void (*giveUp)(const ProgramWindows& program);
};

class GiveUpTest : public EditorTest, public testing::WithParamInterface<GiveUpCase> {};

// Cancel, and the title-bar close button as the window system delivers it, empty both boxes
// and bring the main window back; nothing is written, and the next add starts empty.
TEST_P(GiveUpTest, EmptiesTheBoxesAndBringsTheMainWindowBack) {
    startWith(kFour, 2);
    const std::optional<std::string> before = testsupport::fileBytes(program().databasePath());
    open(GetParam().mode);
    typeKeys(title(), "不要的题目");
    typeKeys(memo(), "不要的内容\n");
    GetParam().giveUp(program());

    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(title().text().isEmpty());
    EXPECT_TRUE(memo().toPlainText().isEmpty());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(currentTitle(), QString::fromUtf8("题目3"));
    // A move settles whatever might be pending: nothing is.
    moveDownInTheGrid(program());
    EXPECT_EQ(testsupport::fileBytes(program().databasePath()), before);
    EXPECT_EQ(program().fileNotes(), kFour);

    open(Mode::Add);
    EXPECT_TRUE(title().text().isEmpty());
    EXPECT_TRUE(memo().toPlainText().isEmpty());
}

void closeFromTitleBar(const ProgramWindows& program) {
    ASSERT_NE(program.editor().windowHandle(), nullptr);
    program.editor().windowHandle()->close();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GiveUpTest,
    testing::Values(GiveUpCase{"CancelInAddMode", Mode::Add, cancel},
                    GiveUpCase{"CancelInModifyMode", Mode::Modify, cancel},
                    GiveUpCase{"TitleBarCloseInAddMode", Mode::Add, closeFromTitleBar},
                    GiveUpCase{"TitleBarCloseInModifyMode", Mode::Modify, closeFromTitleBar}),
    testsupport::CaseName());

// What settles the note left pending by a write the file refused, once it takes writes again.
struct RefusedWriteCase {
    const char* name;
    Mode mode;
    void (*settle)(ProgramWindows& program);
    std::vector<Entry> boxesAfterSettling;
    std::vector<Note> fileAfter;
    QString currentTitleAfter;
};

class RefusedWriteTest : public EditorTest, public testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(RefusedWriteTest, KeepsTheEditorAndThePendingNoteUntilTheFileTakesIt) {
    const RefusedWriteCase& test = GetParam();
    startWith(kFour, 1);
    open(test.mode);
    retype(title(), "新题目");
    retype(memo(), "新内容\n第二行");
    const std::optional<std::string> before = testsupport::fileBytes(program().databasePath());
    // A line the failure must leave alone.
    countPanel().setText("unchanged");
    {
        testsupport::ReadOnlyFile readOnly(program().databasePath());
        if (!readOnly.effective()) {
            GTEST_SKIP() << "this file system cannot make the file read-only for this user";
        }
        confirm();

        EXPECT_THAT(boxes(), ElementsAre(messageBox(kReadOnlyFailure)));
        EXPECT_TRUE(editor().isVisible());
        EXPECT_FALSE(main().isVisible());
        EXPECT_EQ(title().text(), QString::fromUtf8("新题目"));
        EXPECT_EQ(memo().toPlainText(), QString::fromUtf8("新内容\n第二行"));
        EXPECT_EQ(countPanel().text(), "unchanged");
        EXPECT_TRUE(main().notes().hasPending());
        EXPECT_EQ(testsupport::fileBytes(program().databasePath()), before);

        // While the cause lasts, trying again fails the same way.
        confirm();
        EXPECT_THAT(boxes(),
                    ElementsAre(messageBox(kReadOnlyFailure), messageBox(kReadOnlyFailure)));
        EXPECT_TRUE(editor().isVisible());
        readOnly.release();
    }
    // Nothing was written: another connection reads the notes as they were.
    EXPECT_EQ(program().fileNotes(), kFour);
    test.settle(program());
    std::vector<Entry> expectedBoxes{messageBox(kReadOnlyFailure), messageBox(kReadOnlyFailure)};
    expectedBoxes.insert(expectedBoxes.end(), test.boxesAfterSettling.begin(),
                         test.boxesAfterSettling.end());
    EXPECT_THAT(boxes(), ElementsAreArray(expectedBoxes));
    EXPECT_EQ(program().fileNotes(), test.fileAfter);
    EXPECT_FALSE(main().notes().hasPending());
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(currentTitle(), test.currentTitleAfter);
    EXPECT_EQ(program().grid().currentIndex().row(), main().notes().currentRow());
}

// The note the file refused is the grid's last row, with the cursor on it: a move off it
// writes it.
void cancelAndMoveInTheGrid(ProgramWindows& program) {
    cancel(program);
    ASSERT_TRUE(becomesActive(program.main()));
    pressKey(Qt::Key_Up);
}

void confirmAgain(ProgramWindows& program) {
    confirm(program);
}

void cancelAndAddAnotherNote(ProgramWindows& program) {
    cancel(program);
    program.openEditor(Mode::Add);
    typeKeys(program.editorTitle(), QString::fromUtf8("题目c"));
    typeKeys(program.editorContent(), QString::fromUtf8("内容c"));
    confirm(program);
}

INSTANTIATE_TEST_SUITE_P(
    Settling, RefusedWriteTest,
    testing::Values(
        // The move writes the note, and the written note is current: the new last one.
        RefusedWriteCase{"AddSettledByAMoveInTheGrid",
                         Mode::Add,
                         cancelAndMoveInTheGrid,
                         {},
                         plus(kFour, {"新题目", "新内容\r\n第二行"}),
                         "新题目"},
        // Confirming again adds the note once, not a second copy beside the first.
        RefusedWriteCase{"AddRetriedByConfirmingAgain",
                         Mode::Add,
                         confirmAgain,
                         {messageBox(kAdded)},
                         plus(kFour, {"新题目", "新内容\r\n第二行"}),
                         "新题目"},
        RefusedWriteCase{"ModifySettledByConfirmingAgain",
                         Mode::Modify,
                         confirmAgain,
                         {messageBox(kModified)},
                         replaced(kFour, 1, {"新题目", "新内容\r\n第二行"}),
                         "新题目"},
        // The next add writes the refused change first, as any move would, then its own note.
        RefusedWriteCase{
            "ModifySettledByTheNextAdd",
            Mode::Modify,
            cancelAndAddAnotherNote,
            {messageBox(kAdded)},
            plus(replaced(kFour, 1, {"新题目", "新内容\r\n第二行"}), {"题目c", "内容c"}),
            "题目c"}),
    testsupport::CaseName());

// While the file still refuses writes, the next add cannot write the refused change before
// its own note: it fails with the editor's message and loses neither.
TEST_F(EditorTest, AddAfterARefusedModifyFailsWhileTheFileStillRefuses) {
    startWith(kFour, 1);
    open(Mode::Modify);
    retype(memo(), "改过的内容");
    testsupport::ReadOnlyFile readOnly(program().databasePath());
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    confirm();
    cancel();
    open(Mode::Add);
    typeKeys(title(), "题目c");
    typeKeys(memo(), "内容c");
    confirm();
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kReadOnlyFailure), messageBox(kReadOnlyFailure)));
    EXPECT_TRUE(editor().isVisible());
    EXPECT_TRUE(main().notes().hasPending());
    EXPECT_FALSE(main().notes().pendingIsNew());

    readOnly.release();
    confirm();
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kReadOnlyFailure), messageBox(kReadOnlyFailure),
                                     messageBox(kAdded)));
    EXPECT_EQ(program().fileNotes(),
              plus(replaced(kFour, 1, {"题目2", "改过的内容"}), {"题目c", "内容c"}));
}

// The duplicate check knows every title the file holds now, whichever program wrote it.
TEST_F(EditorTest, TitleGivenByAnotherProgramIsTaken) {
    startWith(kFour);
    open(Mode::Add);
    typeKeys(title(), "题目1");
    typeKeys(memo(), "内容");
    confirm();
    ASSERT_THAT(boxes(), ElementsAre(messageBox(kDuplicate)));

    testsupport::SqliteFile(program().databasePath())
        .exec(R"(UPDATE c SET "题目" = 'renamed' WHERE "题目" = '题目2')");
    retype(title(), "renamed");
    confirm();
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kDuplicate), messageBox(kDuplicate)));
    EXPECT_EQ(currentTitle(), "renamed");
    EXPECT_EQ(program().fileNotes(), replaced(kFour, 1, {"renamed", "内容2\r\n第二行"}));
}

struct TitleLimitCase {
    const char* name;
    void (*input)(QLineEdit& title);
    QString expected;
};

class TitleLimitTest : public EditorTest, public testing::WithParamInterface<TitleLimitCase> {};

// The title box takes 50 bytes of GB2312 text as the user types: ASCII counts one byte and a
// Chinese character two, whichever way the text comes in.
TEST_P(TitleLimitTest, TakesAtMostFiftyBytes) {
    startWith(kFour);
    open(Mode::Add);
    GetParam().input(title());
    EXPECT_EQ(title().text(), GetParam().expected);
    EXPECT_EQ(title().cursorPosition(), title().text().size());
}

const QString kThirtyChinese = QString::fromUtf8("一二三四五六七八九十").repeated(3);

void typeSixtyAscii(QLineEdit& title) {
    typeKeys(title, QString("abcdefghij").repeated(6));
}
void typeThirtyChinese(QLineEdit& title) {
    typeKeys(title, kThirtyChinese);
}
void typeChineseAfter49Ascii(QLineEdit& title) {
    typeKeys(title, QString(49, u'a') + QString::fromUtf8("中") + "b");
}
void deleteAndTypeAtTheLimit(QLineEdit& title) {
    typeKeys(title, QString(50, u'a'));
    pressKey(Qt::Key_Backspace);
    typeKeys(QString::fromUtf8("中") + "bc");
}
void pasteThirtyChinese(QLineEdit& title) {
    paste(title, kThirtyChinese);
}
void commitThirtyChineseFromAnInputMethod(QLineEdit& title) {
    commitFromInputMethod(title, kThirtyChinese);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TitleLimitTest,
    testing::Values(
        TitleLimitCase{"TypedAscii", typeSixtyAscii, QString("abcdefghij").repeated(5)},
        TitleLimitCase{"TypedChinese", typeThirtyChinese, kThirtyChinese.first(25)},
        TitleLimitCase{"ChineseDoesNotFitInTheLastByte", typeChineseAfter49Ascii,
                       QString(49, u'a') + "b"},
        TitleLimitCase{"DeletingMakesRoom", deleteAndTypeAtTheLimit, QString(49, u'a') + "b"},
        TitleLimitCase{"PastedTextIsCutToFit", pasteThirtyChinese, kThirtyChinese.first(25)},
        TitleLimitCase{"InputMethodTextIsCutToFit", commitThirtyChineseFromAnInputMethod,
                       kThirtyChinese.first(25)}),
    testsupport::CaseName());

// A title lengthened in modify mode up to the limit is written as the box shows it, however
// the text came in and wherever the limit cut it.
class TitleCutInModifyModeTest : public EditorTest,
                                 public testing::WithParamInterface<TitleLimitCase> {};

TEST_P(TitleCutInModifyModeTest, IsWrittenAsShown) {
    startWith({{"甲", "内容"}});
    open(Mode::Modify);
    clickInto(title());
    pressKey(Qt::Key_End);
    GetParam().input(title());
    ASSERT_EQ(title().text(), GetParam().expected);
    pressKey(Qt::Key_Return);
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kModified)));
    EXPECT_THAT(program().fileNotes(),
                ElementsAre(Note{GetParam().expected.toStdString(), "内容"}));
}

const QString kJia = QString::fromUtf8("甲");

INSTANTIATE_TEST_SUITE_P(
    Inputs, TitleCutInModifyModeTest,
    testing::Values(TitleLimitCase{"TypedAscii", typeSixtyAscii,
                                   kJia + QString("abcdefghij").repeated(5).first(48)},
                    TitleLimitCase{"TypedChinese", typeThirtyChinese,
                                   kJia + kThirtyChinese.first(24)},
                    TitleLimitCase{"Pasted", pasteThirtyChinese, kJia + kThirtyChinese.first(24)},
                    TitleLimitCase{"FromAnInputMethod", commitThirtyChineseFromAnInputMethod,
                                   kJia + kThirtyChinese.first(24)}),
    testsupport::CaseName());

// A cut edit is an edit like any other: undo takes it back and redo makes it again; undo also
// brings back a stored title wider than the limit, and Enter still confirms.
TEST_F(EditorTest, UndoAndRedoWorkAcrossACutEdit) {
    startWith({{"甲", "内容"}, {kThirtyChinese.toStdString(), "内容"}});
    open(Mode::Modify);
    clickInto(title());
    pressKey(Qt::Key_End);
    pasteThirtyChinese(title());
    ASSERT_EQ(title().text(), kJia + kThirtyChinese.first(24));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(title().text(), kJia);
    pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(title().text(), kJia + kThirtyChinese.first(24));
    cancel();

    moveDownInTheGrid(program());
    open(Mode::Modify);
    clickInto(title());
    pressKey(Qt::Key_End);
    pressKey(Qt::Key_Backspace);
    ASSERT_EQ(title().text(), kThirtyChinese.first(29));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(title().text(), kThirtyChinese);
    pressKey(Qt::Key_Return);
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kModified)));
}

// Titles longer than the user may type, put in by modify, are shown whole; the user may
// change them, but not make them wider or longer than they came.
TEST_F(EditorTest, LongerStoredTitleIsShownWholeAndCannotGrow) {
    const std::string huge(40000, 'h');
    startWith({{kThirtyChinese.toStdString(), "内容"}, {huge, "内容"}});
    open(Mode::Modify);
    EXPECT_EQ(title().text(), kThirtyChinese);
    clickInto(title());
    pressKey(Qt::Key_End);
    typeKeys(QString::fromUtf8("字"));
    EXPECT_EQ(title().text(), kThirtyChinese);
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(title().text(), kThirtyChinese.first(29));
    typeKeys("a");
    EXPECT_EQ(title().text(), kThirtyChinese.first(29) + "a");
    // Each key is measured against the room the title came with, sixty bytes and thirty
    // characters: "a" over "a" keeps the length, and "b" would make it thirty-one characters
    // though it would fit in sixty bytes.
    pressKey(Qt::Key_Left, Qt::ShiftModifier);
    typeKeys("ab");
    EXPECT_EQ(title().text(), kThirtyChinese.first(29) + "a");
    cancel();

    moveDownInTheGrid(program());
    open(Mode::Modify);
    EXPECT_EQ(title().text().toStdString(), huge);
}

// A duplicate check that cannot be made - another program holds the file past the check's wait,
// and lets it go before a write's wait would end - fails the add, rather than counting as "no
// such title" and writing a second note of that title. Confirmed again, it checks again.
TEST_F(EditorTest, ADuplicateCheckThatCannotBeMadeFailsTheAdd) {
    startWith(kFour);
    open(Mode::Add);
    typeKeys(title(), "题目2");
    typeKeys(memo(), "另一个内容");
    {
        const reliability::LockingProgram other(program().databasePath(),
                                                store::Database::kBusyTimeoutMs + 500);
        ASSERT_TRUE(other.locked());
        confirm();
        EXPECT_THAT(boxes(), ElementsAre(messageBox(writeFailedBecause(kBecauseBusy))));
        EXPECT_TRUE(editor().isVisible());
    }
    EXPECT_EQ(program().fileNotes(), kFour);
    EXPECT_EQ(title().text(), QString::fromUtf8("题目2"));
    // Kept unwritten as a refused write is: a row after the last.
    EXPECT_EQ(program().grid().model()->rowCount(), 5);

    confirm();
    EXPECT_THAT(boxes(),
                ElementsAre(messageBox(writeFailedBecause(kBecauseBusy)), messageBox(kDuplicate)));
    EXPECT_EQ(program().fileNotes(), kFour);
    EXPECT_EQ(program().grid().model()->rowCount(), 4);
}

TEST_F(EditorTest, EnterInTheTitleBoxConfirms) {
    startWith(kFour);
    open(Mode::Add);
    typeKeys(memo(), "内容");
    typeKeys(title(), "回车确认");
    pressKey(Qt::Key_Return);
    EXPECT_THAT(boxes(), ElementsAre(messageBox(kAdded)));
    EXPECT_EQ(program().fileNotes(), plus(kFour, {"回车确认", "内容"}));
    EXPECT_FALSE(editor().isVisible());
}

// Each window has an icon of its own: the editor's is not the main window's.
TEST_F(EditorTest, TheEditorHasAWindowIconOfItsOwn) {
    startWith(kFour);
    const QImage editorIcon = program_->editor().windowIcon().pixmap(32).toImage();
    EXPECT_FALSE(editorIcon.isNull());
    EXPECT_NE(editorIcon, program_->main().windowIcon().pixmap(32).toImage());
    EXPECT_NE(editorIcon, program_->search().windowIcon().pixmap(32).toImage());
}

// The content box shows both scroll bars always, greyed while the text fits: with a short note
// as with one longer and wider than the box.
TEST_F(EditorTest, TheContentBoxShowsBothScrollBarsAlways) {
    startWith(kFour);
    for (const QString& content :
         {QStringLiteral("短"), QString(400, u'宽') + QString(QStringLiteral("\n")).repeated(60)}) {
        open(Mode::Add);
        typeKeys(memo(), content);
        EXPECT_TRUE(memo().horizontalScrollBar()->isVisible());
        EXPECT_TRUE(memo().verticalScrollBar()->isVisible());
        cancel();
    }
}

TEST_F(EditorTest, EnterInTheContentBoxStartsANewLine) {
    startWith(kFour);
    open(Mode::Add);
    typeKeys(title(), "题目");
    typeKeys(memo(), "一");
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Enter, Qt::KeypadModifier);
    typeKeys("二");
    EXPECT_EQ(memo().toPlainText(), QString::fromUtf8("一\n\n二"));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(program().fileNotes(), kFour);
}

TEST_F(EditorTest, EscDoesNothing) {
    startWith(kFour);
    open(Mode::Add);
    typeKeys(title(), "题目");
    typeKeys(memo(), "内容");
    // Esc on every control in turn, each reached by Tab from the title box.
    clickInto(title());
    for (const char* focused : {"edittm", "Memo1", "BitBtn1", "BitBtn2"}) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), focused);
        pressKey(Qt::Key_Escape);
        EXPECT_TRUE(editor().isVisible()) << focused;
        pressKey(Qt::Key_Tab);
    }
    EXPECT_EQ(title().text(), QString::fromUtf8("题目"));
    EXPECT_EQ(memo().toPlainText(), QString::fromUtf8("内容"));
    EXPECT_FALSE(main().isVisible());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(EditorTest, TabGoesTitleContentConfirmCancelAndTheTitleHasTheFocusFirst) {
    startWith(kFour);
    open(Mode::Add);
    EXPECT_EQ(QApplication::focusWidget(), &title());
    const std::vector<QString> order = {"Memo1", "BitBtn1", "BitBtn2", "edittm"};
    for (const QString& next : order) {
        pressKey(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
    EXPECT_TRUE(memo().toPlainText().isEmpty());  // Tab in the content box typed nothing
}

// However the editor was left - confirmed from the confirm button reached by Shift+Tab from
// the content box, given up with the focus in the content box, or closed from its title bar
// with the focus on the cancel button - the next showing, in either mode, has the caret in
// the title box, where the next letters typed land.
struct FocusAgainCase {
    const char* name;
    Mode mode;
    std::function<void(ProgramWindows&)> leave;
};

class FocusAgainTest : public EditorTest, public testing::WithParamInterface<FocusAgainCase> {};

TEST_P(FocusAgainTest, TheTitleBoxHasTheFocusEveryTimeTheEditorShows) {
    startWith(kFour);
    open(GetParam().mode);
    clickInto(title());
    retype("甲");
    pressKey(Qt::Key_Tab);
    retype("乙");
    GetParam().leave(program());
    ASSERT_FALSE(editor().isVisible());
    ASSERT_TRUE(becomesActive(main()));
    for (const Mode again : {Mode::Add, Mode::Modify}) {
        open(again);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "edittm");
        typeKeys("丙");
        EXPECT_TRUE(title().text().endsWith(QString::fromUtf8("丙")))
            << title().text().toStdString();
        EXPECT_FALSE(memo().toPlainText().contains(QString::fromUtf8("丙")));
        cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, FocusAgainTest,
    testing::Values(FocusAgainCase{"AddConfirmedByShiftTabAndEnter", Mode::Add,
                                   [](ProgramWindows&) {
                                       pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
                                       pressKey(Qt::Key_Return);
                                   }},
                    FocusAgainCase{"ModifyConfirmedByShiftTabAndEnter", Mode::Modify,
                                   [](ProgramWindows&) {
                                       pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
                                       pressKey(Qt::Key_Return);
                                   }},
                    FocusAgainCase{"GivenUpFromTheContentBox", Mode::Add,
                                   [](ProgramWindows& program) { ::cancel(program); }},
                    FocusAgainCase{"ClosedWithTheFocusOnCancel", Mode::Modify,
                                   [](ProgramWindows& program) {
                                       pressKey(Qt::Key_Tab);
                                       pressKey(Qt::Key_Tab);
                                       ASSERT_EQ(QApplication::focusWidget()->objectName(),
                                                 "BitBtn2");
                                       closeFromTitleBar(program);
                                   }}),
    testsupport::CaseName());

TEST_F(EditorTest, FirstShowingIsCentredAndLaterShowingsKeepThePlace) {
    startWith(kFour);
    open(Mode::Add);
    EXPECT_EQ(editor().size(), QSize(405, 407));
    EXPECT_EQ(editor().windowTitle(), "welcome");
    EXPECT_FALSE(editor().windowFlags() & Qt::WindowMaximizeButtonHint);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((editor().geometry().center() - screenCentre).manhattanLength(), 2);

    const QPoint moved = editor().pos() + QPoint(-100, 50);
    // Dragged by its title bar.
    testsupport::moveWindow(editor(), moved);
    cancel();
    open(Mode::Modify);
    EXPECT_EQ(editor().pos(), moved);
}

}  // namespace
