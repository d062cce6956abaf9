#include "instanceguard.h"

#include <windows.h>

#include <QCryptographicHash>
#include <QDir>

namespace platform {

namespace {

using namespace Qt::StringLiterals;

// A mutex name takes no backslash after its namespace: a given folder is named by its hash.
QString mutexNameFor(const QString& applicationTitle, const QString& lockFolder) {
    QString name = u"Local\\"_s + applicationTitle;
    if (!lockFolder.isEmpty()) {
        const QByteArray folder = QDir(lockFolder).absolutePath().toUtf8();
        name += u'-' + QString::fromLatin1(
                           QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex());
    }
    return name;
}

}  // namespace

// The system closes the handle when the process ends, however it ends, and drops the mutex with
// the last handle: no lock outlives its copy.
struct InstanceGuard::Lock {
    explicit Lock(const QString& name)
        : handle(::CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()))),
          heldElsewhere(handle != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS),
          failure(handle == nullptr ? ::GetLastError() : 0) {}
    ~Lock() {
        if (handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    HANDLE handle;
    bool heldElsewhere;
    DWORD failure;
};

InstanceGuard::InstanceGuard(const QString& applicationTitle, const QString& lockFolder)
    : lockName_(mutexNameFor(applicationTitle, lockFolder)),
      lock_(std::make_unique<Lock>(lockName_)) {
    // A mutex that cannot be made at all cannot tell: the copy runs, and is told why.
    first_ = !lock_->heldElsewhere;
    if (lock_->handle == nullptr) {
        unguardedBecause_ =
            u"无法建立互斥体 %1（系统错误 %2）"_s.arg(lockName_).arg(lock_->failure);
    }
}

InstanceGuard::~InstanceGuard() = default;
InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;

}  // namespace platform
