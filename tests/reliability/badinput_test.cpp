// Bad input through the program's windows, with scripted boxes: files the store refuses, files
// with odd contents, odd typed text, a read-only file and a file another program holds locked.
// Every case checks the text the user sees and that the file changed only where the user asked
// for a change, reading it through a connection of its own. What each case showed is printed as "[
// shown ]" lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "add.h"
#include "badfiles.h"
#include "database.h"
#include "filebytes.h"
#include "find.h"
#include "lockingprogram.h"
#include "programwindows.h"
#include "readable.h"
#include "readonly.h"
#include "sqlitefile.h"
#include "userinput.h"
#include "watchdog.h"
#include "windowtexts.h"

namespace {

using reliability::LockingProgram;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testsupport::click;
using testsupport::clickInto;
using testsupport::commitFromInputMethod;
using testsupport::errorBox;
using testsupport::fileBytes;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::paste;
using testsupport::pressKey;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::questionBox;
using testsupport::retype;
using testsupport::sendCharacterKeys;
using testsupport::SqliteFile;
using testsupport::typeKeys;
using Kind = testsupport::ScriptedDialogs::Kind;
using Entry = testsupport::ScriptedDialogs::Entry;
using Rows = std::vector<std::vector<std::optional<std::string>>>;
using namespace testsupport::texts;

// The editor's failure message naming the cause: the file write-protected, another program's lock.
const std::string kReadOnlyFailure = writeFailedBecause(kBecauseReadOnly);
const std::string kLockedFailure = writeFailedBecause(kBecauseBusy);

// Prints every box the case showed as a "[ shown ]" line, so that the log tells what the user
// read in each case.
void showWhatTheUserSaw(const ProgramWindows& program) {
    for (const Entry& box : program.dialogs.shown()) {
        const char* kind = box.kind == Kind::Error     ? "error box"
                           : box.kind == Kind::Confirm ? "question"
                                                       : "message";
        std::cout << "[ shown ] " << kind << ": " << box.text.toStdString() << "\n";
    }
}

// The user's hands on the program's windows: clicks and keys through the window system.
class User {
public:
    using Mode = ProgramWindows::EditorMode;

    explicit User(ProgramWindows& program) : program_(program) {}

    // A click on a main window's button.
    void press(const char* button) { click(program_.inMain(button)); }
    void pressYesTo(const char* button) {
        program_.dialogs.answerNext(true);
        press(button);
    }
    // A click on 添加 or 修改 that opens the editor.
    void open(Mode mode) { program_.openEditor(mode); }
    QLineEdit& title() { return program_.editorTitle(); }
    QPlainTextEdit& memo() { return program_.editorContent(); }
    void confirm() { click(program_.inEditor("BitBtn1")); }
    void cancel() { click(program_.inEditor("BitBtn2")); }

