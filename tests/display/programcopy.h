// The built program as a user has it: its executable copied into a folder beside the c.mdb
// it opens there, started on the test's display with a runtime folder of its own (it takes
// its single-instance lock there). The object's end kills a copy still running.
#pragma once

#include <QProcess>

#include <filesystem>
#include <optional>

#include "desktop.h"

namespace display {

// The main window's caption.
inline const QString kMainWindowName = QStringLiteral("Ruxel备忘录");

class ProgramCopy {
public:
    // The folder must hold c.mdb.
    ProgramCopy(const Desktop& desktop, const std::filesystem::path& folder);
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // The main window once it is up; nothing when it does not come or the program ends first.
    std::optional<WindowId> waitForMainWindow();
    qint64 processId() const { return process_.processId(); }
    bool isRunning();
    // The exit code, when the program ended normally within the time.
    std::optional<int> waitForExit(int timeoutMs);

private:
    const Desktop& desktop_;
    QProcess process_;
};

}  // namespace display
