/*
 * Runs the lockholder helper as a child process, takes its first output line as proof of the lock,
 * and ends it by closing its input.
 */
#include "lockingprogram.h"

namespace reliability {

namespace {

constexpr int kTimeoutMs = 20000;

}  // namespace

LockingProgram::LockingProgram(const std::string& path, std::optional<int> holdMs, Lock lock) {
    QStringList arguments;
    if (lock == Lock::Reading) {
        arguments << QStringLiteral("--read");
    }
    arguments << QString::fromStdString(path);
    if (holdMs) {
        arguments << QString::number(*holdMs);
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(LOCKHOLDER_PATH), arguments);
    // Also stops when the helper exits without printing; the empty line then leaves locked_ false.
    while (!process_.canReadLine() && process_.waitForReadyRead(kTimeoutMs)) {
    }
    locked_ = process_.readLine().trimmed() == "locked";
}

LockingProgram::~LockingProgram() {
    release();
}

void LockingProgram::release() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // End of input makes the helper roll back; one given holdMs sleeps out its time first.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }
}

}  // namespace reliability
