// Starts the real program as a user would and times it until its main window is up. The
// program is the built executable copied into a folder beside a c.mdb; it runs on Qt's
// offscreen platform with a runtime folder and home of its own, its output kept in
// program.log there.
//
// The program is not changed for this: it has shown its window once it has taken its
// instance lock (which it does before opening the store) and its main thread has then gone
// to sleep with no CPU time added for a while (the event loop waiting, the window shown and
// painted). The time is taken at the first sample of that quiet stretch, to within the
// sampling period of about a millisecond. Its peak resident size is read at the same
// moment. A program that ends, or is still busy after a minute, throws.
#pragma once

#include <filesystem>

namespace bench {

struct ProgramStart {
    double seconds = 0;  // from spawning to the window shown
    double peakResidentMiB = 0;
};

class ProgramStarter {
public:
    // Copies the program into folder, which must hold c.mdb.
    ProgramStarter(const std::filesystem::path& program, const std::filesystem::path& folder);

    // One start, ended with SIGKILL once measured.
    ProgramStart run() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path executable_;
    std::filesystem::path runtime_;
    std::filesystem::path home_;
};

}  // namespace bench
