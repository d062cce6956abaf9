// The Windows program as a user has it, under wine on the test's display: the portable folder
// copied to a folder of the test's own (named in Chinese, with a space), started from there
// with nothing but what the folder brings on its path. The object's end kills a copy still
// running.
#pragma once

#include <QProcess>

#include <filesystem>
#include <optional>

#include "desktop.h"

namespace display {

class WineProgram {
public:
    // Readies the wine prefix for the display, once per run: a new prefix's first start makes it.
    static void prepareWine(const XSession& session);

    // Starts Project1.exe in the folder, which holds the portable folder's files.
    WineProgram(const Desktop& desktop, const std::filesystem::path& folder);
    ~WineProgram();
    WineProgram(const WineProgram&) = delete;
    WineProgram& operator=(const WineProgram&) = delete;

    // The main window once it is up; nothing when it does not come or the program ends first.
    std::optional<WindowId> waitForMainWindow();
    bool isRunning();
    std::optional<int> waitForExit(int timeoutMs);

private:
    const Desktop& desktop_;
    QProcess process_;
};

// The environment a Windows program gets here: the session's, with the wine prefix for X.
QProcessEnvironment wineEnvironment(const XSession& session);

}  // namespace display
