/*
 * Starts helper processes on the test's display and returns from each constructor only when the
 * helper is seen to be ready: xclip once a second xclip reads the same text back, the drag helper
 * once its window is found. No event loop runs here, so output and process ends are noticed only
 * inside QProcess's waiting calls. A constructor that gives up throws std::runtime_error.
 */
#include "otherprograms.h"

#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

namespace display {

namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kPollMs = 30;

// The wait after the kill lets QProcess see the child's end before the object is destroyed.
void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.kill();
    process.waitForFinished();
}

}  // namespace

SelectionOwner::SelectionOwner(const Desktop& desktop, Selection selection, const QString& text)
    : desktop_(desktop),
      selectionName_(selection == Selection::Clipboard ? QStringLiteral("clipboard")
                                                       : QStringLiteral("primary")) {
    xclip_.setProcessEnvironment(desktop.session().environment());
    // -quiet keeps xclip in the foreground, as this process's child, until it is killed; it
    // then tells of every request it serves. A failure shows as the text not offered.
    xclip_.setStandardOutputFile(QProcess::nullDevice());
    xclip_.setStandardErrorFile(QProcess::nullDevice());
    xclip_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                           selectionName_, QStringLiteral("-in")});
    if (!xclip_.waitForStarted()) {
        throw std::runtime_error("cannot start xclip: " + xclip_.errorString().toStdString());
    }
    xclip_.write(text.toUtf8());
    // Without an event loop the text goes only while waited for; xclip takes the selection
    // once its input ends.
    xclip_.waitForBytesWritten(kStartTimeoutMs);
    xclip_.closeWriteChannel();
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // Comparing the whole text means that another owner's earlier selection does not pass for this
    // one.
    while (offered() != text) {
        if (deadline.hasExpired()) {
            // A throwing constructor skips ~SelectionOwner; the QProcess member's own destructor
            // then kills xclip.
            throw std::runtime_error("xclip does not offer the text in the " +
                                     selectionName_.toStdString() + " selection");
        }
        QThread::msleep(kPollMs);
    }
}

SelectionOwner::~SelectionOwner() {
    end(xclip_);
}

// Asks a second xclip for the selection, as a pasting program would. A read that times out gives a
// null string.
QString SelectionOwner::offered() const {
    QProcess reader;
    reader.setProcessEnvironment(desktop_.session().environment());
    reader.start(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), selectionName_, QStringLiteral("-out")});
    if (!reader.waitForFinished(kStartTimeoutMs)) {
        end(reader);
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

DragSource::DragSource(const Desktop& desktop, const QString& text, QPoint place) {
    helper_.setProcessEnvironment(desktop.session().environment());
    // Only the error output goes to the test's own; standard output stays readable for
    // waitForLine().
    helper_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper_.start(QStringLiteral(DRAGSOURCE_PATH),
                  {text, QString::number(place.x()), QString::number(place.y())});
    if (!helper_.waitForStarted()) {
        throw std::runtime_error("cannot start the drag source: " +
                                 helper_.errorString().toStdString());
    }
    const std::optional<WindowId> window = desktop.waitForWindow(kName);
    if (!window) {
        throw std::runtime_error("the drag source's window did not come");
    }
    window_ = *window;
}

DragSource::~DragSource() {
    // Closing its input ends it; killing is for one that does not listen.
    helper_.closeWriteChannel();
    if (!helper_.waitForFinished(kStartTimeoutMs)) {
        end(helper_);
    }
}

// Lines are consumed as they are read, so waits must follow the order in which the helper speaks.
// If "dragging" and "accepted" are both waiting to be read, a wait for "accepted" takes both, and
// a later wait for "dragging" runs out of time.
bool DragSource::waitForLine(const QByteArray& line, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (helper_.canReadLine()) {
            said_ << helper_.readLine().trimmed();
            if (said_.back() == line) {
                return true;
            }
        }
        // Takes in new output; the short limit brings the loop back to its deadline.
        helper_.waitForReadyRead(kPollMs);
    }
    return false;
}

}  // namespace display
