// The fault matrix: every write a user makes through the program (writepaths.h), failed at
// each of its file operations in turn by each fault the fault VFS makes - an I/O error that
// lasts or that fails one call only, a disk that stays full, a sync that fails and loses the
// writes it was to write, a power cut that loses every unsynced write or only some of them. At
// every failure point:
// - the write's handler does what it must whichever way the write went (checked by the
//   write itself), and the program goes on running;
// - the file, read through a connection of its own (after the program ended and the power
//   cut, in that mode; under the other faults while the program still runs, so that the
//   user's retry can follow in it), passes SQLite's integrity check and holds the whole write
//   or none of it, every note written before as it was; a write the user was told was done
//   is in it;
// - with the fault gone, the same action (in the program as the failure left it, or in the
//   program started again after a power cut or a write that ended it) goes through and leaves
//   the file a run without a fault leaves.
// A path is first run without a fault to count its operations and to see what it writes.
// Each cell (write × fault) is a test of its own, so that they run side by side; the table of
// what happened is printed when the tests end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableView>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1.h"
#include "faultvfs.h"
#include "notetable.h"
#include "readonly.h"
#include "runningprogram.h"
#include "sqlitefile.h"
#include "tempdir.h"
#include "userinput.h"
#include "windowtexts.h"
#include "writepaths.h"
#include "writesteps.h"

namespace {

using faultmatrix::FileState;
using faultmatrix::integrityOf;
using faultmatrix::readFileState;
using faultmatrix::Told;
using faultmatrix::WritePath;
using faultmatrix::WriteRun;
using testsupport::FaultVfs;
using testsupport::TempDir;
using Fault = FaultVfs::Fault;

using Duration = FaultVfs::Duration;

// A write of more file operations than this is failed at this many of them, evenly spread. A
// build may ask for fewer (the Windows build does: under wine every run costs ten times more).
#ifndef FAULT_MATRIX_MOST_POINTS
#define FAULT_MATRIX_MOST_POINTS 200
#endif
constexpr int kMostFailurePoints = FAULT_MATRIX_MOST_POINTS;
// Failing failure points after which a cell stops: enough to show the pattern.
constexpr int kMostFailingPoints = 3;
// A power cut that keeps some of the unsynced writes is drawn from this many seeds at each
// failure point, at fewer points than the other faults (evenly spread): each draw is a run of
// its own, and the points between the syncs draw from the same cache.
constexpr int kSeedsPerPoint = 3;
constexpr int kMostSeededPoints = std::min(40, kMostFailurePoints);

// How a cell fails the write, and how the machine comes back from it.
struct FaultMode {
    const char* name;
    Fault fault;
    Duration duration;
    // The program ends and the power goes after the write; else the fault is removed and the
    // program goes on.
    bool powerCut;
    // Draws of the writes a power cut keeps at each failure point; 0: it keeps none.
    int seeds;
    int mostPoints;
    // Failed at calls of this kind alone, each in turn: at any other call it waits for the
    // next of them.
    std::optional<FaultVfs::Call> onlyAt;
};

const FaultMode kFaultModes[] = {
    {"IoError", Fault::IoError, Duration::Persistent, false, 0, kMostFailurePoints, {}},
    {"IoErrorOnce", Fault::IoError, Duration::Transient, false, 0, kMostFailurePoints, {}},
    {"DiskFull", Fault::DiskFull, Duration::Persistent, false, 0, kMostFailurePoints, {}},
    {"SyncLosesWrites", Fault::SyncLosesWrites, Duration::Transient, false, 0, kMostFailurePoints,
     FaultVfs::Call::Sync},
    // The journal's folder synced once the journal is gone, after the commit.
    {"FolderSyncFails", Fault::FolderSyncFails, Duration::Transient, false, 0, kMostFailurePoints,
     FaultVfs::Call::SyncFolder},
    {"PowerLoss", Fault::PowerLoss, Duration::Persistent, true, 0, kMostFailurePoints, {}},
    {"PowerLossKeepingSome",
     Fault::PowerLoss,
     Duration::Persistent,
     true,
     kSeedsPerPoint,
     kMostSeededPoints,
     {}},
};

struct Cell {
    const WritePath* path;
    const FaultMode* mode;
};

void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.path->name << " under " << cell.mode->name;
}

