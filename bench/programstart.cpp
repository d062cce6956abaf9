/*
 * Launches a program copy with posix_spawn and decides from outside, through /proc, when its
 * start-up is over. ProgramStarter prepares the folder once; each run() then builds an
 * environment, spawns the child and samples it in a loop. A sample counts only after the lock file
 * has been seen, and the run ends when the main thread has slept through a whole quiet stretch
 * with unchanged CPU time. RunningProgram owns the child from the spawn on, so returning and
 * throwing both leave no process behind.
 */
#include "programstart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resident.h"

extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kSamplePeriod = 1ms;
// Long enough that no wait inside start-up (a disk read, a thread) passes for the event loop.
constexpr auto kQuietStretch = 250ms;
constexpr auto kGiveUpAfter = 60s;

struct ThreadSample {
    char state = '?';
    unsigned long long runNanoseconds = 0;
};

// State and CPU time of the main thread: /proc/PID/stat and /proc/PID/schedstat describe the
// thread that leads the process.
std::optional<ThreadSample> sampleMainThread(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    std::string line;
    // Reading fails once the process is gone from /proc; the caller gets no sample rather than a
    // stale one.
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The command name may hold spaces and parentheses; the state follows the last ')'.
    const auto nameEnd = line.rfind(')');
    // A space separates the parenthesis from the state: in "123 (a b) S 1" the last ')' is at 8
    // and the state at 10.
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) {
        return std::nullopt;
    }
    ThreadSample sample;
    sample.state = line[nameEnd + 2];
    // The first number in schedstat is the time spent on the CPU, in nanoseconds.
    std::ifstream schedstat(proc + "/schedstat");
    if (!(schedstat >> sample.runNanoseconds)) {
        return std::nullopt;
    }
    return sample;
}

// The environment with the given variables replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& replacements) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        // Names are compared whole, up to the '=', so replacing HOME leaves a variable such as
        // HOMEPAGE alone. An inherited entry that is replaced is dropped here and its new value
        // appended after the loop, which keeps the name from appearing twice.
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& replacement : replacements) {
            replaced = replaced || replacement.substr(0, replacement.find('=')) == name;
        }
        if (!replaced) {
            result.push_back(variable);
        }
    }
    result.insert(result.end(), replacements.begin(), replacements.end());
    return result;
}

// Owns the file actions the child carries out before it executes the program. Copying is deleted
// because two owners would destroy the same actions twice.
class SpawnActions {
public:
    explicit SpawnActions(const std::string& logPath) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Actions run in the order they were added: standard output is already the log here, so
        // errors land in the same file and share its write position.
        posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Kills and reaps the program however the measurement ends.
class RunningProgram {
public:
    explicit RunningProgram(pid_t pid) : pid_(pid) {}
    ~RunningProgram() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }
    bool hasEnded() {
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child runs and its pid once it has been reaped.
        // After that the number may belong to another process, so the flag stops both further
        // waits and the destructor's kill.
        reaped_ = reaped_ || ::waitpid(pid_, &status, WNOHANG) == pid_;
        return reaped_;
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};

}  // namespace

ProgramStarter::ProgramStarter(const std::filesystem::path& program,
                               const std::filesystem::path& folder)
    : folder_(folder),
      executable_(folder / "Project1"),
      runtime_(folder / "runtime"),
      home_(folder / "home") {
    // Checked before anything is copied or created, so a wrong folder is left as it was.
    if (!std::filesystem::exists(folder / "c.mdb")) {
        throw std::runtime_error("no c.mdb in " + folder.string());
    }
    std::filesystem::copy_file(program, executable_,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(runtime_);
    // A runtime directory is expected to be accessible to its owner alone.
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home_);
}

ProgramStart ProgramStarter::run() const {
    const std::filesystem::path lock = runtime_ / "Tarvesh.lock";
    // A leftover lock would satisfy the exists() check below before this start had taken its own.
    std::filesystem::remove(lock);  // left by the previous start, which was killed

    const std::vector<std::string> environment =
        environmentWith({"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime_.string(),
                         "HOME=" + home_.string()});
    // These pointers lead into the strings of environment, which must stay alive and unchanged
    // until posix_spawn returns. The list ends with a null pointer.
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    std::string executable = executable_.string();
    char* argv[] = {executable.data(), nullptr};
    const SpawnActions actions((folder_ / "program.log").string());

    const Clock::time_point spawned = Clock::now();
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (const int rc =
            posix_spawn(&pid, executable.c_str(), actions.get(), nullptr, argv, envp.data());
        rc != 0) {
        throw std::runtime_error("cannot start " + executable + ": " + std::strerror(rc));
    }
    RunningProgram program(pid);

    bool locked = false;
    bool quiet = false;
    Clock::time_point quietSince;
    unsigned long long quietRunNanoseconds = 0;
    for (;;) {
        const timespec period{0, std::chrono::nanoseconds(kSamplePeriod).count()};
        nanosleep(&period, nullptr);
        const Clock::time_point now = Clock::now();
        if (program.hasEnded()) {
            throw std::runtime_error(executable + " ended before its window was shown; see " +
                                     (folder_ / "program.log").string());
        }
        if (now - spawned > kGiveUpAfter) {
            throw std::runtime_error(executable + " was still busy after a minute");
        }
        // Seeing the lock once is enough; until then no sample is taken and no quiet stretch can
        // begin.
        locked = locked || std::filesystem::exists(lock);
        const std::optional<ThreadSample> sample = locked ? sampleMainThread(pid) : std::nullopt;
        if (!sample || sample->state != 'S') {
            quiet = false;
            continue;
        }
        // Two sleeping samples with different CPU times mean the thread woke and ran in between,
        // so the stretch starts again at this sample. If the CPU time last changes at the sample
        // 400 ms after the spawn, the loop returns at about 650 ms and reports 0.4 seconds.
        if (!quiet || sample->runNanoseconds != quietRunNanoseconds) {
            quiet = true;
            quietSince = now;
            quietRunNanoseconds = sample->runNanoseconds;
            continue;
        }
        if (now - quietSince >= kQuietStretch) {
            // The result is built before program is destroyed, while the child is still alive and
            // its /proc entry can be read.
            return {std::chrono::duration<double>(quietSince - spawned).count(),
                    peakResidentMiB(pid)};
        }
    }
}

}  // namespace bench
