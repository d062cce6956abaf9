/*
 * Runs a child process with posix_spawnp and gathers its wait status and output. run builds the
 * argument and environment arrays, sends the child's stdout and stderr to files in a temporary
 * folder, lets waitFor poll for its end, and reads the files only afterwards. With files instead
 * of pipes, a child that prints much does not block waiting for a reader. runWithMemoryCap goes
 * through the same run, with a changed environment or a longer command line.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tempdir.h"

extern char** environ;

namespace importjettest {

namespace {

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Copies this process's variables except those named in changes, then appends the set ones, so a
// name that is both set and unset ends up set.
std::vector<std::string> environmentWith(const Environment& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        // Cut at the first "=": "A=b=c" is the variable A with the value "b=c".
        const std::string name = variable.substr(0, variable.find('='));
        const auto changed = [&](const std::string& other) { return other == name; };
        const bool isSet = std::any_of(changes.set.begin(), changes.set.end(),
                                       [&](const auto& pair) { return changed(pair.first); });
        if (!isSet && std::none_of(changes.unset.begin(), changes.unset.end(), changed)) {
            result.push_back(variable);
        }
    }
    for (const auto& [name, value] : changes.set) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The result points into the strings' own buffers, so the vector must outlive it and stay
// unchanged. The closing null pointer is the end mark that argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// Waits for the program to end; one that runs past the time limit hangs and is killed.
RunResult waitFor(pid_t pid, const std::string& program) {
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeLimit;
    RunResult result;
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the child still runs, which leaves the loop free
        // to check the deadline between polls.
        const pid_t ended = waitpid(pid, &result.status, WNOHANG);
        if (ended == pid) {
            return result;
        }
        if (ended != 0) {
            throw std::runtime_error("cannot wait for " + program + ": " + std::strerror(errno));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie as long as this process
            // lives.
            waitpid(pid, &result.status, 0);
            result.hung = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

bool RunResult::exitedWith(int code) const {
    // status is waitpid's encoded value, not the bare exit code, so the macros have to unpack it;
    // a child ended by a signal matches no code.
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string RunResult::describe() const {
    if (hung) {
        return "killed after " + std::to_string(kRunTimeLimit.count()) + " s: it hung";
    }
    std::string how = WIFEXITED(status)     ? "exit " + std::to_string(WEXITSTATUS(status))
                      : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "status " + std::to_string(status);
    return how + "; stdout: " + out + "; stderr: " + err;
}

RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment) {
    const testsupport::TempDir outputs;
    const std::string outPath = outputs.file("out");
    const std::string errPath = outputs.file("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its stdin meets the end of the input at once instead of waiting for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);

    std::vector<std::string> argumentStrings{program};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentStrings = environmentWith(environment);
    const std::vector<char*> argv = pointers(argumentStrings);
    const std::vector<char*> envp = pointers(environmentStrings);

    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno, so the message is made from
    // spawned.
    if (spawned != 0) {
        throw std::runtime_error("cannot run " + program + ": " + std::strerror(spawned));
    }
    RunResult result = waitFor(pid, program);
    // posix_spawnp reports a failed exec as exit status 127.
    if (result.exitedWith(127)) {
        throw std::runtime_error("cannot run " + program);
    }
    result.out = contents(outPath);
    result.err = contents(errPath);
    return result;
}

RunResult runWithMemoryCap(const std::string& program, const std::vector<std::string>& arguments,
                           std::size_t bytes) {
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves terabytes of address space for its shadow memory: its own limit
    // on the memory a process holds takes the cap's place.
    const char* options = std::getenv("ASAN_OPTIONS");
    // The colon separates the new option from inherited ones. The shift turns bytes into whole
    // MiB, rounding down: 268435456 >> 20 is 256.
    const std::string capped = std::string(options != nullptr ? options : "") +
                               ":hard_rss_limit_mb=" + std::to_string(bytes >> 20);
    return run(program, arguments, {{{"ASAN_OPTIONS", capped}}, {}});
#else
    // prlimit limits itself and then becomes the program, so its own option must come first, then
    // the program and its arguments.
    std::vector<std::string> words = {"--as=" + std::to_string(bytes), program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return run("prlimit", words);
#endif
}

}  // namespace importjettest
