// Crash consistency. A process writing notes through the store (adds, modifies, deletes) is
// killed outright at a moment drawn from the case's seed. The file it leaves must pass SQLite's
// integrity check, hold every note whose write had returned with exactly its text and none
// that a returned delete removed - the one write under way when the kill came may have
// happened or not, but not in part - and open in the store and in the program's windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QThread>

#include "Unit1.h"
#include "database.h"
#include "notetable.h"
#include "programwindows.h"
#include "reportingprocess.h"
#include "sqlitefile.h"
#include "windowtexts.h"
#include "workload.h"

namespace {

using reliability::NoteMap;
using reliability::Workload;
using testsupport::ProgramWindows;
using testsupport::SqliteFile;

constexpr int kTrials = 100;
// More writes than a writer gets through before it is killed.
constexpr int kWritesPerRun = 1000;
// The kill comes after the writer has reported up to this many writes returned...
constexpr int kMostWritesBeforeKill = 12;
// ...and up to this long after that report, which covers the next write's run.
constexpr int kMostDelayUs = 20000;

// The writer process and the writes it reported as returned.
class Writer {
public:
    Writer(const std::string& path, std::uint32_t seed)
        : process_(QStringLiteral(NOTEWRITER_PATH),
                   {QString::fromStdString(path), QString::number(seed),
                    QString::number(kWritesPerRun)}) {}

    // Waits for the line "ready" or "done N"; false when the writer ends first.
    bool waitFor(const QByteArray& line) { return process_.waitFor(line); }
    void kill() { process_.kill(); }
    bool killed() const { return process_.killed(); }

    int writesReturned() const { return static_cast<int>(reports().size()); }
    bool reportsInOrder() const {
        const std::vector<QByteArray> done = reports();
        for (std::size_t i = 0; i < done.size(); ++i) {
            if (done[i].mid(5).toInt() != static_cast<int>(i)) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<QByteArray> reports() const {
        std::vector<QByteArray> done;
        for (const QByteArray& line : process_.lines()) {
            if (line.startsWith("done ")) {
                done.push_back(line);
            }
        }
        return done;
    }

    reliability::ReportingProcess process_;
};

NoteMap notesInFile(SqliteFile& file) {
    NoteMap notes;
    for (const auto& row : file.query(R"(SELECT "题目", "内容" FROM c)")) {
        notes.emplace(row[0].value_or(""), row[1].value_or(""));
    }
    return notes;
}

// A short account of how two sets of notes differ, for a failure message.
std::string difference(const NoteMap& file, const NoteMap& expected) {
    std::string account;
    for (const auto& [title, content] : expected) {
        const auto found = file.find(title);
        if (found == file.end()) {
            account += " missing '" + title + "';";
        } else if (found->second != content) {
            account += " '" + title + "' holds other text (" +
                       std::to_string(found->second.size()) + " bytes, not " +
                       std::to_string(content.size()) + ");";
        }
    }
    for (const auto& [title, content] : file) {
        if (!expected.contains(title)) {
            account += " unexpected '" + title + "';";
        }
    }
    return account;
}

QString forDisplay(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class CrashTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(CrashTest, KilledWriterLeavesAWholeFileWithEveryReturnedWrite) {
    const std::uint32_t seed = GetParam();
    ProgramWindows program;
    const std::string path = program.databasePath();
    testsupport::makeNotesFile(path, Workload::startingNotes());

    std::mt19937 moment(seed);
    const int reportsBeforeKill =
        std::uniform_int_distribution<int>(0, kMostWritesBeforeKill)(moment);
    const int delayUs = std::uniform_int_distribution<int>(0, kMostDelayUs)(moment);
    int returned = 0;
    bool journalLeft = false;
    {
        Writer writer(path, seed);
        ASSERT_TRUE(writer.waitFor("ready")) << "the writer never opened the file";
        if (reportsBeforeKill > 0) {
            ASSERT_TRUE(writer.waitFor("done " + QByteArray::number(reportsBeforeKill - 1)))
                << "the writer ended before its write " << reportsBeforeKill;
        }
        QThread::usleep(delayUs);
        writer.kill();
        ASSERT_TRUE(writer.killed()) << "the writer ended before the kill";
        ASSERT_TRUE(writer.reportsInOrder());
        returned = writer.writesReturned();
        journalLeft = std::filesystem::exists(path + "-journal");
    }
    std::cout << "seed " << seed << ": killed after " << returned << " returned writes, "
              << (journalLeft ? "in the middle of a write (journal left)\n" : "between writes\n");

    Workload replay(seed);
    for (int i = 0; i < returned; ++i) {
        replay.next();
    }
    const NoteMap returnedNotes = replay.notes();
    replay.next();
    const NoteMap withWriteUnderWay = replay.notes();

    // The program starts on the file first, as a user would after the crash: its store is
    // the first connection, and rolls back what the killed write left half done.
    program.start();
    EXPECT_THAT(program.dialogs.shown(), testing::IsEmpty());

    SqliteFile file(path);
    EXPECT_EQ(file.query("PRAGMA integrity_check"),
              (std::vector<std::vector<std::optional<std::string>>>{{"ok"}}));
    const NoteMap inFile = notesInFile(file);
    EXPECT_EQ(file.query("SELECT count(*) FROM c")[0][0], std::to_string(inFile.size()))
        << "two notes share a title";
    EXPECT_TRUE(inFile == returnedNotes || inFile == withWriteUnderWay)
        << "against the returned writes:" << difference(inFile, returnedNotes)
        << "\nwith the write under way:" << difference(inFile, withWriteUnderWay);

    const auto count = static_cast<int>(inFile.size());
    EXPECT_EQ(program.countLine(), testsupport::texts::countLine(count));
    EXPECT_EQ(program.grid().model()->rowCount(), count);
    const auto first = file.query(R"(SELECT "内容" FROM c ORDER BY rowid LIMIT 1)");
    EXPECT_EQ(program.content().shownText(),
              first.empty() ? QString() : forDisplay(first[0][0].value_or("")));

    // A store of its own reads every note whole and takes the next write.
    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    EXPECT_EQ(table1.count(), count);
    for (const auto& [title, content] : inFile) {
        ASSERT_TRUE(table1.findTitle(title)) << title;
        EXPECT_EQ(table1.fieldText(1), content) << title;
    }
    table1.append();
    table1.setField("题目", "恢复之后");
    table1.setField("内容", "after the crash");
    table1.post();
    EXPECT_EQ(notesInFile(file).at("恢复之后"), "after the crash");
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrashTest, testing::Range<std::uint32_t>(1, kTrials + 1));

}  // namespace
