/*
 * Installs the built executable in a given folder, starts it there and follows it from outside, by
 * its window and its process state. The constructor returns once the process has started, which is
 * before its window need exist, so waitForMainWindow() comes before any use of the window.
 */
#include "programcopy.h"

#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

namespace display {

namespace {

constexpr int kPollMs = 30;

}  // namespace

ProgramCopy::ProgramCopy(const Desktop& desktop, const std::filesystem::path& folder)
    : desktop_(desktop) {
    const std::filesystem::path executable = folder / "Project1";
    // Throws if the folder already holds a file of that name, so each copy needs a fresh folder.
    std::filesystem::copy_file(PROGRAM_PATH, executable);
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directory(runtime);
    // Replaces the whole mode, giving 0700: a runtime directory must be closed to other users.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    QProcessEnvironment environment = desktop.session().environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QString::fromStdString(executable.string()), {});
    if (!process_.waitForStarted()) {
        throw std::runtime_error("cannot start " + executable.string() + ": " +
                                 process_.errorString().toStdString());
    }
}

ProgramCopy::~ProgramCopy() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

std::optional<WindowId> ProgramCopy::waitForMainWindow() {
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    // Checking the process each round ends the wait early when the program dies.
    while (isRunning() && !deadline.hasExpired()) {
        // Returns the first match; an empty list falls through to the next poll.
        for (const WindowId window : desktop_.windows(kMainWindowName)) {
            return window;
        }
        QThread::msleep(kPollMs);
    }
    return std::nullopt;
}

// Without an event loop QProcess learns of the end only when asked to wait for it.
bool ProgramCopy::isRunning() {
    if (process_.state() == QProcess::NotRunning) {
        return false;
    }
    // A zero timeout updates the state without blocking.
    process_.waitForFinished(0);
    return process_.state() != QProcess::NotRunning;
}

std::optional<int> ProgramCopy::waitForExit(int timeoutMs) {
    // A timeout and a crash both give nothing, while exit code 0 is a value.
    if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_.exitCode();
}

}  // namespace display
