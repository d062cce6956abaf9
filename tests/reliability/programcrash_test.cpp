// Crash consistency of the real program. Its windows, driven as a user drives them by a process
// of their own (programdriver), are killed outright while they make a step of a given kind: an
// add, a modify, a refused add that a click in the grid then writes, a delete, delete-all of a
// file past its first batch of a thousand, a long search. The file left must pass SQLite's
// integrity check, hold every note whose success the windows had shown with exactly its text,
// and hold the step under way whole or not at all; the program then starts over it as a user
// starts it after a crash.
//
// The kill moment is drawn from the case's seed and the step's kind: a delay after the driver
// said it is about to give the input that makes the step's write, evenly from none to a little
// more than such a step lasts on a developer's machine, so that most kills land inside the
// write and some just after it (on a slower machine, or under the sanitizers, all inside).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTableView>
#include <QThread>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "programwindows.h"
#include "programworkload.h"
#include "reportingprocess.h"
#include "sqlitefile.h"
#include "windowtexts.h"

namespace {

using reliability::FileNotes;
using reliability::ProgramStep;
using reliability::ProgramWorkload;
using testsupport::ProgramWindows;
using Kind = ProgramStep::Kind;

constexpr std::uint32_t kSeedsPerKind = 10;

struct Trial {
    Kind kind;
    std::uint32_t seed;
};

void PrintTo(const Trial& trial, std::ostream* out) {
    *out << reliability::nameOf(trial.kind) << " seed " << trial.seed;
}

// The longest delay before the kill: a little more than the step's write lasts, from the
// input to the windows' word that it is done. An add or a modify takes about 3 ms (its
// commit comes within the first), a settle 2 ms, a delete 1.5 ms, delete-all of 20,000 notes
// 50 ms, a search through them 11 ms.
int mostDelayUs(Kind kind) {
    switch (kind) {
        case Kind::Add:
        case Kind::Modify:
        case Kind::Settle:
            return 3000;
        case Kind::Delete:
            return 2500;
        case Kind::DeleteAll:
            return 60000;
        case Kind::Search:
            return 15000;
    }
    return 0;
}

std::vector<Trial> allTrials() {
    std::vector<Trial> trials;
    for (const Kind kind :
         {Kind::Add, Kind::Modify, Kind::Settle, Kind::Delete, Kind::DeleteAll, Kind::Search}) {
        for (std::uint32_t seed = 1; seed <= kSeedsPerKind; ++seed) {
            trials.push_back({kind, seed});
        }
    }
    return trials;
}

std::string trialName(const testing::TestParamInfo<Trial>& trial) {
    return std::string(reliability::nameOf(trial.param.kind)) + "_" +
           std::to_string(trial.param.seed);
}

int stepsDone(const std::vector<QByteArray>& lines) {
    int done = 0;
    for (const QByteArray& line : lines) {
        if (line == "done " + QByteArray::number(done)) {
            ++done;
        }
    }
    return done;
}

std::string failureOf(const std::vector<QByteArray>& lines) {
    for (const QByteArray& line : lines) {
        if (line.startsWith("failed")) {
            return line.toStdString();
        }
    }
    return "the driver said nothing of a failure";
}

class ProgramCrashTest : public testing::TestWithParam<Trial> {};

TEST_P(ProgramCrashTest, KilledProgramLeavesAWholeFileWithEveryStepItShowedDone) {
    const Trial trial = GetParam();
    ProgramWindows program;
    const std::string path = program.databasePath();
    testsupport::makeNotesFile(path, ProgramWorkload::startingNotes(trial.kind));
    const ProgramWorkload workload(trial.seed, trial.kind);
    const int last = static_cast<int>(workload.steps().size()) - 1;

    std::seed_seq momentSeed{trial.seed, static_cast<std::uint32_t>(trial.kind)};
    std::mt19937 moment(momentSeed);
    const int delayUs = std::uniform_int_distribution<int>(0, mostDelayUs(trial.kind))(moment);
    int done = 0;
    {
        reliability::ReportingProcess driver(
            QStringLiteral(PROGRAMDRIVER_PATH),
            {QString::fromStdString(std::filesystem::path(path).parent_path().string()),
             QString::number(trial.seed), QString::fromLatin1(reliability::nameOf(trial.kind))});
        ASSERT_TRUE(driver.waitFor("ready")) << failureOf(driver.lines());
        ASSERT_TRUE(driver.waitFor("begin " + QByteArray::number(last)))
            << failureOf(driver.lines());
        QThread::usleep(delayUs);
        driver.kill();
        ASSERT_TRUE(driver.killed())
            << "the driver ended before the kill: " << failureOf(driver.lines());
        done = stepsDone(driver.lines());
    }
    ASSERT_GE(done, last) << "steps before the last were not all done";
    const bool lastDone = done > last;
    const bool journalLeft = std::filesystem::exists(path + "-journal");

    // The program starts first, as after a crash: its store rolls back a write left half done.
    program.start();
    EXPECT_THAT(program.dialogs.shown(), testing::IsEmpty());

    testsupport::SqliteFile file(path);
    EXPECT_EQ(file.query("PRAGMA integrity_check"),
              (std::vector<std::vector<std::optional<std::string>>>{{"ok"}}));
    const FileNotes inFile = file.notes();
    const FileNotes before = workload.notesAfter(static_cast<std::size_t>(last));
    const FileNotes after = workload.notesAfter(static_cast<std::size_t>(last) + 1);
    if (lastDone) {
        EXPECT_TRUE(inFile == after) << "the windows said the step was done; the file lacks it";
    } else {
        EXPECT_TRUE(inFile == before || inFile == after)
            << "the file holds part of the step: " << inFile.size() << " notes, before "
            << before.size() << ", after " << after.size();
    }
    std::cout << reliability::nameOf(trial.kind) << " seed " << trial.seed << ": killed " << delayUs
              << " us into the last step, "
              << (lastDone      ? "after the windows said it was done"
                  : journalLeft ? "in the middle of its write (journal left)"
                                : "before the windows said it was done")
              << (before == after   ? "; a step that writes nothing"
                  : inFile == after ? "; the file holds the step"
                                    : "; the file holds none of it")
              << '\n';
    const auto count = static_cast<int>(inFile.size());
    EXPECT_EQ(program.countLine(), testsupport::texts::countLine(count));
    EXPECT_EQ(program.grid().model()->rowCount(), count);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProgramCrashTest, testing::ValuesIn(allTrials()), trialName);

}  // namespace
