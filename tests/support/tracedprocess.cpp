/*
 * Forks a child that asks to be traced, stops itself and then execs the command, while the parent
 * drives it with ptrace and waitpid. The constructor returns with the child in that first stop;
 * next() then resumes it to one system call boundary at a time, and kill() or runToEnd() finishes
 * it. Once ended_ is set, the loops no longer wait for the process, since a reaped child cannot be
 * waited for again.
 */
#include "tracedprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

extern char** environ;

namespace testsupport {

// Some architectures have only the "at" forms of these calls, so the plain ones are compiled in
// where their numbers exist.
bool TracedProcess::movesIntoPlace(long long call) {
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

namespace {

// The pointers lead into the strings' own buffers, so the strings must outlive them unchanged. The
// closing null is where execve stops reading.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// An inherited ASAN_OPTIONS is dropped whole, its other settings included, so that the variable
// appears once.
std::vector<std::string> environmentWithoutLeakChecks() {
    std::vector<std::string> variables{"ASAN_OPTIONS=detect_leaks=0"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("ASAN_OPTIONS=")) {
            variables.emplace_back(*entry);
        }
    }
    return variables;
}

}  // namespace

TracedProcess::TracedProcess(const std::vector<std::string>& command, const std::string& outFile,
                             const std::string& errFile) {
    // These copies are made before the fork because allocating memory in the child is not
    // async-signal-safe.
    std::vector<std::string> arguments = command;
    std::vector<std::string> variables = environmentWithoutLeakChecks();
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(variables);

    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + command.at(0));
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(126);
        }
        ::raise(SIGSTOP);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // A child that failed before its SIGSTOP has exited with 126 and ends up here.
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
        ended_ = true;
        status_ = status;
        throw std::runtime_error("the traced " + command.at(0) + " did not start");
    }
    ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
}

TracedProcess::~TracedProcess() {
    if (!ended_) {
        kill();
    }
}

std::optional<TracedProcess::SystemCall> TracedProcess::next() {
    while (!ended_) {
        ::ptrace(PTRACE_SYSCALL, pid_, nullptr, pass_);
        // A signal is handed on once; keeping it would deliver it again at the next resume.
        pass_ = 0;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_ || WIFEXITED(status) || WIFSIGNALED(status)) {
            ended_ = true;
            status_ = status;
            break;
        }
        const int stop = WSTOPSIG(status);
        // PTRACE_O_TRACESYSGOOD sets bit 0x80 in system call stops, which tells them from a real
        // SIGTRAP.
        if (stop != (SIGTRAP | 0x80)) {
            // exec's own stop is no signal; any other is handed on.
            pass_ = (status >> 16) == PTRACE_EVENT_EXEC ? 0 : stop;
            continue;
        }
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            // The exit stop's information carries no call number, so the one seen on entry is kept
            // for it.
            entered_ = static_cast<long long>(info.entry.nr);
            return SystemCall{entered_, true};
        }
        if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            return SystemCall{entered_, false};
        }
    }
    return std::nullopt;
}

void TracedProcess::kill() {
    ::kill(pid_, SIGKILL);
    waitForEnd();
}

void TracedProcess::signal(int number) {
    ::kill(pid_, number);
}

void TracedProcess::runToEnd() {
    ::ptrace(PTRACE_DETACH, pid_, nullptr, pass_);
    waitForEnd();
}

void TracedProcess::waitForEnd() {
    int status = 0;
    while (!ended_) {
        if (::waitpid(pid_, &status, 0) != pid_) {
            ended_ = true;
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            ended_ = true;
            status_ = status;
        } else {
            // A stop still reported by the tracing: let it go on.
            ::ptrace(PTRACE_CONT, pid_, nullptr, 0);
        }
    }
}

}  // namespace testsupport
