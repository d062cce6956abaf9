#include "instanceguard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace platform {

namespace {

using namespace Qt::StringLiterals;

// The temporary folder is shared by every user of the machine; a lock for a given folder
// carries the folder too, so that sets of windows side by side keep apart there as well.
QString perUserTemporaryLock(const QString& applicationTitle, const QString& lockFolder = {}) {
    QString perUserName = u"%1-%2"_s.arg(applicationTitle).arg(::getuid());
    if (!lockFolder.isEmpty()) {
        const QByteArray folder = QDir(lockFolder).absolutePath().toUtf8();
        perUserName +=
            u'-' + QString::fromLatin1(
                       QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    }
    // Qt names no folder when the one the environment names does not exist.
    const QString temporaryFolder = QDir::tempPath();
    return temporaryFolder.isEmpty() ? QString()
                                     : QDir(temporaryFolder).filePath(perUserName + u".lock"_s);
}

QString lockFilePathIn(const QString& applicationTitle, const QString& lockFolder) {
    if (!lockFolder.isEmpty()) {
        return QDir(lockFolder).filePath(applicationTitle + u".lock"_s);
    }
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtimeFolder.isEmpty()) {
        return QDir(runtimeFolder).filePath(applicationTitle + u".lock"_s);
    }
    return perUserTemporaryLock(applicationTitle);
}

// Whether the process a lock file names has ended: the id is free (another user's live
// process answers EPERM).
bool processIsGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

struct InstanceGuard::Lock {
    enum class Outcome { Taken, HeldByRunningCopy, CannotLock };

    explicit Lock(const QString& path) : file(path) {}

    // A running copy keeps the lock for as long as it runs: age never makes it stale. A lock
    // whose process is gone (or whose id now belongs to another program) is taken over; one
    // that cannot be replaced or read leaves this place unusable, as a folder that cannot be
    // written does. Copies starting together may be replacing a dead copy's lock this very
    // moment: a lock that looks dead is tried a few times before it is given up.
    Outcome take(QString& why) {
        constexpr int kTries = 3;
        constexpr int kPauseMs = 20;
        file.setStaleLockTime(0);
        for (int attempt = 0; attempt < kTries; ++attempt) {
            if (file.tryLock(0)) {
                return Outcome::Taken;
            }
            if (file.error() != QLockFile::LockFailedError) {
                why = u"无法建立锁文件 %1"_s.arg(QDir::toNativeSeparators(path()));
                return Outcome::CannotLock;
            }
            qint64 pid = 0;
            QString host;
            QString application;
            if (file.getLockInfo(&pid, &host, &application) && !processIsGone(pid)) {
                return Outcome::HeldByRunningCopy;
            }
            QThread::msleep(kPauseMs);
        }
        why = u"锁文件 %1 不是正在运行的副本的，但无法读取或替换它"_s.arg(
            QDir::toNativeSeparators(path()));
        return Outcome::CannotLock;
    }

    QString path() const { return file.fileName(); }

    QLockFile file;
};

InstanceGuard::InstanceGuard(const QString& applicationTitle, const QString& lockFolder)
    : lockName_(lockFilePathIn(applicationTitle, lockFolder)),
      lock_(std::make_unique<Lock>(lockName_)) {
    QString why;
    Lock::Outcome outcome = lock_->take(why);
    // The user's own place in the temporary folder when the first cannot be used.
    const QString fallback = perUserTemporaryLock(applicationTitle, lockFolder);
    if (outcome == Lock::Outcome::CannotLock && !fallback.isEmpty() && fallback != lockName_) {
        auto other = std::make_unique<Lock>(fallback);
        QString otherWhy;
        const Lock::Outcome otherOutcome = other->take(otherWhy);
        if (otherOutcome != Lock::Outcome::CannotLock) {
            lockName_ = fallback;
            lock_ = std::move(other);
            outcome = otherOutcome;
        } else {
            why += u"；"_s + otherWhy;
        }
    }
    first_ = outcome != Lock::Outcome::HeldByRunningCopy;
    if (outcome == Lock::Outcome::CannotLock) {
        unguardedBecause_ = why;
    }
}

InstanceGuard::~InstanceGuard() = default;
InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;

}  // namespace platform
