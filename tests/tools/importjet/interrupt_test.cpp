// An import stopped part way leaves no target. import-jet runs traced (ptrace), stopped at
// every system call, and is killed at a chosen one: the moment is the same on every run,
// which a kill after a delay could not promise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"
#include "tracedprocess.h"

namespace {

enum class Moment {
    Never,                 // the import runs to its end
    TemporaryFileCreated,  // the first system call after its temporary file appeared
    CopyingRecords,        // the 20th read after that, while records are copied
    MovingIntoPlace,       // the rename or link that would make the target
};

constexpr int kReadsIntoCopying = 20;

bool isRead(long long call) {
    return call == SYS_read || call == SYS_pread64;
}

bool hasTemporaryFile(const std::string& folder) {
    const auto names = importjettest::folderEntries(folder);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.starts_with(".c.mdb.import-"); });
}

struct Outcome {
    bool reached = false;  // the moment came before the import ended
    int status = 0;
};

// Runs the traced import until the moment comes, does what is asked there (send a signal,
// say), then lets the import run on untraced to its end.
Outcome runUntil(testsupport::TracedProcess& import, Moment moment,
                 const std::function<void()>& atMoment, const std::string& folder) {
    Outcome outcome;
    bool temporarySeen = false;
    int readsSinceTemporary = 0;
    while (const auto call = import.next()) {
        if (!call->entering) {
            continue;
        }
        bool now = false;
        if (!temporarySeen && hasTemporaryFile(folder)) {
            temporarySeen = true;
            now = moment == Moment::TemporaryFileCreated;
        } else if (temporarySeen && isRead(call->number)) {
            now = moment == Moment::CopyingRecords && ++readsSinceTemporary == kReadsIntoCopying;
        }
        now = now || (moment == Moment::MovingIntoPlace &&
                      testsupport::TracedProcess::movesIntoPlace(call->number));
        if (now) {
            outcome.reached = true;
            atMoment();
            import.runToEnd();
            break;
        }
    }
    outcome.status = import.status();
    return outcome;
}

struct KillCase {
    const char* testName;
    Moment moment;
    int signal;
};

void PrintTo(const KillCase& kill, std::ostream* out) {
    *out << kill.testName;
}

// Employees: its photos take many pages, so there are many reads while copying.
testsupport::TracedProcess startImportOfEmployees(const std::string& target,
                                                  const testsupport::TempDir& logs) {
    return testsupport::TracedProcess(
        {IMPORT_JET_PATH, importjettest::jetFixture("northwind-jet3.mdb"), target, "--table",
         "Employees", "--title", "LastName", "--content", "Notes"},
        logs.file("out"), logs.file("err"));
}

class InterruptedImportTest : public testing::TestWithParam<KillCase> {};

TEST_P(InterruptedImportTest, LeavesNoTarget) {
    const KillCase& kill = GetParam();
    testsupport::TempDir dir;
    const testsupport::TempDir logs;
    testsupport::TracedProcess import = startImportOfEmployees(dir.file("c.mdb"), logs);
    const Outcome outcome = runUntil(
        import, kill.moment, [&] { import.signal(kill.signal); }, dir.path().string());

    if (kill.moment == Moment::Never) {
        // The same import, traced, completes: tracing alone does not stop it.
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
            << "status " << outcome.status;
        EXPECT_EQ(importjettest::folderEntries(dir.path().string()),
                  std::vector<std::string>{"c.mdb"});
        return;
    }
    ASSERT_TRUE(outcome.reached) << "the import ended before the moment came";
    EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == kill.signal)
        << "status " << outcome.status;
    const auto left = importjettest::folderEntries(dir.path().string());
    EXPECT_EQ(std::count(left.begin(), left.end(), "c.mdb"), 0);
    if (kill.signal == SIGKILL) {
        // Nothing can clean up after SIGKILL: at most the hidden temporary file is left.
        for (const std::string& name : left) {
            EXPECT_TRUE(name.starts_with(".c.mdb.import-")) << name;
        }
    } else {
        // A signal the import holds back: it stops at the next record and removes its file.
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, InterruptedImportTest,
    testing::Values(
        KillCase{"NeverKilled", Moment::Never, 0},
        KillCase{"KilledOnceTheTemporaryFileExists", Moment::TemporaryFileCreated, SIGKILL},
        KillCase{"KilledWhileCopying", Moment::CopyingRecords, SIGKILL},
        KillCase{"KilledWhenMovingIntoPlace", Moment::MovingIntoPlace, SIGKILL},
        KillCase{"InterruptedOnceTheTemporaryFileExists", Moment::TemporaryFileCreated, SIGINT},
        KillCase{"TerminatedWhileCopying", Moment::CopyingRecords, SIGTERM}),
    [](const auto& named) { return std::string(named.param.testName); });

TEST(ImportRaceTest, LeavesATargetThatAppearedDuringTheImportAsItIs) {
    testsupport::TempDir dir;
    const testsupport::TempDir logs;
    const std::string target = dir.file("c.mdb");
    testsupport::TracedProcess import = startImportOfEmployees(target, logs);
    const Outcome outcome = runUntil(
        import, Moment::MovingIntoPlace, [&] { std::ofstream(target) << "precious"; },
        dir.path().string());

    ASSERT_TRUE(outcome.reached);
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 1)
        << "status " << outcome.status;
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
    EXPECT_EQ(importjettest::folderEntries(dir.path().string()), std::vector<std::string>{"c.mdb"});
    std::ifstream err(logs.file("err"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}),
              "import-jet：导入期间别的程序新建了 " + target + "，没有改动它。\n");
}

}  // namespace
