// Runs a program without a shell and collects what it printed and how it ended. Failing to
// start the program at all throws, so that a missing tool fails the test loudly.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace importjettest {

struct RunResult {
    int status = 0;     // as waitpid reports it; on Windows, the exit code
    bool hung = false;  // killed for running past its time limit
    std::string out;
    std::string err;

    bool exitedWith(int code) const;
    // How it ended, for failure messages.
    std::string describe() const;
};

struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

// How long a run may take before it is taken to hang and killed: far longer than any run
// of the tests takes.
inline constexpr std::chrono::seconds kRunTimeLimit{120};

// program is looked up on PATH when it has no slash.
RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment = {});

// As run, the program stopped when it takes more than bytes of memory: its address space on
// Linux (the memory it holds under AddressSanitizer), the memory its job commits on Windows.
RunResult runWithMemoryCap(const std::string& program, const std::vector<std::string>& arguments,
                           std::size_t bytes);

// The path of a file in the public Jet samples; throws when the samples are absent.
std::string jetFixture(const std::string& name);

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> folderEntries(const std::string& folder);

}  // namespace importjettest