    void addNote(const QString& noteTitle, const QString& content) {
        open(Mode::Add);
        retype(title(), noteTitle);
        retype(memo(), content);
        confirm();
    }
    void modifyContent(const QString& content) {
        open(Mode::Modify);
        retype(memo(), content);
        confirm();
    }
    // Finds the keyword in the notes' contents, then closes the search window.
    void find(const char* button, const QString& keyword) {
        program_.openSearch();
        click(program_.inSearch("che2"));
        retype(program_.inSearch("Edit1"), keyword);
        click(program_.inSearch(button));
        program_.search().windowHandle()->close();
    }
    // A click on the row in the grid.
    void moveTo(int row) {
        QTableView& grid = program_.grid();
        click(grid, grid.visualRect(grid.model()->index(row, 0)).center());
    }

private:
    ProgramWindows& program_;
};

// ---------------------------------------------------------------------------------------
// Files the store refuses: the error box at start-up names the file and what is wrong with
// it, the window opens empty, every command then fails as it says, and the file stays as it
// was (a missing one is not made).

class RefusedFileTest : public testing::TestWithParam<testsupport::BadFile> {};

TEST_P(RefusedFileTest, WindowOpensEmptyAndEveryCommandFailsLeavingTheFileAsItWas) {
    ProgramWindows program;
    const std::string path = program.databasePath();
    GetParam().make(path);
    const std::optional<std::string> before = fileBytes(path);
    const std::filesystem::file_type typeBefore = std::filesystem::status(path).type();
    {
        const testsupport::Watchdog watchdog(std::chrono::seconds(30), "starting on " + path);
        program.start();
    }

    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    const Entry opening = program.dialogs.shown()[0];
    EXPECT_EQ(opening.kind, Kind::Error);
    EXPECT_THAT(opening.text.toStdString(), HasSubstr(path));
    for (const char* part : GetParam().messageParts) {
        EXPECT_THAT(opening.text.toStdString(), HasSubstr(part));
    }
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_EQ(program.grid().model()->rowCount(), 0);
    EXPECT_TRUE(program.content().shownText().isEmpty());
    EXPECT_TRUE(program.countLine().empty());

    User user(program);
    user.addNote(QString::fromUtf8("标题"), QString::fromUtf8("内容"));
    EXPECT_TRUE(program.editor().isVisible());
    user.cancel();
    user.press("btnedit");
    EXPECT_FALSE(program.editor().isVisible());
    user.press("btndel");  // reading the title for its question fails first
    user.pressYesTo("btndelall");
    user.find("SpeedButton1", QString::fromUtf8("内容"));
    user.find("SpeedButton2", QString::fromUtf8("内容"));

    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(opening, messageBox(kWriteFailed), errorBox(kTableNotOpen),
                            questionBox(kAskDeleteAll), messageBox(kSearchFailed),
                            messageBox(kNotFoundFromFirst), messageBox(kNotFoundNext)));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(std::filesystem::status(path).type(), typeBefore);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    showWhatTheUserSaw(program);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, testing::ValuesIn(testsupport::badFiles()),
                         testsupport::CaseName());

// ---------------------------------------------------------------------------------------
// Files the program opens although their contents are not what it writes.

class OddFileTest : public testing::Test {
protected:
    // A notes file made by the given statements, and the program started on it.
    void startOn(const std::vector<std::string>& statements) {
        {
            SqliteFile file(program.databasePath());
            for (const std::string& statement : statements) {
                file.exec(statement);
            }
        }
        program.start();
        EXPECT_THAT(program.dialogs.shown(), testing::IsEmpty());
    }
    void startWith(const std::vector<Note>& notes) {
        testsupport::makeNotesFile(program.databasePath(), notes);
        program.start();
        EXPECT_THAT(program.dialogs.shown(), testing::IsEmpty());
    }
    QString cell(int row, int column) const {
        const QAbstractItemModel& model = *program.grid().model();
        return model.data(model.index(row, column)).toString();
    }
    Rows query(const std::string& sql) const {
        return SqliteFile(program.databasePath()).query(sql);
    }

    void TearDown() override { showWhatTheUserSaw(program); }

    ProgramWindows program;
    User user{program};
};

// Integer and binary fields beside the notes are shown, blobs by their type, and kept as
// they are when a note is changed.
TEST_F(OddFileTest, IntegerAndBlobFieldsAreShownAndKept) {
    startOn({R"(CREATE TABLE c("题目" VARCHAR(50), "内容" TEXT, "编号" INTEGER, "附件" BLOB))",
             R"(INSERT INTO c VALUES ('甲', '内容甲', 7, x'00FF10'), ('乙', '内容乙', -3, x''))"});
    ASSERT_EQ(program.grid().model()->columnCount(), 4);
    EXPECT_EQ(program.grid().model()->headerData(2, Qt::Horizontal), QString::fromUtf8("编号"));
    EXPECT_EQ(program.grid().model()->headerData(3, Qt::Horizontal), QString::fromUtf8("附件"));
    EXPECT_EQ(cell(0, 0), QString::fromUtf8("甲"));
    EXPECT_EQ(cell(0, 1), "(MEMO)");
    EXPECT_EQ(cell(0, 2), "7");
    EXPECT_EQ(cell(0, 3), "(BLOB)");
    EXPECT_EQ(cell(1, 2), "-3");
    EXPECT_EQ(cell(1, 3), "(BLOB)");

    user.modifyContent(QString::fromUtf8("新内容"));
    user.addNote(QString::fromUtf8("丙"), QString::fromUtf8("内容丙"));

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified), messageBox(kAdded)));
    EXPECT_EQ(query(R"(SELECT "题目", "内容", typeof("编号"), "编号", typeof("附件"), hex("附件")
                       FROM c ORDER BY rowid)"),
              (Rows{{"甲", "新内容", "integer", "7", "blob", "00FF10"},
                    {"乙", "内容乙", "integer", "-3", "blob", ""},
                    {"丙", "内容丙", "null", std::nullopt, "null", ""}}));
}

