// Long work on a large file: delete-all, a search and the first count run while the windows
// stay alive, behind a busy pointer and a progress window that says what is being done; the
// user can stop delete-all and a search, and stopping loses nothing. The progress window's
// delay is shortened to nothing, so that files of a few ten thousand notes show it; where the
// work would end before the user could press 取消, another program's lock holds it up.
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

#include <functional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "programwindows.h"
#include "readable.h"
#include "sqlitefile.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::Note;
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
        if (dialog == nullptr || !dialog->isVisible()) {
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

void pressStop(QProgressDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
}

std::unique_ptr<ProgramWindows> programOver(const std::vector<Note>& notes, int delayMs = 0) {
    auto program = std::make_unique<ProgramWindows>();
    testsupport::makeNotesFile(program->databasePath(), notes);
    program->progressDelayMs = delayMs;
    program->start();
    return program;
}

TEST(LongWorkTest, DeleteAllStoppedHalfWayKeepsEveryNote) {
    const std::vector<Note> notes = manyNotes(100000);
    const auto program = programOver(notes);
    const std::string countLine = program->countLine();
    program->dialogs.answerNext(true);
    // Stopped once the bar shows that notes have gone: they come back with the rollback.
    ProgressWatch watch(pressStop, [](QProgressDialog& dialog) { return dialog.value() > 0; });
    program->main().btndelallClick();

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
    EXPECT_EQ(program->main().notes().count(), 100000);
    EXPECT_EQ(program->grid().model()->rowCount(), 100000);
    EXPECT_EQ(program->fileNotes().size(), notes.size());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LongWorkTest, DeleteAllRunToItsEndSaysSo) {
    const auto program = programOver(manyNotes(20000));
    program->dialogs.answerNext(true);
    ProgressWatch watch;
    program->main().btndelallClick();
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)},
                            Entry{Kind::Message, QString::fromUtf8(texts::kAllDeleted)}));
    EXPECT_TRUE(program->fileNotes().empty());
    EXPECT_EQ(program->grid().model()->rowCount(), 0);
}

// The search is held up by another program's lock, so that the user has the time to stop it.
struct StopSearchCase {
    const char* name;
    const char* button;
};

void PrintTo(const StopSearchCase& stop, std::ostream* out) {
    *out << stop.name;
}

class StopSearchTest : public testing::TestWithParam<StopSearchCase> {};

TEST_P(StopSearchTest, CursorStaysNoMessageKeywordBoxEnabled) {
    const auto program = programOver(manyNotes(50));
    program->main().notes().moveTo(7);
    program->main().notes().database().setBusyTimeout(1000);
    Tfin& search = program->search();
    search.findChild<QRadioButton*>("che2")->setChecked(true);
    auto* keyword = search.findChild<QLineEdit*>("Edit1");
    keyword->setText("内容 3");
    SqliteFile other(program->databasePath());
    other.exec("BEGIN EXCLUSIVE");
    ProgressWatch watch(pressStop);
    search.findChild<QToolButton*>(GetParam().button)->click();
    other.exec("ROLLBACK");

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.label, QString::fromUtf8("正在查找..."));
    EXPECT_TRUE(watch.stopButton);
    EXPECT_TRUE(program->dialogs.shown().empty());
    EXPECT_EQ(program->main().notes().currentRow(), 7);
    EXPECT_TRUE(keyword->isEnabled());

    // The next search runs as ever.
    search.findChild<QToolButton*>("SpeedButton1")->click();
    EXPECT_EQ(program->main().notes().currentRow(), 3);
}

INSTANTIATE_TEST_SUITE_P(Buttons, StopSearchTest,
                         testing::Values(StopSearchCase{"FromTheFirst", "SpeedButton1"},
                                         StopSearchCase{"TheNext", "SpeedButton2"}),
                         testsupport::CaseName());

// The first count on a file without the note counter cannot be stopped: its window has no
// 取消 and Esc leaves it up. Another program's write lock holds the count up a moment; the file
// is then counted by reading it.
TEST(LongWorkTest, FirstCountShowsProgressWithoutStop) {
    auto program = std::make_unique<ProgramWindows>();
    testsupport::makeNotesFileWithoutCounter(program->databasePath(), manyNotes(30));
    program->progressDelayMs = 0;
    SqliteFile other(program->databasePath());
    other.exec("BEGIN IMMEDIATE");
    bool stillUpAfterEsc = false;
    ProgressWatch watch([&](QProgressDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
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
        QTest::keyClick(&program->grid(), Qt::Key_A);
        QTest::mouseClick(program->main().findChild<QToolButton*>("btnedit"), Qt::LeftButton);
        program->main().close();
        editorOpened = program->editor().isVisible();
        mainClosed = !program->main().isVisible();
    });
    program->main().btndelallClick();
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
    Tfin& search = program->search();
    search.findChild<QLineEdit*>("Edit1")->setText("笔记29");
    search.findChild<QToolButton*>("SpeedButton1")->click();
    program->main().btndelallClick();
    EXPECT_FALSE(watch.shown);
    EXPECT_THAT(program->dialogs.shown(),
                ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(texts::kAskDeleteAll)},
                            Entry{Kind::Message, QString::fromUtf8(texts::kAllDeleted)}));
}

}  // namespace
