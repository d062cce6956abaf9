// A model of the user against the program's real windows: seeded random runs of what a person
// does (opening the editor for an add or a modify, typing into its boxes with keys, an input
// method, paste, Backspace and undo, confirming, cancelling, closing it; moving in the grid
// with keys and clicks; deleting one note or all; searching by title or content), while
// another program now and then adds, renames and deletes notes or holds the file locked for
// a few steps. Every box is answered by the test.
//
// After every step the windows and the file (read through a connection of its own) are
// compared with the plain reference in userreference.h: the boxes shown, the count line, the
// grid's current row and its rows, the content view, which windows are up, and the notes in
// the file. Whenever the editor says "添加成功!" or "修改成功!", the file holds exactly what its
// boxes show at that moment. A failure prints the seed and every step up to it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <array>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "programwindows.h"
#include "readable.h"
#include "sqlitefile.h"
#include "userinput.h"
#include "userreference.h"
#include "windowtexts.h"

namespace {

using testsupport::composeAndCommit;
using testsupport::paste;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::SqliteFile;
using testsupport::typeKeys;
using usermodel::Box;
using usermodel::GridMove;
using usermodel::Note;
using usermodel::Reference;
using Kind = testsupport::ScriptedDialogs::Kind;
using testsupport::texts::kAdded;
using testsupport::texts::kModified;
namespace texts = testsupport::texts;

constexpr int kWaitForLockMs = 20;

// Titles and contents drawn for the runs: a few that repeat, so that duplicates and searches
// meet; blank ones; and titles wider than the title box takes.
const std::vector<std::string> kTitles = {
    "笔记一",
    "笔记二",
    "笔记三",
    "abc",
    "a b",
    "  ",
    "购物清单",
    "中文ab混合",
    std::string(60, 'x'),
    "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长"};
const std::vector<std::string> kContents = {"内容", "第一行\n第二行", "abc",   "\n",
                                            " ",    "牛奶\n面包\n",   "一二三"};
const std::vector<std::string> kKeywords = {"笔记", "一", "ab", "内容", "行", "zz", ""};
const std::vector<std::string> kOtherTitles = {"别人的", "笔记二", "abc", "改名了"};
const std::vector<std::string> kOtherContents = {"别人写的", "第一行\r\n第二行", "abc"};

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string crlf(QString text) {
    return text.replace(u"\n"_qs, u"\r\n"_qs).toStdString();
}

QString shownInView(std::string text) {
    return qs(text).replace(u"\r\n"_qs, u"\n"_qs);
}

struct Seed {
    const char* name;
    std::uint32_t seed;
    int steps;
    int notesAtStart;
};

// One run: the program over a notes file, the reference, another program, and the user.
class UserRun {
public:
    explicit UserRun(const Seed& seed) : random_(seed.seed) {
        std::vector<testsupport::Note> notes;
        std::vector<Note> reference;
        for (int i = 0; i < seed.notesAtStart; ++i) {
            const std::string title = pick(kTitles).substr(0, 30) + std::to_string(i);
            const std::string content = crlf(qs(pick(kContents))) + "#";
            notes.emplace_back(title, content);
            reference.push_back({i + 1, title, content});
        }
        program_ = std::make_unique<ProgramWindows>(notes);
        // What the program does when another program's lock outlasts its wait is the same
        // for a shorter wait, which makes the runs quicker.
        main().notes().database().setBusyTimeout(kWaitForLockMs);
        reference_ = std::make_unique<Reference>(reference);
        other_ = std::make_unique<SqliteFile>(program_->databasePath());
        reader_ = std::make_unique<SqliteFile>(program_->databasePath());
        program_->dialogs.onShow(
            [this](const testsupport::ScriptedDialogs::Entry& entry) { boxShown(entry); });
    }

    ~UserRun() {
        if (lockSteps_ > 0) {
            other_->exec("ROLLBACK");
        }
        program_->dialogs.onShow({});
    }

    // Runs the steps; stops at the first one the program gets wrong.
    void steps(int count) {
        for (int i = 0; i < count && !testing::Test::HasFailure(); ++i) {
            step();
            check();
        }
        if (testing::Test::HasFailure() || qEnvironmentVariableIsSet("USERMODEL_LOG")) {
            std::cerr << "steps up to the failure:\n" << log_.str();
        }
    }

private:
    template <typename T>
    const T& pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }

    void note(const std::string& what) { log_ << "  " << ++stepNumber_ << ": " << what << '\n'; }