// A table as a database tool makes it, an ID first and the notes' fields after another: the
// grid shows every field in the table's order, the content view and the editor the title and
// the content found by their names, and the editor writes only those two.
TEST_F(OddFileTest, TitleAndContentAreFoundByNameWhereverTheyStand) {
    startOn(
        {R"(CREATE TABLE c(ID INTEGER, "备注" TEXT, "内容" TEXT, "题目" VARCHAR(50)))",
         R"(INSERT INTO c VALUES (7, '备注甲', '内容甲', '甲'), (8, '备注乙', '内容乙', '乙'))"});
    EXPECT_EQ(cell(0, 0), "7");
    EXPECT_EQ(cell(0, 3), QString::fromUtf8("甲"));
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("内容甲"));

    user.press("btnedit");
    EXPECT_EQ(user.title().text(), QString::fromUtf8("甲"));
    EXPECT_EQ(user.memo().toPlainText(), QString::fromUtf8("内容甲"));
    retype(user.memo(), QString::fromUtf8("新内容"));
    user.confirm();
    user.addNote(QString::fromUtf8("丙"), QString::fromUtf8("内容丙"));

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified), messageBox(kAdded)));
    EXPECT_EQ(query(R"(SELECT ID, "备注", "内容", "题目" FROM c ORDER BY rowid)"),
              (Rows{{"7", "备注甲", "新内容", "甲"},
                    {"8", "备注乙", "内容乙", "乙"},
                    {std::nullopt, std::nullopt, "内容丙", "丙"}}));
}

TEST_F(OddFileTest, NullValuesShowEmptyAndStayNullUntilWritten) {
    startOn({testsupport::kNotesSchema,
             R"(INSERT INTO c VALUES (NULL, NULL), (NULL, '内容'), ('题目', NULL))"});
    EXPECT_EQ(cell(0, 0), "");
    EXPECT_EQ(cell(0, 1), "(Memo)");
    EXPECT_EQ(cell(1, 1), "(MEMO)");
    EXPECT_EQ(cell(2, 0), QString::fromUtf8("题目"));
    EXPECT_EQ(program.content().shownText(), "");

    user.pressYesTo("btndel");      // the note of no title
    user.open(User::Mode::Modify);  // now on the note with only a content
    EXPECT_EQ(user.title().text(), "");
    EXPECT_EQ(user.memo().toPlainText(), QString::fromUtf8("内容"));
    retype(user.title(), QString::fromUtf8("补上"));
    user.confirm();

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(askDelete("")),
                                                     messageBox(kDeleted), messageBox(kModified)));
    EXPECT_EQ(query(R"(SELECT "题目", "内容" FROM c ORDER BY rowid)"),
              (Rows{{"补上", "内容"}, {"题目", std::nullopt}}));
}

TEST_F(OddFileTest, TenMegabyteContentIsShownWholeAndCanBeEdited) {
    std::string big;
    for (int line = 0; big.size() < 10'000'000; ++line) {
        big += std::string(98, static_cast<char>('a' + line % 26)) + "\r\n";
    }
    startWith({{"小", "small"}, {"大", big}});
    user.moveTo(1);
    // A note this long goes into the view between the window's other work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.content().showsWhole(); }, 10'000));
    const QString shown = program.content().shownText();
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(big.size() - big.size() / 100));
    EXPECT_EQ(shown.toStdString(), QString::fromStdString(big).replace("\r\n", "\n").toStdString());

    user.open(User::Mode::Modify);
    clickInto(user.memo());
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeKeys(QString::fromUtf8("尾"));
    user.confirm();

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified)));
    EXPECT_EQ(program.fileNotes(), (std::vector<Note>{{"小", "small"}, {"大", big + "尾"}}));
}

