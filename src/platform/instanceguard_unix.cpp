#include "instanceguard.h"

#include <unistd.h>

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace platform {

namespace {

using namespace Qt::StringLiterals;

QString lockFilePathIn(const QString& applicationTitle, const QString& lockFolder) {
    if (!lockFolder.isEmpty()) {
        return QDir(lockFolder).filePath(applicationTitle + u".lock"_s);
    }
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtimeFolder.isEmpty()) {
        return QDir(runtimeFolder).filePath(applicationTitle + u".lock"_s);
    }
    // The temporary folder is shared by every user of the machine.
    const QString perUserName = u"%1-%2.lock"_s.arg(applicationTitle).arg(::getuid());
    return QDir(QDir::tempPath()).filePath(perUserName);
}

}  // namespace

struct InstanceGuard::Lock {
    explicit Lock(const QString& path) : file(path) {}

    // A running copy keeps the lock for as long as it runs: age never makes it stale. A lock
    // whose process is gone (or whose id now belongs to another program) is still taken over.
    bool take() {
        file.setStaleLockTime(0);
        if (file.tryLock(0)) {
            return true;
        }
        return file.error() != QLockFile::LockFailedError;
    }

    QLockFile file;
};

InstanceGuard::InstanceGuard(const QString& applicationTitle, const QString& lockFolder)
    : lockName_(lockFilePathIn(applicationTitle, lockFolder)),
      lock_(std::make_unique<Lock>(lockName_)) {
    first_ = lock_->take();
}

InstanceGuard::~InstanceGuard() = default;
InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;

}  // namespace platform