std::string cellName(const testing::TestParamInfo<Cell>& cell) {
    return std::string(cell.param.path->name) + "_" + cell.param.mode->name;
}

std::vector<Cell> allCells() {
    std::vector<Cell> cells;
    for (const WritePath& path : faultmatrix::writePaths()) {
        for (const FaultMode& mode : kFaultModes) {
            cells.push_back({&path, &mode});
        }
    }
    return cells;
}

// What the file held after a failure point.
enum class Holds { WholeWrite, NoneOfIt, Neither };

void PrintTo(Holds holds, std::ostream* out) {
    *out << (holds == Holds::WholeWrite ? "the whole write"
             : holds == Holds::NoneOfIt ? "none of the write"
                                        : "part of the write");
}

// What happened over a cell's failure points.
struct Tally {
    int operations = 0;
    int candidates = 0;  // the operations the fault can be set on
    int points = 0;      // the failure points chosen
    int tried = 0;       // runs: a point with a seed each is a run for each
    int seeds = 0;
    int hit = 0;  // points at which the fault failed a call at all
    int toldDone = 0;
    int toldFailed = 0;
    int wholeWrite = 0;
    int noneOfIt = 0;
    int neither = 0;
    int triedAgain = 0;
    int doneAgain = 0;
};

// The matrix as a table, one row per cell run in this process, printed when the tests end.
class MatrixTable : public testing::Environment {
public:
    static void add(const Cell& cell, const Tally& tally) {
        std::ostringstream row;
        const bool sampled = tally.points < tally.candidates;
        const bool stopped = tally.tried < tally.points * std::max(tally.seeds, 1);
        // "40 of 155 operations (evenly sampled), 3 seeds each: 120 runs"
        row << "| " << cell.path->name << " | " << cell.mode->name << " | " << tally.points
            << " of " << tally.operations << " operations"
            << (tally.candidates < tally.operations
                    ? " (its " + std::to_string(tally.candidates) +
                          (cell.mode->onlyAt == FaultVfs::Call::SyncFolder ? " folder syncs)"
                                                                           : " syncs)")
                    : "")
            << (sampled ? " (evenly sampled)" : "")
            << (tally.seeds > 0 ? ", " + std::to_string(tally.seeds) + " seeds each" : "") << ": "
            << tally.tried << " runs" << (stopped ? " (stopped at a failure)" : "") << " | "
            << tally.hit << " | " << tally.toldDone << " | " << tally.toldFailed << " | "
            << tally.wholeWrite << " | " << tally.noneOfIt << " | "
            << (tally.neither == 0 ? "held" : "BROKEN " + std::to_string(tally.neither)) << " | "
            << tally.doneAgain << " of " << tally.triedAgain << " |";
        rows().push_back(row.str());
    }

    void TearDown() override {
        if (rows().empty()) {
            return;
        }
        std::cout << "\nFault matrix: each write failed at each failure point (a file operation "
                     "it makes, counted in a run without a fault)\n"
                  << "| write | fault | failure points tried | fault hit | told done | "
                     "told failed | file: whole write | file: none of it | all or nothing | "
                     "done when tried again |\n"
                  << "|---|---|---|---|---|---|---|---|---|---|\n";
        for (const std::string& row : rows()) {
            std::cout << row << '\n';
        }
        std::cout << std::flush;
    }

private:
    static std::vector<std::string>& rows() {
        static std::vector<std::string> collected;
        return collected;
    }
};

[[maybe_unused]] testing::Environment* const kMatrixTable =
    testing::AddGlobalTestEnvironment(new MatrixTable);

// The numbers of the operations the mode may fail (every one, or those of its kind), or `most`
// of them evenly spread from the first to the last.
std::vector<int> failurePoints(const std::vector<FaultVfs::Operation>& operations,
                               const FaultMode& mode, int most) {
    std::vector<int> candidates;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        if (!mode.onlyAt || operations[i].call == *mode.onlyAt) {
            candidates.push_back(static_cast<int>(i) + 1);
        }
    }
    const auto count = static_cast<long long>(candidates.size());
    if (count <= most) {
        return candidates;
    }
    std::vector<int> points;
    for (int i = 0; i < most; ++i) {
        points.push_back(candidates[static_cast<std::size_t>(i * (count - 1) / (most - 1))]);
    }
    return points;
}

