// The single-instance guard: one running copy of the program per user. There are no titled
// top-level windows to look for here, so the guard is a lock file named after the application
// title ("Tarvesh.lock") in the user's runtime folder, held for the guard's whole life.
//
// The lock is tried once, when the guard is made, without waiting. A lock left by a copy that
// died (killed, crashed, or from before a restart) is taken over; the lock of a running copy
// never is, however long it has run. When the lock file cannot be made at all (a folder that
// cannot be written), the guard lets the copy run: a guard that cannot tell must not shut the
// user out of the program.
#pragma once

#include <QLockFile>
#include <QString>

namespace platform {

class InstanceGuard {
public:
    // The lock "<title>.lock" in lockFolder. Without one, in the user's runtime folder; without
    // that, in the temporary folder, where the file name also carries the user's id so that
    // other users' copies do not count.
    explicit InstanceGuard(const QString& applicationTitle, const QString& lockFolder = {});

    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // False when another running copy holds the lock.
    bool isFirstInstance() const { return first_; }

    QString lockFilePath() const { return lockFilePath_; }

private:
    bool takeLock();

    QString lockFilePath_;
    QLockFile lock_;
    bool first_ = false;
};

}  // namespace platform
