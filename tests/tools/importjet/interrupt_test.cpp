// An import stopped part way leaves no target. import-jet runs traced (ptrace), stopped at
// every system call, and is killed at a chosen one: the moment is the same on every run,
// which a kill after a delay could not promise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "tempdir.h"

extern char** environ;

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

bool movesIntoPlace(long long call) {
#ifdef SYS_rename
    if (call == SYS_rename) {
        return true;
    }
#endif
#ifdef SYS_link
    if (call == SYS_link) {
        return true;
    }
#endif
    return call == SYS_renameat || call == SYS_renameat2 || call == SYS_linkat;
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

// Starts import-jet stopped under ptrace; its output goes to files in logs.
pid_t startTraced(const std::vector<std::string>& arguments, const testsupport::TempDir& logs) {
    std::vector<std::string> strings{IMPORT_JET_PATH};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : strings) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    // LeakSanitizer cannot work in a traced process and would fail a sanitizer build's run.
    std::vector<std::string> variables{"ASAN_OPTIONS=detect_leaks=0"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("ASAN_OPTIONS=")) {
            variables.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string out = logs.file("out");
    const std::string err = logs.file("err");

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        raise(SIGSTOP);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Runs the traced import until the moment comes, does what is asked there (send a signal,
// say), then lets the import run on untraced to its end.
Outcome runUntil(pid_t pid, Moment moment, const std::function<void()>& atMoment,
                 const std::string& folder) {
    Outcome outcome;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the traced import did not start (status " << status << ")";
        outcome.status = status;
        return outcome;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    bool temporarySeen = false;
    int readsSinceTemporary = 0;
    int pass = 0;  // a signal to hand on to the import
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, pass);
        pass = 0;
        if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) {
            outcome.status = status;
            return outcome;
        }
        const int stop = WSTOPSIG(status);
        if (stop != (SIGTRAP | 0x80)) {
            // exec's own stop is no signal; any other is handed on.
            pass = (status >> 16) == PTRACE_EVENT_EXEC ? 0 : stop;
            continue;
        }
        __ptrace_syscall_info info{};
        ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) {
            continue;
        }
        const auto call = static_cast<long long>(info.entry.nr);
        bool now = false;
        if (!temporarySeen && hasTemporaryFile(folder)) {
            temporarySeen = true;
            now = moment == Moment::TemporaryFileCreated;
        } else if (temporarySeen && isRead(call)) {
            now = moment == Moment::CopyingRecords && ++readsSinceTemporary == kReadsIntoCopying;
        }
        now = now || (moment == Moment::MovingIntoPlace && movesIntoPlace(call));
        if (now) {
            outcome.reached = true;
            atMoment();
            // Fails harmlessly when the action killed the import.
            ptrace(PTRACE_DETACH, pid, nullptr, 0);
            waitpid(pid, &status, 0);
            outcome.status = status;
            return outcome;
        }
    }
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
pid_t startImportOfEmployees(const std::string& target, const testsupport::TempDir& logs) {
    return startTraced(
        {importjettest::jetFixture("northwind-jet3.mdb"), target, "--table", "Employees"}, logs);
}

class InterruptedImportTest : public testing::TestWithParam<KillCase> {};

TEST_P(InterruptedImportTest, LeavesNoTarget) {
    const KillCase& kill = GetParam();
    testsupport::TempDir dir;
    const testsupport::TempDir logs;
    const pid_t pid = startImportOfEmployees(dir.file("c.mdb"), logs);
    ASSERT_GT(pid, 0);
    const Outcome outcome = runUntil(
        pid, kill.moment, [&] { ::kill(pid, kill.signal); }, dir.path().string());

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
    const pid_t pid = startImportOfEmployees(target, logs);
    ASSERT_GT(pid, 0);
    const Outcome outcome = runUntil(
        pid, Moment::MovingIntoPlace, [&] { std::ofstream(target) << "precious"; },
        dir.path().string());

    ASSERT_TRUE(outcome.reached);
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 1)
        << "status " << outcome.status;
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
    EXPECT_EQ(importjettest::folderEntries(dir.path().string()), std::vector<std::string>{"c.mdb"});
    std::ifstream err(logs.file("err"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}),
              "import-jet: " + target +
                  " was created by someone else during the import; it is left as it is\n");
}

}  // namespace