bool toldOfDiskErrorAfterWrite(const faultmatrix::RunningProgram& program) {
    const auto& boxes = program.dialogs.shown();
    return std::find(boxes.begin(), boxes.end(), faultmatrix::diskErrorAfterWriteWarning()) !=
           boxes.end();
}

// Failed checks of the running test so far.
int failuresSoFar() {
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

std::string describeState(const FileState& state) {
    return testing::PrintToString(state);
}

class FaultMatrixTest : public testing::TestWithParam<Cell> {
protected:
    struct Reference {
        FileState before;
        FileState after;
        std::vector<FaultVfs::Operation> operations;
    };

    const WritePath& path() const { return *GetParam().path; }
    const FaultMode& mode() const { return *GetParam().mode; }
    Fault fault() const { return mode().fault; }

    // A folder with the write's starting file in it, when the write starts from one.
    void prepareFolder(const WriteRun& run) const {
        if (std::filesystem::exists(startingFile_)) {
            std::filesystem::copy_file(startingFile_, run.databasePath());
        }
    }

    Reference runWithoutFault();
    // With a seed, the power cut keeps the unsynced writes it draws.
    void runFailingAt(int failAt, std::optional<std::uint32_t> seed, const Reference& reference,
                      Tally& tally);

    TempDir templates_;
    // Made before the fault VFS, so that it is all on the disk and no power cut loses it.
    const std::string startingFile_ = [this] {
        const std::string file = templates_.file("c.mdb");
        GetParam().path->makeFile(file);
        return file;
    }();
    // Before any program opens a store: the store's connections go through it.
    FaultVfs vfs_;
};

FaultMatrixTest::Reference FaultMatrixTest::runWithoutFault() {
    const TempDir folder;
    WriteRun run{folder.path(), Fault::None, {}, &vfs_};
    const std::string file = run.databasePath();
    prepareFolder(run);
    path().prepare(run);
    Reference reference;
    reference.before = readFileState(file);

    vfs_.arm(Fault::None);
    const Told told = path().write(run);
    reference.operations = vfs_.operations();
    vfs_.disarm();
    EXPECT_EQ(told, Told::Done) << "the write without a fault";

    run.program.reset();
    EXPECT_EQ(integrityOf(file), "ok");
    reference.after = readFileState(file);
    if (path().changesFile) {
        EXPECT_NE(reference.after, reference.before) << "the write without a fault changed nothing";
    } else {
        EXPECT_EQ(reference.after, reference.before)
            << "a write that is to leave the file changed it";
    }
    vfs_.simulatePowerLoss();
    return reference;
}

void FaultMatrixTest::runFailingAt(int failAt, std::optional<std::uint32_t> seed,
                                   const Reference& reference, Tally& tally) {
    const TempDir folder;
    WriteRun run{folder.path(), fault(), {}, &vfs_};
    const std::string file = run.databasePath();
    prepareFolder(run);
    path().prepare(run);
    ASSERT_EQ(readFileState(file), reference.before) << "the steps before the write";

    vfs_.arm(fault(), failAt, mode().duration);
    const Told told = path().write(run);
    // Told done with the warning that the disk failed after the write, which a power cut may
    // then take back, as the warning says.
    const bool warnedOfPowerCut = run.program && toldOfDiskErrorAfterWrite(*run.program);
    if (warnedOfPowerCut) {
        EXPECT_GT(vfs_.failureCount(), 0) << "a disk error was told where the disk reported none";
    } else if (mode().fault == Fault::FolderSyncFails && told == Told::Done && run.program &&
               path().doneMeansWritten) {
        EXPECT_EQ(vfs_.failureCount(), 0)
            << "the folder's sync failed after the write, and the user was not told";
    }
    tally.hit += vfs_.failureCount() > 0 ? 1 : 0;
    (told == Told::Done ? tally.toldDone : tally.toldFailed) += 1;
    if (mode().powerCut) {
        run.program.reset();
        if (seed) {
            vfs_.simulatePowerLossKeepingSome(*seed);
        } else {
            vfs_.simulatePowerLoss();
        }
    } else {
        vfs_.disarm();
    }

    // The file as the next program to open it finds it.
    EXPECT_EQ(integrityOf(file), "ok");
    const FileState found = readFileState(file);
    const Holds holds = found == reference.after    ? Holds::WholeWrite
                        : found == reference.before ? Holds::NoneOfIt
                                                    : Holds::Neither;
    (holds == Holds::WholeWrite ? tally.wholeWrite
     : holds == Holds::NoneOfIt ? tally.noneOfIt
                                : tally.neither) += 1;
    EXPECT_NE(holds, Holds::Neither)
        << "the file holds part of the write\n  found:  " << describeState(found)
        << "\n  before: " << describeState(reference.before)
        << "\n  after:  " << describeState(reference.after);
    if (told == Told::Done && path().doneMeansWritten && !(mode().powerCut && warnedOfPowerCut)) {
        EXPECT_EQ(holds, Holds::WholeWrite) << "the user was told of a write the file lacks";
    }
    if (run.program) {
        store::NoteTable& notes = run.program->main().notes();
        // A pending record stands for what the store is about to write, not what it holds. A
        // counter the file holds wrong is what the program counts until it has read the rows
        // that show otherwise, which the fault may have kept it from.
        const bool counterWrong =
            found.counter && *found.counter != static_cast<std::int64_t>(found.notes.size());
        if (notes.isOpen() && !notes.hasPending() && !counterWrong) {
            EXPECT_EQ(static_cast<std::size_t>(notes.count()), found.notes.size())
                << "the program shows another number of notes than the file holds";
        }
    }

    if (told == Told::Failed || holds != Holds::WholeWrite) {
        ++tally.triedAgain;
        Told again = Told::Failed;
        if (run.program) {
            again = path().write(run);
        } else if (path().againAfterRestart != nullptr) {
            again = path().againAfterRestart(run);
        } else {
            path().prepare(run);
            again = path().write(run);
        }
        tally.doneAgain += again == Told::Done ? 1 : 0;
        EXPECT_EQ(again, Told::Done) << "the same action again, with the fault gone";
    }
    run.program.reset();
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(readFileState(file), reference.after) << "the file after the write went through";
    // What the folder's files left in the cache goes with the folder.
    vfs_.simulatePowerLoss();
}

TEST_P(FaultMatrixTest, EveryFailurePointLeavesAWholeFileAndTheWriteThenGoesThrough) {
    if (path().writeProtectsTheFile && !testsupport::canWriteProtectIn(TempDir().path().string())) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    const Reference reference = runWithoutFault();
    ASSERT_FALSE(HasFailure()) << "the write fails without a fault";
    const int operations = static_cast<int>(reference.operations.size());
    ASSERT_GT(operations, 0);

    Tally tally;
    tally.operations = operations;
    const std::optional<FaultVfs::Call> onlyAt = mode().onlyAt;
    tally.candidates = onlyAt ? static_cast<int>(std::count_if(
                                    reference.operations.begin(), reference.operations.end(),
                                    [&](const auto& step) { return step.call == *onlyAt; }))
                              : operations;
    // A path of thousands of operations samples fewer of them than a mode would.
    const int most = path().mostFailurePoints > 0
                         ? std::min(path().mostFailurePoints, mode().mostPoints)
                         : mode().mostPoints;
    const std::vector<int> points = failurePoints(reference.operations, mode(), most);
    tally.points = static_cast<int>(points.size());
    tally.seeds = mode().seeds;
    std::vector<std::optional<std::uint32_t>> seeds;
    for (int i = 0; i < mode().seeds; ++i) {
        seeds.emplace_back(static_cast<std::uint32_t>(i + 1));
    }
    if (seeds.empty()) {
        seeds.emplace_back(std::nullopt);
    }
    int failingPoints = 0;
    for (const int failAt : points) {
        for (const std::optional<std::uint32_t>& draw : seeds) {
            // A seed of its own for every point, so that the points do not all draw alike.
            const std::optional<std::uint32_t> seed =
                draw ? std::optional(*draw + static_cast<std::uint32_t>(failAt) * 7919u)
                     : std::nullopt;
            SCOPED_TRACE(
                std::string(mode().name) + " at call " + std::to_string(failAt) + " of " +
                std::to_string(operations) + ": " +
                describe(reference.operations[static_cast<std::size_t>(failAt - 1)]) +
                (seed ? ", keeping the writes drawn from seed " + std::to_string(*seed) : ""));
            const int failuresBefore = failuresSoFar();
            ++tally.tried;
            runFailingAt(failAt, seed, reference, tally);
            if (failuresSoFar() > failuresBefore && ++failingPoints == kMostFailingPoints) {
                ADD_FAILURE() << "stopped after " << kMostFailingPoints
                              << " failing failure points";
                MatrixTable::add(GetParam(), tally);
                return;
            }
        }
    }
    MatrixTable::add(GetParam(), tally);
}

INSTANTIATE_TEST_SUITE_P(Writes, FaultMatrixTest, testing::ValuesIn(allCells()), cellName);

// The writes the matrix has for a stage of SQLite's own reach it, so that their failure points
// fail it: run without a fault, each makes the file operations that stage is made of.
using Operations = std::vector<FaultVfs::Operation>;

bool appearsAfter(const Operations& operations, FaultVfs::Operation first,
                  FaultVfs::Operation then) {
    const auto found = std::find(operations.begin(), operations.end(), first);
    return found != operations.end() &&
           std::find(found, operations.end(), then) != operations.end();
}

constexpr FaultVfs::Operation kWriteFile{FaultVfs::Call::Write, FaultVfs::FileRole::Database};
constexpr FaultVfs::Operation kWriteJournal{FaultVfs::Call::Write, FaultVfs::FileRole::Journal};
constexpr FaultVfs::Operation kReadJournal{FaultVfs::Call::Read, FaultVfs::FileRole::Journal};
constexpr FaultVfs::Operation kOpenFile{FaultVfs::Call::Open, FaultVfs::FileRole::Database};
// Far fewer than the large file's pages.
constexpr long kFewJournalWrites = 100;

struct Stage {
    const char* path;
    const char* stage;
    bool (*reached)(const Operations& operations);
};

void PrintTo(const Stage& stage, std::ostream* out) {
    *out << stage.path;
}

const Stage kStages[] = {
    // The table's pages go to the free list as they are: a few pages journalled, not thousands.
    {"deleteAllOfALargeFile", "SQLite empties the table without journalling its pages",
     [](const Operations& ops) {
         return std::count(ops.begin(), ops.end(), kWriteJournal) < kFewJournalWrites;
     }},
    // A page of the file written while the journal is still being written.
    {"deleteAllRowByRow", "SQLite writes pages into the file before the commit",
     [](const Operations& ops) { return appearsAfter(ops, kWriteFile, kWriteJournal); }},
    {"deleteAllStoppedHalfway",
     "pages reach the file before the stop, and the rollback reads them back",
     [](const Operations& ops) {
         return appearsAfter(ops, kWriteFile, kWriteJournal) &&
                appearsAfter(ops, kWriteFile, kReadJournal);
     }},
    {"hotJournalOfAnotherProgram", "the program's first read rolls the other program's write back",
     [](const Operations& ops) { return appearsAfter(ops, kReadJournal, kWriteFile); }},
    {"writableSinceTheStart", "the write opens the file again, for writing",
     [](const Operations& ops) { return appearsAfter(ops, kOpenFile, kWriteFile); }},
};

class StageReachedTest : public testing::TestWithParam<Stage> {};

TEST_P(StageReachedTest, TheWriteWithoutAFaultMakesItsOperations) {
    const auto paths = faultmatrix::writePaths();
    const auto path = std::find_if(paths.begin(), paths.end(), [](const WritePath& each) {
        return std::string_view(each.name) == GetParam().path;
    });
    ASSERT_NE(path, paths.end()) << "the matrix has no write " << GetParam().path;
    const TempDir folder;
    if (path->writeProtectsTheFile && !testsupport::canWriteProtectIn(folder.path().string())) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    WriteRun run{folder.path(), Fault::None, {}};
    path->makeFile(run.databasePath());
    FaultVfs vfs;
    path->prepare(run);
    vfs.arm(Fault::None);
    EXPECT_EQ(path->write(run), Told::Done);
    const Operations operations = vfs.operations();
    vfs.disarm();
    run.program.reset();
    EXPECT_TRUE(GetParam().reached(operations))
        << GetParam().stage << ": not among its " << operations.size() << " operations";
}

INSTANTIATE_TEST_SUITE_P(Writes, StageReachedTest, testing::ValuesIn(kStages),
                         [](const testing::TestParamInfo<Stage>& stage) {
                             return std::string(stage.param.path);
                         });

// Found by the matrix: a start that opened the connection but then could not read the notes
// showed SQLite's bare "disk I/O error.", naming no file.
TEST(StartFailureTest, EveryStartThatCannotReadTheFileNamesItInTheErrorBox) {
    const TempDir templates;
    const std::string startingFile = templates.file("c.mdb");
    testsupport::makeNotesFile(startingFile, {{"题目", "内容"}});
    FaultVfs vfs;
    int operations = 0;
    {
        const TempDir folder;
        std::filesystem::copy_file(startingFile, folder.file("c.mdb"));
        vfs.arm(Fault::None);
        const faultmatrix::RunningProgram program(folder.path());
        operations = vfs.operationCount();
        vfs.disarm();
    }
    int failedStarts = 0;
    for (int failAt = 1; failAt <= operations; ++failAt) {
        SCOPED_TRACE("I/O error from call " + std::to_string(failAt) + " of the start on");
        const TempDir folder;
        const std::string file = folder.file("c.mdb");
        std::filesystem::copy_file(startingFile, file);
        vfs.arm(Fault::IoError, failAt);
        {
            const faultmatrix::RunningProgram program(folder.path());
            if (!program.main().notes().isOpen()) {
                ++failedStarts;
                ASSERT_THAT(program.dialogs.shown(),
                            testing::ElementsAre(
                                testing::Field(&testsupport::ScriptedDialogs::Entry::kind,
                                               testsupport::ScriptedDialogs::Kind::Error)));
                EXPECT_THAT(program.dialogs.shown().front().text.toStdString(),
                            testing::HasSubstr(file));
            }
        }
        vfs.simulatePowerLoss();
    }
    EXPECT_GT(failedStarts, 0) << "no start failed: the faults never reached the reading";
}

// The user looks at the main window: its grid paints and then looks for other programs'
// changes, reading the file.
void lookAtTheWindow(const faultmatrix::RunningProgram& program) {
    program.grid().viewport()->repaint();
    QCoreApplication::processEvents();
}

// Found by the matrix: delete-all writes on a connection of its own; when the file could no
// longer be read once that had committed, the grid went on showing every note.
TEST(DeleteAllFailureTest, WrittenDeleteIsShownWhenTheFileCannotBeReadAfterwards) {
    const TempDir templates;
    const std::string startingFile = templates.file("c.mdb");
    testsupport::makeNotesFile(startingFile, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    FaultVfs vfs;
    int operations = 0;
    {
        const TempDir folder;
        std::filesystem::copy_file(startingFile, folder.file("c.mdb"));
        faultmatrix::RunningProgram program(folder.path());
        vfs.arm(Fault::None);
        program.dialogs.answerNext(true);
        testsupport::click(program.inMain("btndelall"));
        lookAtTheWindow(program);
        operations = vfs.operationCount();
        vfs.disarm();
    }
    // Every failure point after the commit, where the delete has been written and the file is
    // read again.
    bool metOne = false;
    for (int failAt = 1; failAt <= operations; ++failAt) {
        SCOPED_TRACE("I/O error from call " + std::to_string(failAt) + " of the delete-all on");
        const TempDir folder;
        std::filesystem::copy_file(startingFile, folder.file("c.mdb"));
        {
            faultmatrix::RunningProgram program(folder.path());
            vfs.arm(Fault::IoError, failAt);
            program.dialogs.answerNext(true);
            testsupport::click(program.inMain("btndelall"));
            lookAtTheWindow(program);
            const bool told =
                program.dialogs.shown().back().text == QString::fromUtf8("已经全部删除");
            const bool writtenThenFailed = told && vfs.failureCount() > 0;
            if (writtenThenFailed) {
                metOne = true;
                EXPECT_EQ(program.main().notes().count(), 0);
                EXPECT_EQ(program.grid().model()->rowCount(), 0);
            }
            vfs.disarm();
            if (!writtenThenFailed) {
                continue;
            }
        }
        EXPECT_TRUE(testsupport::SqliteFile(folder.file("c.mdb")).notes().empty());
    }
    EXPECT_TRUE(metOne) << "no failure came after the delete had been written";
}

}  // namespace
