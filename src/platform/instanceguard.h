// The single-instance guard: one running copy of the program per user. There are no titled
// top-level windows to look for, so the guard holds a lock named after the application title
// for its whole life: a lock file in the user's runtime folder ("Tarvesh.lock") on Unix, a
// named mutex in the user's session namespace ("Local\Tarvesh") on Windows.
//
// The lock is tried once, when the guard is made, without waiting. A lock left by a copy that
// died (killed, crashed, or from before a restart) is taken over - Windows drops a dead
// process's mutex itself; the lock of a running copy never is, however long it has run. When
// the lock cannot be made in its place (a folder that cannot be written, a dead copy's lock
// file that cannot be replaced), the user's own lock is tried in the temporary folder; when
// that fails too, the guard lets the copy run and says why it cannot guard: a guard that
// cannot tell must not shut the user out of the program.
#pragma once

#include <QString>

#include <memory>

namespace platform {

class InstanceGuard {
public:
    // The lock for "<title>" within lockFolder, for sets of windows that live side by side:
    // on Unix the file "<title>.lock" there, on Windows a mutex whose name carries the folder.
    // Without one, the user's own: on Unix in the user's runtime folder, or without that in
    // the temporary folder, where the file name also carries the user's id so that other
    // users' copies do not count.
    explicit InstanceGuard(const QString& applicationTitle, const QString& lockFolder = {});
    ~InstanceGuard();

    InstanceGuard(InstanceGuard&&) noexcept;
    InstanceGuard& operator=(InstanceGuard&&) noexcept;

    // False when another running copy holds the lock.
    bool isFirstInstance() const { return first_; }
    // Why the guard holds no lock and cannot tell whether another copy runs: the lock's place
    // and the system's reason, in the user's language; empty while it guards.
    QString unguardedBecause() const { return unguardedBecause_; }

    // The lock file's path, or the mutex's name.
    QString lockName() const { return lockName_; }

private:
    struct Lock;

    QString lockName_;
    std::unique_ptr<Lock> lock_;
    bool first_ = false;
    QString unguardedBecause_;
};

}  // namespace platform
