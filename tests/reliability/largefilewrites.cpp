// The writes that only a large file shows: delete-all of a table emptied at once, and of one
// with a trigger of its own, past its first batch of a thousand, in a transaction that
// outgrows SQLite's page cache, so that pages reach the file before the commit; the same stopped
// halfway by 取消, which rolls those pages back; the first count of a file without the counter;
// the counter mended while the rows are read; and a modify of a note of megabytes, checked and
// read back where the file holds it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <string>

#include "Unit1.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "userinput.h"
#include "windowtexts.h"
#include "writesteps.h"

namespace faultmatrix {

namespace {

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testsupport::SqliteFile;
using Kind = testsupport::ScriptedDialogs::Kind;

// Some hundreds: more than the program reads at start (512), fewer than twice that, so that
// going to the last note reads every row between.
constexpr int kHundredsOfNotes = 800;
constexpr int kCounterShortBy = 10;

// Notes of some hundred bytes each: the file takes about 1,500 pages, three times what SQLite's
// page cache holds by default.
void insertNotes(SqliteFile& file, int count) {
    file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(count) +
              ") INSERT INTO c (\"题目\", \"内容\") SELECT '笔记' || i, '第' || i || "
              "'条笔记' || char(13, 10) || replace(hex(zeroblob(120)), '00', printf('%02d', i % "
              "100)) FROM n");
}

void makeFileOf(const std::string& path, int count, bool withCounter) {
    testsupport::makeNotesFileWithoutCounter(path);
    SqliteFile file(path);
    insertNotes(file, count);
    if (withCounter) {
        file.exec(store::createRowCounter());
    }
}

void lookAtTheWindow(const RunningProgram& program) {
    program.grid().viewport()->repaint();
    QCoreApplication::processEvents();
}

// The progress window, once it is on screen where the user can reach it.
QProgressDialog* progressWindowShown() {
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || dialog->windowHandle() == nullptr ||
        !dialog->windowHandle()->isExposed()) {
        return nullptr;
    }
    return dialog;
}

}  // namespace

void makeLargeFile(const std::string& path) {
    makeFileOf(path, kLargeFileNotes, true);
}

void makeLargeFileWithoutCounter(const std::string& path) {
    makeFileOf(path, kLargeFileNotes, false);
}

void makeLargeFileWithATriggerOfItsOwn(const std::string& path) {
    makeLargeFile(path);
    SqliteFile(path).exec("CREATE TRIGGER watched AFTER DELETE ON c BEGIN SELECT 1; END");
}

// Each delete runs a join of 1,600 rows: deleting every note lasts a few tenths of a second,
// and the bar, which moves every 50 ms, shows it halfway in time to stop it.
void makeLargeFileWithSlowDeletes(const std::string& path) {
    makeLargeFile(path);
    SqliteFile file(path);
    file.exec("CREATE TABLE slowness (x)");
    file.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "INSERT INTO slowness SELECT i FROM n");
    file.exec(
        "CREATE TRIGGER slow_delete AFTER DELETE ON c "
        "BEGIN SELECT count(*) FROM slowness a, slowness b; END");
}

namespace {

// Some megabytes of lines, more than the windows read with the rest of a record.
std::string megabytesOf(const std::string& line) {
    std::string content;
    for (int number = 1; content.size() < 4'500'000; ++number) {
        content += line + std::to_string(number) + "\r\n";
    }
    return content;
}

}  // namespace

void makeFileWithANoteOfMegabytes(const std::string& path) {
    std::vector<Note> notes = startingNotes();
    notes[kTargetRow].second = megabytesOf("一条很长的笔记的一行 a line of a long note ");
    testsupport::makeNotesFile(path, notes);
}

void openNoteOfMegabytesForModify(WriteRun& run) {
    RunningProgram& program = run.ensureProgram();
    program.clickRow(kTargetRow);
    program.openEditor(EditorMode::Modify, u"改过的长笔记"_s, u"改过的内容"_s);
}

void startWithProgressAtOnce(WriteRun& run) {
    if (!run.program) {
        run.program.emplace(run.folder, 0);
    }
}

// Done: stopped, the question the only box, and every note there. Failed: the work failed
// before the stop could come, silently as delete-all fails, and every note there too.
Told deleteAllStoppedHalfway(WriteRun& run) {
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    const std::size_t boxesBefore = program.dialogs.shown().size();
    const QString countLineBefore = program.countLine();
    const int countBefore = notes.count();

    bool stopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = progressWindowShown();
        if (stopped || dialog == nullptr || dialog->value() < dialog->maximum() / 2) {
            return;
        }
        stopped = true;
        testsupport::click(*dialog->findChild<QPushButton*>());
    });
    watch.start(2);
    program.dialogs.answerNext(true);
    testsupport::click(program.inMain("btndelall"));
    program.dialogs.forgetAnswers();
    watch.stop();
    lookAtTheWindow(program);

    expectWindowsShowStore(program);
    EXPECT_THAT(
        boxesSince(program, boxesBefore),
        ElementsAre(Entry{Kind::Confirm, QString::fromUtf8(testsupport::texts::kAskDeleteAll)}));
    EXPECT_EQ(notes.count(), countBefore);
    EXPECT_EQ(program.countLine(), countLineBefore);
    return stopped ? Told::Done : Told::Failed;
}

void makeFileWithCounterTooLow(const std::string& path) {
    makeFileOf(path, kHundredsOfNotes, true);
    SqliteFile(path).exec("UPDATE c_count SET n = n - " + std::to_string(kCounterShortBy));
}

// Done: the grid shows every note the file holds. The user is told nothing either way, and
// the count line keeps what it said: only the user's writes rewrite it. A fault that keeps the
// last rows from being read fails the write.
Told startAndGoToLastNote(WriteRun& run) {
    if (startProgram(run) == Told::Failed) {
        return Told::Failed;
    }
    RunningProgram& program = *run.program;
    const QString countLineAtStart = program.countLine();
    program.goToLastNote();
    lookAtTheWindow(program);

    const store::NoteTable& notes = program.main().notes();
    expectWindowsShowStore(program);
    EXPECT_THAT(program.dialogs.shown(), testing::IsEmpty());
    EXPECT_EQ(program.countLine(), countLineAtStart);
    return notes.count() == kHundredsOfNotes ? Told::Done : Told::Failed;
}

}  // namespace faultmatrix
