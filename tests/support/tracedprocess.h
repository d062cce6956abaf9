// A program run under ptrace, stopped at every system call it enters and at every one it
// leaves, so that a test can act at an exact one - kill it there, say - and at the same one on
// every run, which a kill after a delay could not promise. Its output and error output go to
// files. LeakSanitizer, which cannot work in a traced process, is turned off for it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TracedProcess {
public:
    // Starts the program (a path; the first word of the command) stopped before its first
    // instruction. Throws std::runtime_error when it cannot.
    TracedProcess(const std::vector<std::string>& command, const std::string& outFile,
                  const std::string& errFile);
    // Kills it when it still runs.
    ~TracedProcess();
    TracedProcess(const TracedProcess&) = delete;
    TracedProcess& operator=(const TracedProcess&) = delete;

    struct SystemCall {
        long long number;
        bool entering;  // false: it has returned
    };
    // Whether the system call moves a file into place: a rename, or a hard link as the fallback
    // where renaming without replacing is not to be had.
    static bool movesIntoPlace(long long call);

    // Lets it run on to its next system call stop; none once it has ended (status()).
    std::optional<SystemCall> next();
    // SIGKILL where it stands, and waits for its end.
    void kill();
    // Sends it the signal where it stands: it takes it once it runs on.
    void signal(int number);
    // Lets it run on untraced, and waits for its end.
    void runToEnd();

    bool ended() const { return ended_; }
    // As waitpid reports it, once it has ended.
    int status() const { return status_; }

private:
    void waitForEnd();

    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    int pass_ = 0;            // a signal to hand on to it at the next resume
    long long entered_ = -1;  // the system call it last entered
};

}  // namespace testsupport