// A title far longer than its 50-character field, put there by another program: the grid shows
// its start (as much as a cell can show), the editor's title box all of it; kept whole while
// the user does not touch it, and written as the box shows it when the user edits it: nothing
// the user did not remove is cut away.
struct LongTitleCase {
    const char* name;
    std::function<void(User&)> act;
    std::vector<Entry> boxes;
    // The notes' titles afterwards, as the first so many characters of the long title.
    std::vector<qsizetype> titleLengths;
};

class LongTitleTest : public OddFileTest, public testing::WithParamInterface<LongTitleCase> {};

const QString kLongTitle = QString(1000, QChar(0x9898));  // 题 a thousand times

TEST_P(LongTitleTest, IsShownWholeAndWrittenAsShown) {
    startWith({{kLongTitle.toStdString(), "内容"}});
    EXPECT_EQ(cell(0, 0), kLongTitle.first(256));
    GetParam().act(user);
    EXPECT_THAT(program.dialogs.shown(), ElementsAreArray(GetParam().boxes));
    std::vector<QString> titles;
    for (const Note& note : program.fileNotes()) {
        titles.push_back(QString::fromStdString(note.first));
    }
    std::vector<QString> expected;
    for (const qsizetype length : GetParam().titleLengths) {
        expected.push_back(kLongTitle.first(length));
    }
    EXPECT_EQ(titles, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LongTitleTest,
    testing::Values(
        LongTitleCase{"ContentChanged",
                      [](User& user) {
                          user.open(User::Mode::Modify);
                          EXPECT_EQ(user.title().text(), kLongTitle);
                          retype(user.memo(), QString::fromUtf8("新内容"));
                          user.confirm();
                      },
                      {messageBox(kModified)},
                      {1000}},
        LongTitleCase{"TitleShortened",
                      [](User& user) {
                          user.open(User::Mode::Modify);
                          clickInto(user.title());
                          pressKey(Qt::Key_End);
                          pressKey(Qt::Key_Backspace);
                          user.confirm();
                      },
                      {messageBox(kModified)},
                      {999}},
        // A pasted copy of it is cut to the 50 bytes the title box takes: 25 characters.
        LongTitleCase{"PastedIntoANewNote",
                      [](User& user) {
                          user.open(User::Mode::Add);
                          paste(user.title(), kLongTitle);
                          EXPECT_EQ(user.title().text(), kLongTitle.first(25));
                          retype(user.memo(), QString::fromUtf8("内容"));
                          user.confirm();
                      },
                      {messageBox(kAdded)},
                      {1000, 25}}),
    testsupport::CaseName());

// A title and a content declared as other types, holding a number and binary data: the grid
// shows the number and the blob's type; changing the title leaves the binary content alone.
TEST_F(OddFileTest, NotesOfOtherTypesKeepWhatTheUserDoesNotChange) {
    startOn({R"(CREATE TABLE c("题目" INTEGER, "内容" BLOB))",
             R"(INSERT INTO c VALUES (42, x'E4BDA0E5A5BD'), (7, x'00FF41'))"});
    EXPECT_EQ(cell(0, 0), "42");
    EXPECT_EQ(cell(0, 1), "(BLOB)");
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("你好"));

    user.moveTo(1);
    user.open(User::Mode::Modify);
    retype(user.title(), "8");
    user.confirm();

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified)));
    EXPECT_EQ(
        query(R"(SELECT typeof("题目"), "题目", typeof("内容"), hex("内容") FROM c
                       ORDER BY rowid)"),
        (Rows{{"integer", "42", "blob", "E4BDA0E5A5BD"}, {"integer", "8", "blob", "00FF41"}}));
}

