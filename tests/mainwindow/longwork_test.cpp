// Long work on a large file: delete-all, a search and the first count run while the windows
// stay alive, behind a busy pointer and a progress window that says what is being done; the
// user can stop delete-all and a search - by a click on 取消, by Esc or by the window's close
// button, each through the window system - and stopping loses nothing; a stop that comes once
// the work is done is too late, and the windows then tell what was done. The progress
// window's delay is shortened to nothing, so that files of a few ten thousand notes show it;
// where the work would end before the user could stop it, another program holds it up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "lockingprogram.h"
#include "programwindows.h"
#include "progresswindow.h"
#include "readable.h"
#include "sqlitefile.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::click;
using testsupport::Note;
using testsupport::pressKey;
using testsupport::ProgramWindows;
using testsupport::SqliteFile;
namespace texts = testsupport::texts;
using Kind = testsupport::ScriptedDialogs::Kind;
using Entry = testsupport::ScriptedDialogs::Entry;

std::vector<Note> manyNotes(int count) {
    std::vector<Note> notes;
    notes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        notes.emplace_back("笔记" + std::to_string(i), "内容 " + std::to_string(i));
    }
    return notes;
}

// Watches for the progress window while a command runs, writes down what it showed, and acts
// on it once, as the user would.
class ProgressWatch {
public:
    // act runs once the window is up and ready() holds.
    explicit ProgressWatch(std::function<void(QProgressDialog&)> act = {},
                           std::function<bool(QProgressDialog&)> ready = {})
        : act_(std::move(act)), ready_(std::move(ready)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(2);
    }

    bool shown = false;
    QString label;
    bool stopButton = false;
    QString stopCaption;
    bool modal = false;
    bool busyPointer = false;
    int highestValue = 0;

private:
    void look() {
        if (QApplication::overrideCursor() != nullptr &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor) {
            busyPointer = true;
        }
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // Shown on screen, where the user can reach it.
        if (dialog == nullptr || !dialog->isVisible() || dialog->windowHandle() == nullptr ||
            !dialog->windowHandle()->isExposed()) {
            return;
        }
        shown = true;
        label = dialog->labelText();
        const auto* button = dialog->findChild<QPushButton*>();
        stopButton = button != nullptr && button->isVisible();
        stopCaption = button != nullptr ? button->text() : QString();
        modal = dialog->windowModality() == Qt::ApplicationModal;
        highestValue = std::max(highestValue, dialog->value());
        if (act_ && !acted_ && (!ready_ || ready_(*dialog))) {
            acted_ = true;
            act_(*dialog);
        }
    }

    QTimer timer_;
    std::function<void(QProgressDialog&)> act_;
    std::function<bool(QProgressDialog&)> ready_;
    bool acted_ = false;
};

// The ways a user stops the work, each through the window system.
struct StopWay {
    const char* name;
    void (*stop)(QProgressDialog& dialog);
};

void clickStop(QProgressDialog& dialog) {
    click(*dialog.findChild<QPushButton*>());
}

const StopWay kStopWays[] = {
    {"ClickOnStop", clickStop},
    {"Esc", [](QProgressDialog&) { pressKey(Qt::Key_Escape); }},
    {"CloseButton", [](QProgressDialog& dialog) { dialog.windowHandle()->close(); }},
};

void PrintTo(const StopWay& way, std::ostream* out) {
    *out << way.name;
}

std::unique_ptr<ProgramWindows> programOver(const std::vector<Note>& notes, int delayMs = 0) {
    auto program = std::make_unique<ProgramWindows>();
    testsupport::makeNotesFile(program->databasePath(), notes);
    program->progressDelayMs = delayMs;
    program->start();
    return program;
}

// A file whose own trigger makes each delete cost some tens of microseconds, so that deleting
// every note lasts long enough to be stopped halfway on a fast machine too.
std::unique_ptr<ProgramWindows> programOverSlowDeletes(const std::vector<Note>& notes) {
    auto program = std::make_unique<ProgramWindows>();
    testsupport::makeNotesFile(program->databasePath(), notes);
    SqliteFile file(program->databasePath());
    file.exec("CREATE TABLE slowness (x)");
    file.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
        "INSERT INTO slowness SELECT i FROM n");
    file.exec(
        "CREATE TRIGGER slow_delete AFTER DELETE ON c "
        "BEGIN SELECT count(*) FROM slowness a, slowness b; END");
    program->progressDelayMs = 0;
    program->start();
    return program;
}

class StopDeleteAllTest : public testing::TestWithParam<StopWay> {};

