/*
 * Runs one xdotool process for each action or query, in the session's environment, and reads
 * window ids from what it prints. Queries take a nonzero exit code as an answer, while input
 * commands throw on it. Clicks and moves turn a place in a window into screen coordinates by
 * adding the window's current origin. The waits repeat a query, sleeping in between, until it
 * gives the wanted answer or the time is up.
 */
#include "desktop.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <sstream>
#include <stdexcept>

namespace display {

namespace {

// xdotool waits for the window manager in windowactivate --sync, at most some 15 seconds.
constexpr int kXdotoolTimeoutMs = 30000;
constexpr int kPollMs = 30;

QString number(WindowId window) {
    return QString::number(window);
}

}  // namespace

// Blocks until xdotool ends. A caller that passes exitCode gets the code and judges it; without
// it, a nonzero code throws. A program that cannot be started or runs too long throws either way.
QString Desktop::xdotool(const QStringList& arguments, int* exitCode) const {
    QProcess process;
    process.setProcessEnvironment(session_.environment());
    // Errors go to the test's own stderr, so the returned text is standard output alone, which
    // callers parse as ids.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(kXdotoolTimeoutMs)) {
        // kill() does not wait for the end; the second wait does, before the QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("xdotool " + arguments.join(u' ').toStdString() +
                                 " did not end: " + process.errorString().toStdString());
    }
    if (exitCode != nullptr) {
        *exitCode = process.exitCode();
    } else if (process.exitCode() != 0) {
        throw std::runtime_error("xdotool " + arguments.join(u' ').toStdString() + " failed");
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::vector<WindowId> Desktop::windows(const QString& namePattern) const {
    int exitCode = 0;  // 1 when no window matches
    // The group makes both anchors hold for every alternative: "a|b" becomes "^(a|b)$", where
    // "^a|b$" would also match "ab".
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("^(%1)$").arg(namePattern)},
                &exitCode);
    std::vector<WindowId> result;
    // The newline after the last id would otherwise leave an empty part, which toULong() turns
    // into window 0.
    for (const QString& line : found.split(u'\n', Qt::SkipEmptyParts)) {
        result.push_back(line.toULong());
    }
    return result;
}

std::optional<WindowId> Desktop::waitForWindow(const QString& namePattern, int timeoutMs,
                                               const std::set<WindowId>& known) const {
    const QDeadlineTimer deadline(timeoutMs);
    // Searches at least once, even with a timeout of 0.
    do {
        for (const WindowId window : windows(namePattern)) {
            if (!known.contains(window)) {
                return window;
            }
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

bool Desktop::isVisible(WindowId window) const {
    return session_.isViewable(window);
}

// Looks before it checks the time, so a window already gone gives true even with a timeout of 0.
// One that is merely no longer viewable counts as gone too.
bool Desktop::waitUntilGone(WindowId window, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (isVisible(window)) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(kPollMs);
    }
    return true;
}

std::set<WindowId> Desktop::windowsOf(qint64 processId) const {
    // Passed so that a search without a match gives an empty set instead of throwing.
    int exitCode = 0;
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(processId)},
                                  &exitCode);
    std::set<WindowId> result;
    for (const QString& line : found.split(u'\n', Qt::SkipEmptyParts)) {
        result.insert(line.toULong());
    }
    return result;
}

std::optional<WindowId> Desktop::waitForWindowOf(qint64 processId, const std::set<WindowId>& known,
                                                 int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // The set is ordered by id, so of several new windows the one with the lowest id is
        // returned.
        for (const WindowId window : windowsOf(processId)) {
            if (!known.contains(window)) {
                return window;
            }
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

// Asks for the origin at each call, so a window that has moved is still hit: origin (100, 50) and
// place (24, 28) give (124, 78).
QPoint Desktop::onScreen(WindowId window, QPoint place) const {
    const std::optional<QPoint> origin = session_.origin(window);
    if (!origin) {
        throw std::runtime_error("window " + std::to_string(window) + " is gone");
    }
    return *origin + place;
}

// No --sync on the moves: xdotool then waits for the pointer to leave where it is, which it
// never does when it is there already. XTest input from one connection arrives in order, and
// each xdotool ends with a round trip to the server, so a later command finds the pointer moved.
void Desktop::click(WindowId window, QPoint place, Button button) const {
    const QPoint point = onScreen(window, place);
    // The button's number is the enumerator's value, so Button must keep X's numbering.
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
             QStringLiteral("click"), QString::number(static_cast<int>(button))});
}

// The place is not held to the window's size, so a drag may pass through points outside it.
void Desktop::moveTo(WindowId window, QPoint place) const {
    const QPoint point = onScreen(window, place);
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// The server keeps the button down after this xdotool has ended, until release().
void Desktop::press() const {
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

void Desktop::release() const {
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void Desktop::keys(WindowId window, const QStringList& keys) const {
    // --sync holds back the key command until the window is active; the keys go to whatever has
    // the focus.
    xdotool(QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), number(window),
                        QStringLiteral("key")} +
            keys);
}

void Desktop::keysToFocus(const QStringList& keys) const {
    xdotool(QStringList{QStringLiteral("key")} + keys);
}

void Desktop::type(const QString& text) const {
    // The delay is in milliseconds per character and counts towards kXdotoolTimeoutMs: 100
    // characters take some 2 of the 30 seconds.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

std::string Desktop::describeWindows() const {
    std::ostringstream lines;
    for (const WindowId window : windows(QStringLiteral(".*"))) {
        // Keeps a failed name query from throwing, so the other windows are still listed.
        int exitCode = 0;
        const QString name = xdotool({QStringLiteral("getwindowname"), number(window)}, &exitCode);
        // Openbox's own windows (frames, the root menu) have none.
        if (name.trimmed().isEmpty()) {
            continue;
        }
        lines << "  " << window << " '" << name.trimmed().toStdString() << "'\n";
    }
    return lines.str();
}

}  // namespace display