// Contents the content box cannot hold byte for byte - binary data, a lone CR, a line or
// paragraph separator - stay as they are when only the title is changed: a box the user did
// not change is not written.
struct UntouchedContentCase {
    const char* name;
    const char* content;  // SQL
    const char* hexAfter;
};

class UntouchedContentTest : public OddFileTest,
                             public testing::WithParamInterface<UntouchedContentCase> {};

TEST_P(UntouchedContentTest, StaysAsItWas) {
    startOn({testsupport::kNotesSchema,
             std::string(R"(INSERT INTO c VALUES ('旧题目', )") + GetParam().content + ")"});
    user.open(User::Mode::Modify);
    retype(user.title(), QString::fromUtf8("新题目"));
    user.confirm();

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified)));
    EXPECT_EQ(query(R"(SELECT "题目", hex("内容") FROM c)"),
              (Rows{{"新题目", GetParam().hexAfter}}));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, UntouchedContentTest,
    testing::Values(UntouchedContentCase{"Binary", "x'00FF41'", "00FF41"},
                    UntouchedContentCase{"LoneCarriageReturn", "'a' || char(13) || 'b'", "610D62"},
                    UntouchedContentCase{"LineSeparator", "'a' || char(8232) || 'b'", "61E280A862"},
                    UntouchedContentCase{"BareLineFeeds", "'a' || char(10) || 'b'", "610A62"}),
    testsupport::CaseName());

// ---------------------------------------------------------------------------------------
// Control characters and lone surrogates in what the user enters. Keys carrying them insert
// nothing; a paste or an input method puts them in the boxes. What is stored is UTF-8 all
// the same: control characters as they are, a lone surrogate, which UTF-8 cannot hold, as "?".

bool isUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes).toUtf8().toStdString() == bytes;
}

const QString kOddText = QString::fromUtf8("a\x01") + QChar(0xD800) + QString::fromUtf8("b\x1f") +
                         QChar(0xDC00) + QString::fromUtf8("c\x7f");

struct OddTextCase {
    const char* name;
    void (*enter)(QWidget& box, const QString& text);
    std::string stored;
};

class OddTextTest : public OddFileTest, public testing::WithParamInterface<OddTextCase> {};

TEST_P(OddTextTest, IsStoredAsUtf8) {
    startWith({});
    user.open(User::Mode::Add);
    GetParam().enter(user.title(), QString::fromUtf8("题") + kOddText);
    GetParam().enter(user.memo(), QString::fromUtf8("内容") + kOddText);
    user.confirm();

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kAdded)));
    const std::vector<Note> notes = program.fileNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(isUtf8(notes[0].first));
    EXPECT_TRUE(isUtf8(notes[0].second));
    EXPECT_EQ(notes[0], (Note{"题" + GetParam().stored, "内容" + GetParam().stored}));
}

INSTANTIATE_TEST_SUITE_P(Entries, OddTextTest,
                         testing::Values(OddTextCase{"Typed", sendCharacterKeys, "abc"},
                                         OddTextCase{"Pasted", paste, "a\x01?b\x1f?c\x7f"},
                                         OddTextCase{"FromAnInputMethod", commitFromInputMethod,
                                                     "a\x01?b\x1f?c\x7f"}),
                         testsupport::CaseName());

TEST_F(OddFileTest, TitleOfControlCharactersOnlyIsBlank) {
    startWith({{"一", "1"}});
    const std::optional<std::string> before = fileBytes(program.databasePath());
    user.open(User::Mode::Add);
    paste(user.title(), QString::fromUtf8("\x01\x02\x1f"));
    retype(user.memo(), QString::fromUtf8("内容"));
    user.confirm();
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kBlank)));
    EXPECT_TRUE(program.editor().isVisible());
    user.cancel();
    EXPECT_EQ(fileBytes(program.databasePath()), before);
}

// ---------------------------------------------------------------------------------------
// A file the program cannot write: read-only from the start, or held by another program in an
// exclusive transaction. Each command fails as it says - the editor with its message, the
// delete commands silently, the search with its messages - and nothing is written; a note
// the editor could not write is written once the file takes writes again.