TEST_P(StopDeleteAllTest, StoppedHalfWayKeepsEveryNote) {
    const std::vector<Note> notes = manyNotes(20000);
    const auto program = programOverSlowDeletes(notes);
    const std::string countLine = program->countLine();
    program->dialogs.answerNext(true);
    // Stopped once the bar shows that notes have gone: they come back with the rollback.
    ProgressWatch watch(GetParam().stop,
                        [](QProgressDialog& dialog) { return dialog.value() > 0; });
    click(program->inMain("btndelall"));

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.label, QString::fromUtf8("正在删除..."));
    EXPECT_TRUE(watch.stopButton);
    EXPECT_EQ(watch.stopCaption, QString::fromUtf8("取消"));
    EXPECT_TRUE(watch.modal);
    EXPECT_TRUE(watch.busyPointer);
    EXPECT_GT(watch.highestValue, 0);
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)}));
    EXPECT_EQ(program->countLine(), countLine);
    EXPECT_EQ(program->main().notes().count(), 20000);
    EXPECT_EQ(program->grid().model()->rowCount(), 20000);
    EXPECT_EQ(program->fileNotes().size(), notes.size());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, StopDeleteAllTest, testing::ValuesIn(kStopWays),
                         testsupport::CaseName());

// Every note is deleted and the deletion is being committed when the user stops it: the
// stop comes too late, and the windows tell what the file holds. Another program reading the
// file holds the commit up until the stop has come.
TEST(LongWorkTest, DeleteAllStoppedWhileItCommitsSaysAllAreDeleted) {
    const auto program = programOver(manyNotes(3000));
    reliability::LockingProgram reader(program->databasePath(), std::nullopt,
                                       reliability::LockingProgram::Lock::Reading);
    ASSERT_TRUE(reader.locked());
    program->dialogs.answerNext(true);
    ProgressWatch watch(
        [&](QProgressDialog& dialog) {
            clickStop(dialog);
            reader.release();
        },
        [](QProgressDialog& dialog) { return dialog.value() == dialog.maximum(); });
    click(program->inMain("btndelall"));

    EXPECT_TRUE(watch.shown);
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)},
                            Entry{Kind::Message, QString::fromUtf8(texts::kAllDeleted)}));
    EXPECT_TRUE(program->fileNotes().empty());
    EXPECT_EQ(program->countLine(), texts::countLine(0));
    EXPECT_EQ(program->grid().model()->rowCount(), 0);
    EXPECT_EQ(program->main().notes().count(), 0);
}

TEST(LongWorkTest, DeleteAllRunToItsEndSaysSo) {
    const auto program = programOver(manyNotes(20000));
    program->dialogs.answerNext(true);
    ProgressWatch watch;
    click(program->inMain("btndelall"));
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)},
                            Entry{Kind::Message, QString::fromUtf8(texts::kAllDeleted)}));
    EXPECT_TRUE(program->fileNotes().empty());
    EXPECT_EQ(program->grid().model()->rowCount(), 0);
}

// A step that cannot tell how far the work is - delete-all emptying a table by one statement -
// shows a bar that is only busy, neither standing at nothing nor moving; once the step is over
// the bar shows how far the work is again.
TEST(LongWorkTest, AStepThatCannotTellHowFarShowsABusyBar) {
    ProgressWindow window(0);
    store::WorkProgress progress(100);
    std::atomic<bool> busySeen{false};
    std::atomic<bool> fullSeen{false};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        if (dialog->maximum() == 0) {
            busySeen = true;
        } else if (busySeen && dialog->value() == dialog->maximum()) {
            fullSeen = true;
        }
    });
    look.start(2);
    const auto waitFor = [](const std::atomic<bool>& seen) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    window.run(store::WorkKind::DeleteAll, true, progress, [&] {
        progress.setStepUntold(true);
        waitFor(busySeen);
        progress.setStepUntold(false);
        progress.advance(100);
        waitFor(fullSeen);
    });

    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(fullSeen);
}

// The search is held up by another program's lock, so that the user has the time to stop it.
struct StopSearchCase {
    const char* name;
    const char* button;
    StopWay way;
};

void PrintTo(const StopSearchCase& stop, std::ostream* out) {
    *out << stop.name;
}

class StopSearchTest : public testing::TestWithParam<StopSearchCase> {};

