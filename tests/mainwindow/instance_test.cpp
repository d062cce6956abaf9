// The single-instance guard, through the real program started as a user starts it: a second
// copy ends at once with exit code 0 and leaves the first alone, a copy killed outright does
// not stop the next start, and copies started together leave exactly one running.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <memory>

#include "tempdir.h"

namespace {

// A ceiling, not a delay: each wait that uses it ends as soon as its condition is met.
constexpr int kStartTimeoutMs = 20000;

// Each test gets its own directory holding a copy of the program, a new c.mdb and a runtime
// directory, which the copies started by that test share.
class InstanceTest : public testing::Test {
protected:
    void SetUp() override {
        program_ = dir_.file("Project1");
        std::filesystem::copy_file(PROGRAM_PATH, program_);
        // A fatal failure here skips the test body, yet TearDown still runs.
        ASSERT_EQ(QProcess::execute(NEWDB_PATH, {QString::fromStdString(dir_.file("c.mdb"))}), 0);
        runtime_ = dir_.path() / "runtime";
        std::filesystem::create_directory(runtime_);
        // The XDG rules want this directory open to its owner alone, while the mode
        // create_directory gives depends on the umask.
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    }

    void TearDown() override {
        for (const auto& copy : copies_) {
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished();
            }
        }
    }

    // The returned reference outlives later calls: the vector may move its pointers as it grows,
    // but each QProcess stays where it is on the heap.
    QProcess& startCopy() {
        auto& copy = copies_.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The shared directory makes the copies of one test meet at the same lock, apart from a
        // copy running in the user's own session.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime_.string()));
        copy->setProcessEnvironment(environment);
        copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy->start(QString::fromStdString(program_), {});
        EXPECT_TRUE(copy->waitForStarted());
        return *copy;
    }

    // The process holding the lock, as the lock file names it; 0 when there is none.
    qint64 lockHolder() const {
        QFile lock(QString::fromStdString((runtime_ / "Tarvesh.lock").string()));
        if (!lock.open(QIODevice::ReadOnly)) {
            return 0;
        }
        // Text that is not a number, or an empty line, also gives 0.
        return lock.readLine().trimmed().toLongLong();
    }

    bool waitUntilHolding(const QProcess& copy) const {
        const QDeadlineTimer deadline(kStartTimeoutMs);
        while (!deadline.hasExpired()) {
            if (lockHolder() == copy.processId()) {
                return true;
            }
            if (copy.state() == QProcess::NotRunning) {
                return false;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // The copy must not have been seen to end before, as waitForFinished then returns false. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    static void expectEndedQuietly(QProcess& copy) {
        ASSERT_TRUE(copy.waitForFinished(kStartTimeoutMs));
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
    }

    // Declared first and so destroyed last, after the processes that run from it.
    testsupport::TempDir dir_;
    std::string program_;
    std::filesystem::path runtime_;
    std::vector<std::unique_ptr<QProcess>> copies_;
};

TEST_F(InstanceTest, SecondCopyEndsAtOnceAndTheFirstRunsOn) {
    QProcess& first = startCopy();
    // Without this wait the second copy could take the lock first and the roles would be swapped.
    ASSERT_TRUE(waitUntilHolding(first));

    QProcess& second = startCopy();
    expectEndedQuietly(second);

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), first.processId());
}

TEST_F(InstanceTest, CopyKilledOutrightDoesNotStopTheNextStart) {
    QProcess& first = startCopy();
    ASSERT_TRUE(waitUntilHolding(first));
    first.kill();  // SIGKILL: no chance to remove its lock
    // Waiting also reaps the process; until then its id would still exist and could pass for a
    // living holder of the lock.
    ASSERT_TRUE(first.waitForFinished());

    QProcess& next = startCopy();
    EXPECT_TRUE(waitUntilHolding(next));
    EXPECT_EQ(next.state(), QProcess::Running);
}

TEST_F(InstanceTest, TenCopiesStartedTogetherLeaveOneRunning) {
    for (int i = 0; i < 10; ++i) {
        startCopy();
    }
    const auto stillRunning = [this] {
        std::vector<QProcess*> running;
        for (const auto& copy : copies_) {
            if (copy->state() != QProcess::NotRunning) {
                running.push_back(copy.get());
            }
        }
        return running;
    };
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (stillRunning().size() > 1 && !deadline.hasExpired()) {
        for (QProcess* copy : stillRunning()) {
            // No event loop runs here, so this wait is what lets QProcess notice an end and change
            // its state. With ten copies running, a round takes about 200 ms at most.
            copy->waitForFinished(20);
        }
    }
    const std::vector<QProcess*> running = stillRunning();
    // Must be fatal: with no copy left, front() below would be undefined.
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(waitUntilHolding(*running.front()));
    for (const auto& copy : copies_) {
        // The other nine must have ended by themselves with code 0, so a crash while racing for
        // the lock fails the test too.
        if (copy.get() != running.front()) {
            EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(copy->exitCode(), 0);
        }
    }
}

}  // namespace