enum class Holder { ReadOnly, OtherProgram };
enum class Command { Add, Modify, Delete, DeleteAll, FindFromFirst, FindNext };

const std::vector<Note> kThree = {{"题目1", "内容1"}, {"题目2", "内容2"}, {"题目3", "内容3"}};

struct BlockedCase {
    const char* name;
    Holder holder;
    Command command;
    std::vector<Entry> boxes;          // while the file is held
    std::vector<Note> fileAfterwards;  // once it is free and, for the editor, confirmed again
};

class BlockedFileTest : public testing::TestWithParam<BlockedCase> {
protected:
    void run(User& user, Command command) {
        switch (command) {
            case Command::Add:
                user.addNote(QString::fromUtf8("新题目"), QString::fromUtf8("新内容"));
                break;
            case Command::Modify:
                user.modifyContent(QString::fromUtf8("改过"));
                break;
            case Command::Delete:
                user.pressYesTo("btndel");
                break;
            case Command::DeleteAll:
                user.pressYesTo("btndelall");
                break;
            case Command::FindFromFirst:
                user.find("SpeedButton1", QString::fromUtf8("内容3"));
                break;
            case Command::FindNext:
                user.find("SpeedButton2", QString::fromUtf8("内容3"));
                break;
        }
    }
};

TEST_P(BlockedFileTest, CommandFailsAsItSaysAndNothingIsLost) {
    const BlockedCase& test = GetParam();
    ProgramWindows program;
    const std::string path = program.databasePath();
    testsupport::makeNotesFile(path, kThree);
    const std::optional<std::string> before = fileBytes(path);
    std::optional<testsupport::ReadOnlyFile> readOnly;
    if (test.holder == Holder::ReadOnly) {
        readOnly.emplace(path);
        if (!readOnly->effective()) {
            GTEST_SKIP() << "this file system cannot make the file read-only for this user";
        }
    }
    program.start();
    ASSERT_THAT(program.dialogs.shown(), testing::IsEmpty());
    User user(program);
    {
        std::optional<LockingProgram> other;
        if (test.holder == Holder::OtherProgram) {
            other.emplace(path);
            ASSERT_TRUE(other->locked());
        }
        run(user, test.command);
        EXPECT_THAT(program.dialogs.shown(), ElementsAreArray(test.boxes));
        const bool editing = test.command == Command::Add || test.command == Command::Modify;
        EXPECT_EQ(program.editor().isVisible(), editing);
        EXPECT_EQ(program.main().isVisible(), !editing);
    }
    if (readOnly) {
        readOnly->release();
    }
    EXPECT_EQ(fileBytes(path), before);
    if (program.editor().isVisible()) {
        user.confirm();  // the same text, which the editor kept
    }
    EXPECT_EQ(program.fileNotes(), test.fileAfterwards);
    showWhatTheUserSaw(program);
}

std::vector<Note> withAdded() {
    std::vector<Note> notes = kThree;
    notes.emplace_back("新题目", "新内容");
    return notes;
}

