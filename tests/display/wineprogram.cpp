/*
 * Runs a Windows program through wine as a child process and follows it by its process state and
 * its windows. wineEnvironment() supplies the same prefix and settings to prepareWine() and to the
 * constructor, so the prefix that wineboot updates is the one the program starts in. The desktop
 * is kept by reference and must outlive the object.
 */
#include "wineprogram.h"

#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

#include "programcopy.h"

namespace display {

namespace {

constexpr int kPollMs = 30;
// A wine program starts slower than a native one, the more so on a busy machine.
constexpr int kWineStartTimeoutMs = 60000;

}  // namespace

QProcessEnvironment wineEnvironment(const XSession& session) {
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("WINEPREFIX"),
                       QString::fromUtf8(qgetenv("NOTES_WINE_X11_PREFIX")));
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // The empty value after the equals sign disables both libraries, which keeps wine from
    // offering to install Mono or Gecko.
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    // Only what the portable folder brings: nothing of the build's own.
    environment.remove(QStringLiteral("WINEPATH"));
    return environment;
}

void WineProgram::prepareWine(const XSession& session) {
    QProcess boot;
    boot.setProcessEnvironment(wineEnvironment(session));
    boot.setStandardOutputFile(QProcess::nullDevice());
    boot.setStandardErrorFile(QProcess::nullDevice());
    boot.start(QStringLiteral("wineboot"), {QStringLiteral("-u")});
    if (!boot.waitForFinished(180000)) {
        throw std::runtime_error("wineboot did not make the wine prefix in time");
    }
}

WineProgram::WineProgram(const Desktop& desktop, const std::filesystem::path& folder)
    : desktop_(desktop) {
    process_.setProcessEnvironment(wineEnvironment(desktop.session()));
    process_.setWorkingDirectory(QString::fromStdString(folder.string()));
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("wine"),
                   {QString::fromStdString((folder / "Project1.exe").string())});
    if (!process_.waitForStarted()) {
        throw std::runtime_error("cannot start wine: " + process_.errorString().toStdString());
    }
}

WineProgram::~WineProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // Waits for the killed process to be gone before QProcess itself is destroyed.
        process_.waitForFinished();
    }
}

std::optional<WindowId> WineProgram::waitForMainWindow() {
    const QDeadlineTimer deadline(kWineStartTimeoutMs);
    while (isRunning() && !deadline.hasExpired()) {
        // Returns the first match; with no window yet the loop body is skipped and the next poll
        // follows after 30 ms.
        for (const WindowId window : desktop_.windows(kMainWindowName)) {
            return window;
        }
        QThread::msleep(kPollMs);
    }
    return std::nullopt;
}

bool WineProgram::isRunning() {
    if (process_.state() == QProcess::NotRunning) {
        return false;
    }
    // Without an event loop running, QProcess notices an exit only inside such a call; a wait of 0
    // ms updates the state without blocking.
    process_.waitForFinished(0);
    return process_.state() != QProcess::NotRunning;
}

std::optional<int> WineProgram::waitForExit(int timeoutMs) {
    // A timeout and a crash both give nothing, so a caller comparing with 0 accepts only a normal
    // exit.
    if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_.exitCode();
}

}  // namespace display