TEST_P(StopSearchTest, CursorStaysNoMessageKeywordBoxEnabled) {
    const auto program = programOver(manyNotes(50));
    program->main().notes().moveTo(7);
    program->main().notes().database().setBusyTimeout(1000);
    click(program->inMain("btnfind"));
    click(program->inSearch("che2"));
    auto& keyword = static_cast<QLineEdit&>(program->inSearch("Edit1"));
    testsupport::typeKeys(keyword, QString::fromUtf8("内容 3"));
    SqliteFile other(program->databasePath());
    other.exec("BEGIN EXCLUSIVE");
    ProgressWatch watch(GetParam().way.stop);
    click(program->inSearch(GetParam().button));
    other.exec("ROLLBACK");

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.label, QString::fromUtf8("正在查找..."));
    EXPECT_TRUE(watch.stopButton);
    EXPECT_TRUE(program->dialogs.shown().empty());
    EXPECT_EQ(program->main().notes().currentRow(), 7);
    EXPECT_TRUE(keyword.isEnabled());

    // The next search runs as ever.
    click(program->inSearch("SpeedButton1"));
    EXPECT_EQ(program->main().notes().currentRow(), 3);
    program->search().close();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StopSearchTest,
    testing::Values(StopSearchCase{"FromTheFirstByClick", "SpeedButton1", kStopWays[0]},
                    StopSearchCase{"TheNextByClick", "SpeedButton2", kStopWays[0]},
                    StopSearchCase{"FromTheFirstByEsc", "SpeedButton1", kStopWays[1]},
                    StopSearchCase{"TheNextByCloseButton", "SpeedButton2", kStopWays[2]}),
    testsupport::CaseName());

// The first count on a file without the note counter cannot be stopped: its window has no
// 取消, and neither Esc nor its close button takes it away. Another program's write lock holds the
// count up a moment; the file is then counted by reading it.
TEST(LongWorkTest, FirstCountShowsProgressWithoutStop) {
    auto program = std::make_unique<ProgramWindows>();
    testsupport::makeNotesFileWithoutCounter(program->databasePath(), manyNotes(30));
    program->progressDelayMs = 0;
    SqliteFile other(program->databasePath());
    other.exec("BEGIN IMMEDIATE");
    bool stillUpAfterEsc = false;
    ProgressWatch watch([&](QProgressDialog& dialog) {
        pressKey(Qt::Key_Escape);
        dialog.windowHandle()->close();
        stillUpAfterEsc = dialog.isVisible();
    });
    program->start();
    other.exec("ROLLBACK");

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.label, QString::fromUtf8("正在统计笔记..."));
    EXPECT_FALSE(watch.stopButton);
    EXPECT_TRUE(stillUpAfterEsc);
    EXPECT_EQ(program->countLine(), texts::countLine(30));
    EXPECT_TRUE(program->dialogs.shown().empty());
}

// While the work runs no other command can start: keys and clicks go nowhere, and the main
// window does not close.
TEST(LongWorkTest, NoCommandStartsWhileWorkRuns) {
    const auto program = programOver(manyNotes(20));
    program->main().notes().database().setBusyTimeout(500);
    SqliteFile other(program->databasePath());
    other.exec("BEGIN EXCLUSIVE");
    program->dialogs.answerNext(true);
    bool editorOpened = false;
    bool mainClosed = false;
    ProgressWatch watch([&](QProgressDialog&) {
        click(program->grid());
        QTest::keyClick(program->main().windowHandle(), Qt::Key_A);
        click(program->inMain("btnedit"));
        program->main().windowHandle()->close();
        editorOpened = program->editor().isVisible();
        mainClosed = !program->main().isVisible();
    });
    click(program->inMain("btndelall"));
    other.exec("ROLLBACK");

    EXPECT_TRUE(watch.shown);
    EXPECT_FALSE(editorOpened);
    EXPECT_FALSE(mainClosed);
    // Only the delete-all's question: the close question never came, the failure is silent.
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)}));
    EXPECT_EQ(program->fileNotes().size(), 20u);
}

// Work that ends within the delay shows no window at all: small files look as ever.
TEST(LongWorkTest, QuickWorkShowsNoWindow) {
    const auto program = programOver(manyNotes(30), ProgressWindow::kDefaultDelayMs);
    ProgressWatch watch;
    program->dialogs.answerNext(true);
    click(program->inMain("btnfind"));
    testsupport::typeKeys(program->inSearch("Edit1"), QStringLiteral("笔记29"));
    click(program->inSearch("SpeedButton1"));
    program->search().close();
    click(program->inMain("btndelall"));
    EXPECT_FALSE(watch.shown);
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)},
                            Entry{Kind::Message, QString::fromUtf8(texts::kAllDeleted)}));
}