    Tform1& main() { return program_->main(); }
    Tad& editor() { return program_->editor(); }
    Tfin& search() { return program_->search(); }
    QTableView& grid() { return program_->grid(); }
    QLineEdit& titleBox() { return program_->editorTitle(); }
    QPlainTextEdit& contentBox() { return program_->editorContent(); }

    void press(QWidget& parent, const char* button) {
        auto* found = parent.findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    void step() {
        if (lockSteps_ > 0 && --lockSteps_ == 0) {
            other_->exec("ROLLBACK");
            reference_->unlock();
            note("the other program lets the file go");
        }
        boxesBefore_ = program_->dialogs.shown().size();
        if (editorOpen_) {
            editorStep();
        } else if (searchOpen_ && chance(40)) {
            searchStep();
        } else {
            mainStep();
        }
        // The user looks at the main window: its grid paints and takes up other programs'
        // changes.
        if (!editorOpen_) {
            grid().viewport()->repaint();
            QCoreApplication::processEvents();
            reference_->look();
        }
    }

    // ---- another program

    void otherProgramStep() {
        const auto& file = reference_->file();
        const int choice = file.empty() ? 0 : below(4);
        if (choice == 3 && !reference_->changedUnnoticed()) {
            lockFile();
            return;
        }
        if (choice == 0 || choice == 3) {
            const std::string title = pick(kOtherTitles);
            const std::string content = pick(kOtherContents);
            otherWrite(R"(INSERT INTO c ("题目", "内容") VALUES (?1, ?2))", title, content, 0);
            reference_->otherAdds(title, content);
            note("the other program adds " + title);
            return;
        }
        const Note& target = file[static_cast<std::size_t>(below(static_cast<int>(file.size())))];
        const std::int64_t rowid = target.rowid;
        if (choice == 1) {
            const std::string title = pick(kOtherTitles);
            const std::string content = pick(kOtherContents);
            otherWrite(R"(UPDATE c SET "题目" = ?1, "内容" = ?2 WHERE rowid = ?3)", title, content,
                       rowid);
            reference_->otherChanges(rowid, title, content);
            note("the other program renames note " + std::to_string(rowid) + " to " + title);
        } else {
            otherWrite("DELETE FROM c WHERE rowid = ?3", {}, {}, rowid);
            reference_->otherDeletes(rowid);
            note("the other program deletes note " + std::to_string(rowid));
        }
    }

    // Only after the program has taken up the other program's changes: what it shows of a
    // note it could not read again while the file was locked is beyond the reference.
    void lockFile() {
        lockSteps_ = 2 + below(5);
        other_->exec("BEGIN EXCLUSIVE");
        reference_->lock();
        note("the other program holds the file locked for " + std::to_string(lockSteps_) +
             " steps");
    }

    void otherWrite(const char* sql, const std::string& title, const std::string& content,
                    std::int64_t rowid) {
        sqlite3* db = other_->handle();
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        const int parameters = sqlite3_bind_parameter_count(statement);
        int rc = SQLITE_OK;
        if (parameters >= 2) {
            rc = sqlite3_bind_text(statement, 1, title.data(), static_cast<int>(title.size()),
                                   SQLITE_TRANSIENT);
            if (rc == SQLITE_OK) {
                rc = sqlite3_bind_text(statement, 2, content.data(),
                                       static_cast<int>(content.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc == SQLITE_OK && (parameters == 1 || parameters == 3)) {
            rc = sqlite3_bind_int64(statement, parameters, rowid);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
        }
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        ASSERT_EQ(rc, SQLITE_DONE) << message;
    }

    // ---- the main window

    void mainStep() {
        int roll = below(100);
        // With a record pending, what settles it, drops it or changes the file under it.
        if (reference_->hasPending() && chance(60)) {
            // Grid, another program, Esc, search, delete, add, modify.
            static constexpr std::array<int, 10> kPendingRolls = {20, 20, 5,  82, 86,
                                                                  72, 45, 45, 45, 60};
            roll = kPendingRolls[static_cast<std::size_t>(below(kPendingRolls.size()))];
        }
        if (roll < 10 && lockSteps_ == 0) {
            otherProgramStep();
        } else if (roll < 42) {
            gridStep();
        } else if (roll < 55) {
            note("opens the editor to add");
            if (chance(50)) {
                press(main(), "btnnew");
            } else {
                QTest::keyClick(&grid(), Qt::Key_A);
            }
            editorOpen_ = true;
            addMode_ = true;
            searchOpen_ = false;
        } else if (roll < 70) {
            openModify();
        } else if (roll < 78) {
            deleteNote();
        } else if (roll < 80) {
            const bool yes = chance(60);
            note(std::string("deletes all notes, answering ") + (yes ? "Yes" : "No"));
            program_->dialogs.answerNext(yes);
            press(main(), "btndelall");
            reference_->deleteAll(yes);
        } else if (roll < 84) {
            note("presses Esc in the grid");
            QTest::keyClick(&grid(), Qt::Key_Escape);
            reference_->escInGrid();
        } else if (searchOpen_) {
            searchStep();
        } else {
            note("opens the search window");
            press(main(), "btnfind");
            searchOpen_ = true;
            searchStep();
        }
    }

    void gridStep() {
        const int columns = grid().model()->columnCount();
        const int rows = grid().model()->rowCount();
        const int column = std::max(grid().currentIndex().column(), 0);
        struct KeyMove {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            GridMove move;
        };
        static const std::array<KeyMove, 6> kKeys = {{
            {"Down", Qt::Key_Down, Qt::NoModifier, GridMove::Down},
            {"Up", Qt::Key_Up, Qt::NoModifier, GridMove::Up},
            {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, GridMove::First},
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, GridMove::Last},
            {"Tab", Qt::Key_Tab, Qt::NoModifier, GridMove::Tab},
            {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, GridMove::BackTab},
        }};
        const int roll = below(10);
        if (roll < 6 || rows == 0) {
            const KeyMove& key = kKeys[static_cast<std::size_t>(below(kKeys.size()))];
            note(std::string("presses ") + key.name + " in the grid");
            QTest::keyClick(&grid(), key.key, key.modifiers);
            reference_->moveInGrid(key.move, column, columns);
            return;
        }
        const int row = below(rows);
        const int clickedColumn = below(columns);
        grid().scrollTo(grid().model()->index(row, clickedColumn));
        if (roll < 8) {
            note("clicks row " + std::to_string(row) + " in the grid");
            const QRect cell = grid().visualRect(grid().model()->index(row, clickedColumn));
            QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            note("clicks the indicator of row " + std::to_string(row));
            QHeaderView& indicator = *grid().verticalHeader();
            const QPoint place(indicator.width() / 2,
                               indicator.sectionViewportPosition(row) + below(16));
            QTest::mouseClick(indicator.viewport(), Qt::LeftButton, {}, place);
        }
        reference_->moveInGrid(GridMove::ToRow, column, columns, row);
    }

    void openModify() {
        note("opens the editor to modify");
        if (chance(50)) {
            press(main(), "btnedit");
        } else {
            QTest::keyClick(&grid(), Qt::Key_E);
        }
        if (!editor().isVisible()) {
            reference_->openModifyFailed();
            return;
        }
        const Reference::Opened opened = reference_->openModify();
        EXPECT_EQ(titleBox().text(), qs(opened.title)) << "the title the editor opened with";
        EXPECT_EQ(contentBox().toPlainText(), shownInView(opened.content))
            << "the content the editor opened with";
        opened_ = opened;
        editorOpen_ = true;
        addMode_ = false;
        searchOpen_ = false;
    }

    void deleteNote() {
        const bool yes = chance(70);
        note(std::string("deletes the current note, answering ") + (yes ? "Yes" : "No"));
        program_->dialogs.answerNext(yes);
        if (chance(50)) {
            press(main(), "btndel");
        } else {
            QTest::keyClick(&grid(), Qt::Key_D);
        }
        const auto& shown = program_->dialogs.shown();
        const bool asked = shown.size() > boxesBefore_ && shown[boxesBefore_].kind == Kind::Confirm;
        if (!asked) {
            ASSERT_TRUE(reference_->locked()) << "no question asked";
            program_->dialogs.forgetAnswers();
        }
        reference_->deleteNote(asked, yes);
    }

    // ---- the search window

    void searchStep() {
        const int roll = below(10);
        if (roll < 2) {
            const bool content = chance(50);
            note(std::string("chooses to search in the ") + (content ? "content" : "title"));
            QTest::mouseClick(search().findChild<QRadioButton*>(content ? "che2" : "che1"),
                              Qt::LeftButton);
            return;
        }
        if (roll < 4) {
            const std::string keyword = pick(kKeywords);
            note("types the keyword " + keyword);
            auto* box = search().findChild<QLineEdit*>("Edit1");
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            typeKeys(*box, qs(keyword));
            return;
        }
        if (roll == 9) {
            note("closes the search window");
            search().close();
            searchOpen_ = false;
            return;
        }
        const int field = search().findChild<QRadioButton*>("che1")->isChecked() ? 0 : 1;
        const std::string keyword = search().findChild<QLineEdit*>("Edit1")->text().toStdString();
        if (roll < 7) {
            note("finds from the first note");
            press(search(), "SpeedButton1");
            reference_->searchFirst(field, keyword);
        } else {
            note("finds the next note");
            press(search(), "SpeedButton2");
            reference_->searchNext(field, keyword);
        }
    }

    // ---- the editor

    void editorStep() {
        QLineEdit& title = titleBox();
        QPlainTextEdit& content = contentBox();
        // Mostly a box is filled before the note is confirmed; a locked file is mostly met
        // by a confirm.
        int roll = below(100);
        if (reference_->hasPending() && chance(40)) {
            roll = 90;  // gives up after a write the file refused
        } else if (title.text().isEmpty() && chance(70)) {
            roll = 0;
        } else if (content.toPlainText().isEmpty() && chance(70)) {
            roll = 14;
        } else if (lockSteps_ > 0 && chance(50)) {
            roll = 60;
        } else if (lockSteps_ == 0 && !reference_->changedUnnoticed() && chance(15)) {
            lockFile();
            return;
        }
        if (roll < 14) {
            const std::string text = pick(kTitles);
            QTest::keyClick(&title, Qt::Key_End);
            switch (below(3)) {
                case 0:
                    note("types the title " + text);
                    typeKeys(title, qs(text));
                    break;
                case 1:
                    note("commits the title " + text + " from an input method");
                    composeAndCommit(title, qs(text));
                    break;
                default:
                    note("pastes the title " + text);
                    paste(title, qs(text));
                    break;
            }
        } else if (roll < 28) {
            const std::string text = pick(kContents);
            note("types the content " + text);
            QTest::keyClick(&content, Qt::Key_End, Qt::ControlModifier);
            if (chance(70)) {
                typeKeys(content, qs(text));
            } else {
                paste(content, qs(text));
            }
        } else if (roll < 36) {
            const bool inTitle = chance(50);
            note(std::string("presses Backspace in the ") + (inTitle ? "title" : "content"));
            QTest::keyClick(inTitle ? static_cast<QWidget*>(&title) : &content, Qt::Key_Backspace);
        } else if (roll < 44) {
            const bool inTitle = chance(50);
            note(std::string("presses Ctrl+Z in the ") + (inTitle ? "title" : "content"));
            QTest::keyClick(inTitle ? static_cast<QWidget*>(&title) : &content, Qt::Key_Z,
                            Qt::ControlModifier);
        } else if (roll < 50) {
            const bool inTitle = chance(50);
            note(std::string("empties the ") + (inTitle ? "title" : "content"));
            QWidget* box = inTitle ? static_cast<QWidget*>(&title) : &content;
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
        } else if (roll < 54 && lockSteps_ == 0) {
            otherProgramStep();
        } else if (roll < 86) {
            confirm();
        } else if (roll < 95) {
            note("cancels the editor");
            press(editor(), "BitBtn2");
            closed();
        } else {
            note("closes the editor from its title bar");
            editor().windowHandle()->close();
            closed();
        }
        // The title box holds no more than its limit, or the longer title modify put in.
        const qsizetype opened = addMode_ ? 0 : qs(opened_.title).toLocal8Bit().size();
        EXPECT_LE(title.text().size(), std::max<qsizetype>(50, opened + 50));
    }

    void confirm() {
        const std::string title = titleBox().text().toStdString();
        const std::string content = crlf(contentBox().toPlainText());
        note("confirms " + std::string(addMode_ ? "the add" : "the modify") + " of \"" + title +
             "\"");
        boxTexts_ = {title, content};
        if (chance(70)) {
            press(editor(), "BitBtn1");
        } else {
            QTest::keyClick(&titleBox(), Qt::Key_Return);
        }
        if (addMode_) {
            reference_->confirmAdd(title, content);
        } else {
            reference_->confirmModify(title, content);
        }
        const auto& shown = program_->dialogs.shown();
        const bool written =
            shown.size() > boxesBefore_ && (shown.back().text.toStdString() == kAdded ||
                                            shown.back().text.toStdString() == kModified);
        if (written) {
            closed();
        } else {
            EXPECT_EQ(titleBox().text().toStdString(), title) << "the editor kept its title";
            EXPECT_EQ(crlf(contentBox().toPlainText()), content) << "the editor kept its content";
        }
    }

    void closed() {
        editorOpen_ = false;
        reference_->mainWindowShown();
        EXPECT_TRUE(titleBox().text().isEmpty());
        EXPECT_TRUE(contentBox().toPlainText().isEmpty());
    }

    // ---- what is checked

    // A success message is up: the file holds exactly what the boxes show.
    void boxShown(const testsupport::ScriptedDialogs::Entry& entry) {
        const std::string text = entry.text.toStdString();
        if (text != kAdded && text != kModified) {
            return;
        }
        const auto [title, content] = boxTexts_;
        const auto rows = reader_->query(R"(SELECT "题目", "内容" FROM c)");
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row[0] == title && row[1] == content;
        });
        EXPECT_TRUE(found) << text << " was shown, but the file does not hold the note \"" << title
                           << "\" as the boxes show it";
    }

    std::vector<Note> fileNotes() {
        std::vector<Note> notes;
        for (const auto& row :
             reader_->query(R"(SELECT rowid, "题目", "内容" FROM c ORDER BY rowid)")) {
            notes.push_back(
                {std::stoll(*row[0]), row[1].value_or("<NULL>"), row[2].value_or("<NULL>")});
        }
        return notes;
    }

    void check() {
        const auto& shown = program_->dialogs.shown();
        std::vector<Box> boxes;
        for (std::size_t i = boxesBefore_; i < shown.size(); ++i) {
            const auto kind = shown[i].kind == Kind::Message   ? Box::Kind::Message
                              : shown[i].kind == Kind::Confirm ? Box::Kind::Confirm
                                                               : Box::Kind::Error;
            boxes.push_back({kind, kind == Box::Kind::Error ? "" : shown[i].text.toStdString()});
            log_ << "       shown: " << shown[i].text.toStdString() << '\n';
        }
        EXPECT_EQ(boxes, reference_->takeBoxes()) << "the boxes shown";
        store::NoteTable& table = main().notes();
        EXPECT_EQ(editor().isVisible(), editorOpen_) << "the editor is up";
        EXPECT_EQ(main().isVisible(), !editorOpen_) << "the main window is up";
        EXPECT_EQ(search().isVisible(), searchOpen_) << "the search window is up";
        EXPECT_EQ(program_->countLine(), texts::countLine(reference_->countLine()));
        EXPECT_EQ(table.count(), static_cast<int>(reference_->rows().size())) << "the count";
        EXPECT_EQ(table.currentRow(), reference_->current()) << "the current row";
        EXPECT_EQ(table.hasPending(), reference_->hasPending()) << "a pending record";
        EXPECT_EQ(grid().model()->rowCount(), static_cast<int>(reference_->rows().size()))
            << "the grid's rows";
        EXPECT_EQ(grid().currentIndex().row(), reference_->current()) << "the grid's current row";
        if (!editorOpen_) {
            const QString expected = shownInView(reference_->currentContent());
            const QString content = program_->content().toPlainText();
            if (!(content.isEmpty() && reference_->contentMayBeBlank())) {
                EXPECT_EQ(content, expected) << "the content view";
            }
        }
        if (!reference_->locked()) {
            EXPECT_EQ(fileNotes(), reference_->file()) << "the notes in the file";
        }
    }

    std::mt19937 random_;
    std::unique_ptr<ProgramWindows> program_;
    std::unique_ptr<Reference> reference_;
    std::unique_ptr<SqliteFile> other_;
    std::unique_ptr<SqliteFile> reader_;
    std::ostringstream log_;
    int stepNumber_ = 0;
    int lockSteps_ = 0;
    std::size_t boxesBefore_ = 0;
    bool editorOpen_ = false;
    bool addMode_ = false;
    bool searchOpen_ = false;
    Reference::Opened opened_;
    std::pair<std::string, std::string> boxTexts_;
};

class UserModelTest : public testing::TestWithParam<Seed> {};

TEST_P(UserModelTest, WindowsAndFileFollowTheReference) {
    UserRun run(GetParam());
    run.steps(GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, UserModelTest,
    testing::Values(Seed{"EmptyFile", 1, 700, 0}, Seed{"OneNote", 2, 700, 1},
                    Seed{"ThreeNotes", 3, 700, 3}, Seed{"FiveNotes", 4, 700, 5},
                    Seed{"TwelveNotes", 5, 700, 12}, Seed{"EmptyFileAgain", 6, 700, 0},
                    Seed{"ThreeNotesAgain", 7, 700, 3}, Seed{"EightNotes", 8, 700, 8}),
    testsupport::CaseName());

}  // namespace
