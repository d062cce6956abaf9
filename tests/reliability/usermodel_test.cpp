// A model of the user against the program's real windows: seeded random runs of what a person
// does - opening the editor for an add or a modify; typing into its boxes with keys, an input
// method, Ctrl+V, Shift+Insert, the context menu's Paste and the middle button (where the
// platform has an X selection); Backspace and undo; confirming, cancelling, closing it; moving
// in the grid with keys, Page Up and Page Down, the wheel and clicks; deleting one note or all,
// and stopping a delete-all from its progress window; searching by title or content, with
// keywords that differ only in letter case. Every key, click and wheel turn goes through the
// window system. Meanwhile another program - SQLite's own shell, a process of its own - adds,
// renames and deletes notes, holds the file locked for a few steps (also while a change of its
// own is still unnoticed), or holds it for a moment while the user confirms; the program waits
// for it as long as it always does. Every box is answered by the test.
//
// After every step the windows and the file (read through a connection of the test's own) are
// compared with the plain reference in userreference.h: the boxes shown, the count line, the
// grid's rows, its current row and the titles in its visible rows, the content view, which
// windows are up, and the notes in the file; the title box never holds more than 50 bytes of
// GB2312 text, or the title a modify put in. Whenever the editor says "添加成功!" or "修改成功!",
// the file holds exactly what its boxes show at that moment, for the note written. A failure
// prints the seed and every step up to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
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
#include "lockingprogram.h"
#include "programwindows.h"
#include "readable.h"
#include "sqlitefile.h"
#include "sqliteshell.h"
#include "userinput.h"
#include "userreference.h"
#include "windowtexts.h"