// The confirm of a note of megabytes writes it behind the progress window, which says so and
// cannot be stopped: another program's lock holds the write up until the window is there,
// then lets it go. The note is written whole; with the lock kept past the write's wait, the
// write fails as any does, the editor keeping its text and the file its note.
struct LargeWriteCase {
    const char* name;
    bool lockLetGo;
    // A letter typed at the end of the content too, which is then converted and written.
    bool contentTyped;
};

void PrintTo(const LargeWriteCase& each, std::ostream* out) {
    *out << each.name;
}

class LargeWriteTest : public testing::TestWithParam<LargeWriteCase> {};

TEST_P(LargeWriteTest, GoesBehindTheProgressWindow) {
    const std::string large(5'000'000, 'x');
    const auto program = programOver({{"小", "small"}, {"大", large}});
    pressKey(Qt::Key_Down);
    click(program->inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->editor().isVisible(); }, 20'000));
    testsupport::retype(program->editorTitle(), QString::fromUtf8("大的"));
    const std::string written = GetParam().contentTyped ? large + "y" : large;
    if (GetParam().contentTyped) {
        testsupport::clickInto(program->editorContent());
        pressKey(Qt::Key_End, Qt::ControlModifier);
        testsupport::typeKeys(QStringLiteral("y"));
    }

    program->main().notes().database().setBusyTimeout(1000);
    SqliteFile other(program->databasePath());
    other.exec("BEGIN IMMEDIATE");
    bool stillUpAfterEsc = false;
    ProgressWatch watch(
        [&](QProgressDialog& dialog) {
            pressKey(Qt::Key_Escape);
            stillUpAfterEsc = dialog.isVisible();
            if (GetParam().lockLetGo) {
                other.exec("ROLLBACK");
            }
        },
        [](QProgressDialog& dialog) {
            return dialog.labelText() == QString::fromUtf8("正在写入这条笔记...");
        });
    click(program->inEditor("BitBtn1"));
    if (!GetParam().lockLetGo) {
        other.exec("ROLLBACK");
    }

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.label, QString::fromUtf8("正在写入这条笔记..."));
    EXPECT_FALSE(watch.stopButton);
    EXPECT_TRUE(stillUpAfterEsc);
    if (GetParam().lockLetGo) {
        EXPECT_THAT(program->dialogs.shown(),
                    ElementsAre(Entry{Kind::Message, QString::fromUtf8(texts::kModified)}));
        EXPECT_EQ(program->fileNotes(), (std::vector<Note>{{"小", "small"}, {"大的", written}}));
        EXPECT_FALSE(program->editor().isVisible());
    } else {
        EXPECT_THAT(
            program->dialogs.shown(),
            ElementsAre(Entry{Kind::Message, QString::fromStdString(
                                                 texts::writeFailedBecause(texts::kBecauseBusy))}));
        EXPECT_EQ(program->fileNotes(), (std::vector<Note>{{"小", "small"}, {"大", large}}));
        EXPECT_TRUE(program->editor().isVisible());
        EXPECT_EQ(program->editorTitle().text(), QString::fromUtf8("大的"));
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, LargeWriteTest,
                         testing::Values(LargeWriteCase{"LetGoOnceTheWindowIsUp", true, false},
                                         LargeWriteCase{"ContentTypedInToo", true, true},
                                         LargeWriteCase{"KeptPastTheWait", false, false}),
                         testsupport::CaseName());

// The delete of a note of megabytes goes behind the progress window too, once the question
// is answered: another program's lock holds it up until the window is there.
TEST(LongWorkTest, ADeleteOfANoteOfMegabytesGoesBehindTheProgressWindow) {
    const std::string large(5'000'000, 'x');
    const auto program = programOver({{"小", "small"}, {"大", large}});
    pressKey(Qt::Key_Down);
    program->main().notes().database().setBusyTimeout(1000);
    SqliteFile other(program->databasePath());
    other.exec("BEGIN IMMEDIATE");
    ProgressWatch watch([&](QProgressDialog&) { other.exec("ROLLBACK"); });
    program->dialogs.answerNext(true);
    click(program->inMain("btndel"));

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.label, QString::fromUtf8("正在删除..."));
    EXPECT_FALSE(watch.stopButton);
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromStdString(texts::askDelete("大"))},
                            Entry{Kind::Message, QString::fromUtf8(texts::kDeleted)}));
    EXPECT_EQ(program->fileNotes(), (std::vector<Note>{{"小", "small"}}));
}

}  // namespace