std::vector<Note> withModified() {
    std::vector<Note> notes = kThree;
    notes[0].second = "改过";
    return notes;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BlockedFileTest,
    testing::Values(
        BlockedCase{"ReadOnlyAdd",
                    Holder::ReadOnly,
                    Command::Add,
                    {messageBox(kReadOnlyFailure)},
                    withAdded()},
        BlockedCase{"ReadOnlyModify",
                    Holder::ReadOnly,
                    Command::Modify,
                    {messageBox(kReadOnlyFailure)},
                    withModified()},
        BlockedCase{"ReadOnlyDelete",
                    Holder::ReadOnly,
                    Command::Delete,
                    {questionBox(askDelete("题目1"))},
                    kThree},
        BlockedCase{"ReadOnlyDeleteAll",
                    Holder::ReadOnly,
                    Command::DeleteAll,
                    {questionBox(kAskDeleteAll)},
                    kThree},
        // Reading is all a search does, and a read-only file reads.
        BlockedCase{"ReadOnlyFindFromFirst", Holder::ReadOnly, Command::FindFromFirst, {}, kThree},
        BlockedCase{"ReadOnlyFindNext", Holder::ReadOnly, Command::FindNext, {}, kThree},
        BlockedCase{"LockedAdd",
                    Holder::OtherProgram,
                    Command::Add,
                    {messageBox(kLockedFailure)},
                    withAdded()},
        BlockedCase{"LockedModify",
                    Holder::OtherProgram,
                    Command::Modify,
                    {messageBox(kLockedFailure)},
                    withModified()},
        BlockedCase{"LockedDelete",
                    Holder::OtherProgram,
                    Command::Delete,
                    {questionBox(askDelete("题目1"))},
                    kThree},
        BlockedCase{"LockedDeleteAll",
                    Holder::OtherProgram,
                    Command::DeleteAll,
                    {questionBox(kAskDeleteAll)},
                    kThree},
        BlockedCase{"LockedFindFromFirst",
                    Holder::OtherProgram,
                    Command::FindFromFirst,
                    {messageBox(kSearchFailed), messageBox(kNotFoundFromFirst)},
                    kThree},
        BlockedCase{"LockedFindNext",
                    Holder::OtherProgram,
                    Command::FindNext,
                    {messageBox(kNotFoundNext)},
                    kThree}),
    testsupport::CaseName());

// Started while another program holds the file: the store cannot read it, says so, and the
// window opens empty.
TEST(LockedFileTest, StartWhileLockedShowsTheErrorAndOpensEmpty) {
    ProgramWindows program;
    const std::string path = program.databasePath();
    testsupport::makeNotesFile(path, kThree);
    const std::optional<std::string> before = fileBytes(path);
    {
        LockingProgram other(path);
        ASSERT_TRUE(other.locked());
        program.start();
    }
    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(errorBox("无法读取数据库文件 " + path +
                                     "：另一个程序正在使用它，请稍后再试.")));
    EXPECT_EQ(program.grid().model()->rowCount(), 0);
    EXPECT_TRUE(program.countLine().empty());
    EXPECT_EQ(fileBytes(path), before);
    showWhatTheUserSaw(program);
}

// While another program holds the file, moving through notes the grid has not shown yet
// must not hang on every row: rows that cannot be read show empty, the content view too,
// and both show the notes again once the file is free.
TEST(LockedFileTest, GridAndContentViewDoNotHangWhileTheFileIsLocked) {
    std::vector<Note> notes;
    for (int i = 1; i <= 200; ++i) {
        notes.emplace_back("题目" + std::to_string(i), "内容" + std::to_string(i));
    }
    ProgramWindows program(notes);
    QTableView& grid = program.grid();
    const QAbstractItemModel& model = *grid.model();
    // The grid has the focus in the main window as it opens.
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    {
        LockingProgram other(program.databasePath());
        ASSERT_TRUE(other.locked());
        QElapsedTimer moving;
        moving.start();
        pressKey(Qt::Key_PageDown);
        pressKey(Qt::Key_PageDown);
        pressKey(Qt::Key_Down);
        grid.repaint();
        // Each row waiting for the lock would take a busy timeout per row and column, tens of
        // them; the content view's brief waits for the notes moved onto, a quarter of a second
        // each, come near one timeout under wine.
        EXPECT_LT(moving.elapsed(), 2 * store::Database::kBusyTimeoutMs);
        const int row = grid.currentIndex().row();
        EXPECT_GT(row, 20);
        EXPECT_EQ(model.data(model.index(row, 0)).toString(), "");
        EXPECT_EQ(program.content().shownText(), "");
    }
    const int row = grid.currentIndex().row();
    EXPECT_EQ(model.data(model.index(row, 0)).toString(), QString::fromStdString(notes[row].first));
    pressKey(Qt::Key_Down);
    EXPECT_EQ(program.content().shownText(), QString::fromStdString(notes[row + 1].second));
    EXPECT_EQ(program.fileNotes(), notes);
}

}  // namespace