namespace {

using reliability::LockingProgram;
using reliability::SqliteShell;
using testsupport::click;
using testsupport::clickInto;
using testsupport::pressKey;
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
using testsupport::texts::kSavedAsNew;
namespace texts = testsupport::texts;

// How long a check waits for the windows to show what they must: a note that could not be
// read is read again half a second after the file is free.
constexpr int kSettleMs = 3000;
// How long the other program holds the file for a moment: well within the 2 seconds a write
// waits, so that the write goes through.
constexpr int kMomentMs = 300;
constexpr int kRowHeight = 17;

// Titles and contents drawn for the runs: a few that repeat, so that duplicates and searches
// meet; blank ones; titles wider than the title box takes; and letters in both cases.
const std::vector<std::string> kTitles = {
    "笔记一",
    "笔记二",
    "笔记三",
    "abc",
    "ABC",
    "a b",
    "  ",
    "购物清单",
    "中文ab混合",
    std::string(60, 'x'),
    "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长"};
const std::vector<std::string> kContents = {"内容", "第一行\n第二行", "abc",    "\n",
                                            " ",    "牛奶\n面包\n",   "一二三", "Abc"};
const std::vector<std::string> kKeywords = {"笔记", "一", "ab", "AB", "Ab", "内容", "行", "zz", ""};
const std::vector<std::string> kOtherTitles = {
    "别人的", "笔记二", "abc", "改名了",
    // Longer than the field's 50 characters, as another program may write it.
    "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长"
    "长长长长长长长长"};
const std::vector<std::string> kOtherContents = {"别人写的", "第一行\r\n第二行", "abc"};

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string crlf(QString text) {
    return text.replace(u"\n"_qs, u"\r\n"_qs).toStdString();
}

QString shownInView(const std::string& text) {
    return qs(text).replace(u"\r\n"_qs, u"\n"_qs);
}

// The text's width in GB2312 bytes: one for ASCII, two for any other character of the basic
// plane, four for one beyond it.
qsizetype gb2312Width(const QString& text) {
    qsizetype width = 0;
    for (const char32_t character : text.toUcs4()) {
        width += character < 0x80 ? 1 : character < 0x10000 ? 2 : 4;
    }
    return width;
}

// How long the program's statements wait for the other program's lock in the model.
constexpr int kLockWaitMs = 500;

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
        program_ = std::make_unique<ProgramWindows>();
        testsupport::makeNotesFile(program_->databasePath(), notes);
        // Long work shows its window at once: a delete-all held up by the other program can be
        // stopped there.
        program_->progressDelayMs = 0;
        program_->start();
        // The other program's lock makes the same steps fail whether they wait 2 s for it or a
        // quarter of that, which still outlasts its own short writes; the real wait is checked
        // by the lock-timing tests. Most of the model's time went to waiting it out.
        program_->main().notes().database().setBusyTimeout(kLockWaitMs);
        reference_ = std::make_unique<Reference>(reference);
        other_ = std::make_unique<SqliteShell>(program_->databasePath());
        reader_ = std::make_unique<SqliteFile>(program_->databasePath());
        program_->dialogs.onShow(
            [this](const testsupport::ScriptedDialogs::Entry& entry) { boxShown(entry); });
    }

    ~UserRun() {
        if (lockSteps_ > 0) {
            other_->run("ROLLBACK;");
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

    // The user brings the window to the front, as a click on its frame does through the
    // window manager; the widget that last had its focus has it again.
    void activate(QWidget& window) {
        if (QGuiApplication::focusWindow() == window.windowHandle()) {
            return;
        }
        window.windowHandle()->requestActivate();
        if (!QTest::qWaitForWindowActive(window.windowHandle())) {
            ADD_FAILURE() << window.objectName().toStdString() << " did not become active";
        }
    }

    void step() {
        if (lockSteps_ > 0 && --lockSteps_ == 0) {
            other_->run("ROLLBACK;");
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
        if (choice == 3) {
            lockFile();
            return;
        }
        if (choice == 0) {
            const std::string title = pick(kOtherTitles);
            const std::string content = pick(kOtherContents);
            other_->run(R"(INSERT INTO c ("题目", "内容") VALUES ()" + SqliteShell::text(title) +
                        ", " + SqliteShell::text(content) + ");");
            reference_->otherAdds(title, content);
            note("the other program adds " + title);
            return;
        }
        const Note& target = file[static_cast<std::size_t>(below(static_cast<int>(file.size())))];
        const std::string rowid = std::to_string(target.rowid);
        if (choice == 1) {
            const std::string title = pick(kOtherTitles);
            const std::string content = pick(kOtherContents);
            other_->run(R"(UPDATE c SET "题目" = )" + SqliteShell::text(title) + R"(, "内容" = )" +
                        SqliteShell::text(content) + " WHERE rowid = " + rowid + ";");
            reference_->otherChanges(target.rowid, title, content);
            note("the other program renames note " + rowid + " to " + title);
        } else {
            other_->run("DELETE FROM c WHERE rowid = " + rowid + ";");
            reference_->otherDeletes(target.rowid);
            note("the other program deletes note " + rowid);
        }
    }

    // Held for a few steps; the program's reads and writes wait as they always do, and give up.
    void lockFile() {
        lockSteps_ = 2 + below(5);
        other_->run("BEGIN EXCLUSIVE;");
        reference_->lock();
        note("the other program holds the file locked for " + std::to_string(lockSteps_) +
             " steps" + (reference_->changedUnnoticed() ? ", its change still unnoticed" : ""));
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
        activate(main());
        if (roll < 10 && lockSteps_ == 0) {
            otherProgramStep();
        } else if (roll < 42) {
            gridStep();
        } else if (roll < 55) {
            note("opens the editor to add");
            if (chance(50)) {
                click(program_->inMain("btnnew"));
            } else {
                pressKeyInGrid(Qt::Key_A);
            }
            editorOpen_ = true;
            addMode_ = true;
            searchOpen_ = false;
        } else if (roll < 70) {
            openModify();
        } else if (roll < 78) {
            deleteNote();
        } else if (roll < 80) {
            deleteAll();
        } else if (roll < 84) {
            note("presses Esc in the grid");
            pressKeyInGrid(Qt::Key_Escape);
            reference_->escInGrid();
        } else if (searchOpen_) {
            searchStep();
        } else {
            note("opens the search window");
            click(program_->inMain("btnfind"));
            searchOpen_ = true;
            searchStep();
        }
    }

    // A key in the grid: the focus is there whenever the main window is active, as nothing
    // else of it takes the focus in these runs.
    void pressKeyInGrid(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, &grid()) << "the grid has not the focus: "
                                  << (focus != nullptr ? focus->objectName().toStdString()
                                                       : std::string("nothing has"));
        pressKey(key, modifiers);
    }

    // The rows whose cells the grid shows, at least down to their middle.
    std::pair<int, int> visibleRows() {
        const int height = grid().viewport()->height();
        const int first = grid().rowAt(0);
        int last = grid().rowAt(height - 1);
        if (last < 0) {
            last = grid().model()->rowCount() - 1;
        } else if (grid().rowViewportPosition(last) + kRowHeight / 2 >= height) {
            --last;
        }
        return {first, last};
    }

    // The row a page away: the one the grid shows a viewport's height further on.
    int pageAway(bool down) {
        const QRect current = grid().visualRect(grid().currentIndex());
        const int height = grid().viewport()->height();
        const int row = grid().rowAt(down ? current.top() + height : current.bottom() - height);
        return row >= 0 ? row : down ? grid().model()->rowCount() - 1 : 0;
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
        const int roll = below(12);
        if (roll < 6 || rows == 0) {
            const KeyMove& key = kKeys[static_cast<std::size_t>(below(kKeys.size()))];
            note(std::string("presses ") + key.name + " in the grid");
            pressKeyInGrid(key.key, key.modifiers);
            reference_->moveInGrid(key.move, column, columns);
            return;
        }
        if (roll < 8 && grid().currentIndex().isValid()) {
            const bool down = chance(50);
            const int row = pageAway(down);
            note(std::string("presses ") + (down ? "Page Down" : "Page Up") + " in the grid");
            pressKeyInGrid(down ? Qt::Key_PageDown : Qt::Key_PageUp);
            reference_->moveInGrid(GridMove::ToRow, column, columns, row);
            return;
        }
        if (roll == 8) {
            const int notches = chance(50) ? 1 : -1;
            note(std::string("turns the wheel over the grid ") + (notches > 0 ? "up" : "down"));
            testsupport::turnWheel(grid(), notches);
            return;
        }
        const auto [firstVisible, lastVisible] = visibleRows();
        const int row = firstVisible + below(lastVisible - firstVisible + 1);
        const int clickedColumn = below(columns);
        if (roll < 11) {
            note("clicks row " + std::to_string(row) + " in the grid");
            // On the part of the cell the grid shows: a wide column reaches past its edge.
            const QRect cell = grid()
                                   .visualRect(grid().model()->index(row, clickedColumn))
                                   .intersected(grid().viewport()->rect());
            click(grid(),
                  cell.isEmpty() ? QPoint(2, grid().rowViewportPosition(row) + 2) : cell.center());
        } else {
            note("clicks the indicator of row " + std::to_string(row));
            QHeaderView& indicator = *grid().verticalHeader();
            click(indicator, QPoint(indicator.width() / 2, indicator.sectionViewportPosition(row) +
                                                               below(kRowHeight - 1)));
        }
        reference_->moveInGrid(GridMove::ToRow, column, columns, row);
    }

    void openModify() {
        note("opens the editor to modify");
        if (chance(50)) {
            click(program_->inMain("btnedit"));
        } else {
            pressKeyInGrid(Qt::Key_E);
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
        // The note the modify writes; none when it writes a new one (an empty file, or a new
        // note the file refused, which the grid shows after the last).
        const int row = reference_->gridCurrent();
        openedRowid_ = row < 0 || row >= static_cast<int>(reference_->rows().size())
                           ? std::nullopt
                           : std::optional(reference_->rows()[static_cast<std::size_t>(row)]);
        editorOpen_ = true;
        addMode_ = false;
        searchOpen_ = false;
    }

    void deleteNote() {
        const bool yes = chance(70);
        note(std::string("deletes the current note, answering ") + (yes ? "Yes" : "No"));
        program_->dialogs.answerNext(yes);
        if (chance(50)) {
            click(program_->inMain("btndel"));
        } else {
            pressKeyInGrid(Qt::Key_D);
        }
        const auto& shown = program_->dialogs.shown();
        const bool asked = shown.size() > boxesBefore_ && shown[boxesBefore_].kind == Kind::Confirm;
        if (!asked) {
            ASSERT_TRUE(reference_->locked()) << "no question asked";
            program_->dialogs.forgetAnswers();
        }
        reference_->deleteNote(asked, yes);
    }

    // Now and then the other program holds the file while the user deletes every note: the
    // progress window comes up and the user stops the work from it, by a click on 取消, by Esc
    // or by its close button. Then the other program lets go.
    void deleteAll() {
        const bool yes = chance(60);
        const bool heldUp = yes && lockSteps_ == 0 && chance(50);
        if (!heldUp) {
            note(std::string("deletes all notes, answering ") + (yes ? "Yes" : "No"));
            program_->dialogs.answerNext(yes);
            click(program_->inMain("btndelall"));
            reference_->deleteAll(yes);
            return;
        }
        const int way = below(3);
        static constexpr std::array<const char*, 3> kWays = {"a click on 取消", "Esc",
                                                             "its close button"};
        note(std::string("deletes all notes while the other program holds the file, and stops "
                         "it with ") +
             kWays[static_cast<std::size_t>(way)]);
        other_->run("BEGIN EXCLUSIVE;");
        bool held = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!held || progress == nullptr || progress->windowHandle() == nullptr ||
                !progress->windowHandle()->isExposed()) {
                return;
            }
            if (way == 0) {
                click(*progress->findChild<QPushButton*>());
            } else if (way == 1) {
                pressKey(Qt::Key_Escape);
            } else {
                progress->windowHandle()->close();
            }
            held = false;
            other_->run("ROLLBACK;");
        });
        watch.start(5);
        program_->dialogs.answerNext(true);
        reference_->lock();
        click(program_->inMain("btndelall"));
        watch.stop();
        if (held) {
            // Settling a pending note failed first: the work never began.
            other_->run("ROLLBACK;");
        }
        reference_->deleteAll(true);
        reference_->unlock();
    }

    // ---- the search window

    void searchStep() {
        activate(search());
        const int roll = below(10);
        if (roll < 2) {
            const bool content = chance(50);
            note(std::string("chooses to search in the ") + (content ? "content" : "title"));
            click(program_->inSearch(content ? "che2" : "che1"));
            return;
        }
        if (roll < 4) {
            const std::string keyword = pick(kKeywords);
            note("types the keyword " + keyword);
            clickInto(program_->inSearch("Edit1"));
            testsupport::retype(qs(keyword));
            return;
        }
        if (roll == 9) {
            note("closes the search window");
            search().windowHandle()->close();
            searchOpen_ = false;
            return;
        }
        const int field = search().findChild<QRadioButton*>("che1")->isChecked() ? 0 : 1;
        const std::string keyword = search().findChild<QLineEdit*>("Edit1")->text().toStdString();
        if (roll < 7) {
            note("finds from the first note");
            click(program_->inSearch("SpeedButton1"));
            reference_->searchFirst(field, keyword);
        } else {
            note("finds the next note");
            click(program_->inSearch("SpeedButton2"));
            reference_->searchNext(field, keyword);
        }
    }

    // ---- the editor

    // The ways a title comes into the title box.
    void enterTitle(const std::string& text) {
        QLineEdit& title = titleBox();
        clickInto(title);
        pressKey(Qt::Key_End);
        const bool selection = QGuiApplication::clipboard()->supportsSelection();
        switch (below(selection ? 6 : 5)) {
            case 0:
                note("types the title " + text);
                typeKeys(qs(text));
                break;
            case 1:
                note("commits the title " + text + " from an input method");
                testsupport::composeAndCommit(qs(text));
                break;
            case 2:
                note("pastes the title " + text + " with Ctrl+V");
                testsupport::paste(qs(text));
                break;
            case 3:
                note("pastes the title " + text + " with Shift+Insert");
                testsupport::pasteWithShiftInsert(qs(text));
                break;
            case 4:
                note("pastes the title " + text + " from the context menu");
                testsupport::pasteFromContextMenu(title, qs(text));
                break;
            default:
                note("pastes the title " + text + " with the middle button");
                QGuiApplication::clipboard()->setText(qs(text), QClipboard::Selection);
                click(title, QPoint(title.width() - 3, title.height() / 2), Qt::MiddleButton);
                break;
        }
    }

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
        } else if (lockSteps_ == 0 && chance(15)) {
            lockFile();
            return;
        }
        if (roll < 14) {
            enterTitle(pick(kTitles));
        } else if (roll < 28) {
            const std::string text = pick(kContents);
            note("types the content " + text);
            clickInto(content);
            pressKey(Qt::Key_End, Qt::ControlModifier);
            if (chance(70)) {
                typeKeys(qs(text));
            } else {
                testsupport::paste(qs(text));
            }
        } else if (roll < 36) {
            const bool inTitle = chance(50);
            note(std::string("presses Backspace in the ") + (inTitle ? "title" : "content"));
            clickInto(inTitle ? static_cast<QWidget&>(title) : content);
            pressKey(Qt::Key_Backspace);
        } else if (roll < 44) {
            const bool inTitle = chance(50);
            note(std::string("presses Ctrl+Z in the ") + (inTitle ? "title" : "content"));
            clickInto(inTitle ? static_cast<QWidget&>(title) : content);
            pressKey(Qt::Key_Z, Qt::ControlModifier);
        } else if (roll < 50) {
            const bool inTitle = chance(50);
            note(std::string("empties the ") + (inTitle ? "title" : "content"));
            clickInto(inTitle ? static_cast<QWidget&>(title) : content);
            pressKey(Qt::Key_A, Qt::ControlModifier);
            pressKey(Qt::Key_Delete);
        } else if (roll < 54 && lockSteps_ == 0) {
            otherProgramStep();
        } else if (roll < 86) {
            confirm();
        } else if (roll < 95) {
            note("cancels the editor");
            click(program_->inEditor("BitBtn2"));
            closed();
        } else {
            note("closes the editor from its title bar");
            editor().windowHandle()->close();
            closed();
        }
        if (editorOpen_) {
            // The title box holds no more than its limit, or the title modify put in.
            const qsizetype opened = addMode_ ? 0 : gb2312Width(qs(opened_.title));
            EXPECT_LE(gb2312Width(title.text()), std::max<qsizetype>(50, opened))
                << "the title box holds \"" << title.text().toStdString() << '"';
        }
    }

    void confirm() {
        const std::string title = titleBox().text().toStdString();
        const std::string content = crlf(contentBox().toPlainText());
        // Now and then the other program holds the file a moment, less than a write waits.
        std::unique_ptr<LockingProgram> moment;
        if (lockSteps_ == 0 && !reference_->changedUnnoticed() && chance(10)) {
            moment = std::make_unique<LockingProgram>(program_->databasePath(), kMomentMs);
            note("the other program holds the file for a moment");
        }
        note("confirms " + std::string(addMode_ ? "the add" : "the modify") + " of \"" + title +
             "\"");
        boxTexts_ = {title, content};
        if (chance(70)) {
            click(program_->inEditor("BitBtn1"));
        } else {
            clickInto(titleBox());
            pressKey(Qt::Key_Return);
        }
        moment.reset();
        if (addMode_) {
            reference_->confirmAdd(title, content);
        } else {
            reference_->confirmModify(title, content);
        }
        const auto& shown = program_->dialogs.shown();
        const bool written = shown.size() > boxesBefore_ && isWritten(shown.back().text);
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

    // The editor's messages that say the boxes were written.
    static bool isWritten(const QString& message) {
        const std::string text = message.toStdString();
        return text == kAdded || text == kModified || text == kSavedAsNew;
    }

    // A success message is up: the file holds exactly what the boxes show, for the note
    // written - a new one's is the last rowid (a modify kept as a note of its own too), a
    // modified one's its own.
    void boxShown(const testsupport::ScriptedDialogs::Entry& entry) {
        if (!isWritten(entry.text)) {
            return;
        }
        const std::string text = entry.text.toStdString();
        const auto [title, content] = boxTexts_;
        const auto rows =
            reader_->query(R"(SELECT rowid, "题目", "内容" FROM c ORDER BY rowid DESC)");
        // A modify with no note to modify writes a new one.
        std::optional<std::string> written;
        if (text == kModified && openedRowid_) {
            written = std::to_string(*openedRowid_);
        } else if (!rows.empty()) {
            written = rows.front()[0];
        }
        const bool found = written && std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                               return row[0] == written && row[1] == title && row[2] == content;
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

    void checkContentView() {
        const QString expected = shownInView(reference_->currentContent());
        const auto isShowable = [&] {
            const QString content = program_->content().shownText();
            const std::optional<std::string> lastRead = reference_->contentAsLastRead();
            return content == expected || (content.isEmpty() && reference_->contentMayBeBlank()) ||
                   (lastRead && content == shownInView(*lastRead));
        };
        // A note that could not be read shows once the file is free: wait for it.
        if (!QTest::qWaitFor(isShowable, kSettleMs)) {
            EXPECT_EQ(program_->content().shownText(), expected) << "the content view";
        }
    }

    // The titles in the rows the grid shows, where the reference knows them.
    void checkVisibleTitles() {
        const auto [first, last] = visibleRows();
        const QAbstractItemModel& model = *grid().model();
        for (int row = std::max(first, 0); row <= last; ++row) {
            const std::optional<std::string> expected = reference_->gridTitle(row);
            if (!expected) {
                continue;
            }
            const auto cell = [&] { return model.data(model.index(row, 0)).toString(); };
            if (!QTest::qWaitFor([&] { return cell() == qs(*expected); }, kSettleMs)) {
                EXPECT_EQ(cell(), qs(*expected)) << "the grid's title in row " << row;
            }
        }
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
        EXPECT_EQ(grid().model()->rowCount(), reference_->gridRows()) << "the grid's rows";
        EXPECT_EQ(grid().currentIndex().row(), reference_->gridCurrent())
            << "the grid's current row";
        if (!editorOpen_) {
            checkContentView();
            checkVisibleTitles();
        }
        if (!reference_->locked()) {
            EXPECT_EQ(fileNotes(), reference_->file()) << "the notes in the file";
        }
    }

    std::mt19937 random_;
    std::unique_ptr<ProgramWindows> program_;
    std::unique_ptr<Reference> reference_;
    std::unique_ptr<SqliteShell> other_;
    std::unique_ptr<SqliteFile> reader_;
    std::ostringstream log_;
    int stepNumber_ = 0;
    int lockSteps_ = 0;
    std::size_t boxesBefore_ = 0;
    bool editorOpen_ = false;
    bool addMode_ = false;
    bool searchOpen_ = false;
    Reference::Opened opened_;
    std::optional<std::int64_t> openedRowid_;
    std::pair<std::string, std::string> boxTexts_;
};

class UserModelTest : public testing::TestWithParam<Seed> {};

TEST_P(UserModelTest, WindowsAndFileFollowTheReference) {
    UserRun run(GetParam());
    run.steps(GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, UserModelTest,
    testing::Values(Seed{"EmptyFile", 1, 400, 0}, Seed{"OneNote", 2, 400, 1},
                    Seed{"ThreeNotes", 3, 400, 3}, Seed{"FiveNotes", 4, 400, 5},
                    Seed{"TwelveNotes", 5, 400, 12}, Seed{"EmptyFileAgain", 6, 400, 0},
                    Seed{"ThreeNotesAgain", 7, 400, 3}, Seed{"FortyNotes", 8, 400, 40}),
    testsupport::CaseName());

}  // namespace
