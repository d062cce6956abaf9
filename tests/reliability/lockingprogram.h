// Another program that holds the notes file in a transaction: the lockholder helper, started
// for the object's life. While it holds an exclusive lock no other connection may read or
// write the file; while it holds a reading one, others may read and write but not commit.
#pragma once

#include <QProcess>

#include <optional>
#include <string>

namespace reliability {

class LockingProgram {
public:
    enum class Lock { Exclusive, Reading };

    // Holds the lock until release() or the end of the object; with holdMs, only that long
    // from the moment it has taken it.
    explicit LockingProgram(const std::string& path, std::optional<int> holdMs = std::nullopt,
                            Lock lock = Lock::Exclusive);
    ~LockingProgram();
    LockingProgram(const LockingProgram&) = delete;
    LockingProgram& operator=(const LockingProgram&) = delete;

    // True once the program has said it holds the lock.
    bool locked() const { return locked_; }
    // Lets the lock go (rolling the transaction back) and waits for the program to end.
    void release();

private:
    QProcess process_;
    bool locked_ = false;
};

}  // namespace reliability
