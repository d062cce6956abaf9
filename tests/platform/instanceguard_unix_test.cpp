// The guard's lock file on Unix: where it lives, that it goes with its guard, and that neither
// its age nor a dead holder's id keeps a copy out.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <optional>

#include "guardprobeprocess.h"
#include "readonly.h"

namespace {

using namespace Qt::StringLiterals;
using guardtest::kTitle;
using guardtest::Probe;
using guardtest::qtPath;

QString makePlainFile(const QString& path);

class LockFileTest : public guardtest::InstanceGuardTest {
protected:
    QString lockFile() const { return QDir(folder()).filePath(u"Tarvesh.lock"_s); }

    // The lock file as a copy leaves it, naming a process that is gone.
    void writeLockOfAGoneProcess() const {
        // Linux never hands out a process id this large.
        constexpr qint64 kGoneProcess = 2'000'000'000;
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QString(u"%1\nguardprobe\n%2\n"_s)
                       .arg(kGoneProcess)
                       .arg(QSysInfo::machineHostName())
                       .toUtf8());
    }
};

TEST_F(LockFileTest, TheLockFileLivesWithItsGuard) {
    auto first = guard();
    EXPECT_EQ(first->lockName(), lockFile());
    EXPECT_TRUE(QFileInfo::exists(lockFile()));
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "the lock outlived its guard";
}

TEST_F(LockFileTest, AKilledCopyLeavesItsLockFileWhichTheNextTakesOver) {
    const auto crashed = readyProbe();
    ASSERT_TRUE(crashed->takesGuard());
    crashed->kill();
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "the killed copy should have left its lock";
    EXPECT_TRUE(readyProbe()->takesGuard());
}

// A copy may run for days: the age of its lock must never let a second copy in.
TEST_F(LockFileTest, OldLockOfARunningCopyIsKept) {
    const auto first = guard();
    ASSERT_TRUE(first->isFirstInstance());
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite)) << lock.errorString().toStdString();
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-2);
    ASSERT_TRUE(lock.setFileTime(longAgo, QFileDevice::FileModificationTime));
    lock.close();

    EXPECT_FALSE(guard()->isFirstInstance());
}

TEST_F(LockFileTest, LockNamingAProcessThatIsGoneIsTakenOver) {
    writeLockOfAGoneProcess();

    EXPECT_TRUE(guard()->isFirstInstance());
}

// A guard that cannot make its lock file cannot tell: it lets the copy run rather than keep
// the user out of the program.
TEST_F(LockFileTest, FolderThatCannotHoldTheLockLetsTheCopyRun) {
    QFile plainFile(QDir(folder()).filePath(u"not-a-folder"_s));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    const platform::InstanceGuard guard(kTitle, plainFile.fileName());
    EXPECT_TRUE(guard.isFirstInstance());
}

// ---- Where the lock lives when no folder is given -------------------------------------------

QProcessEnvironment environmentWith(const QString& runtimeFolder, const QString& tempFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder);
    environment.insert(u"TMPDIR"_s, tempFolder);
    return environment;
}

TEST(InstanceGuardPlace, LockIsInTheUserRuntimeFolder) {
    const testsupport::TempDir runtime;
    const testsupport::TempDir temp;
    Probe probe({kTitle}, environmentWith(qtPath(runtime.path()), qtPath(temp.path())));
    ASSERT_TRUE(probe.ready());
    probe.go();

    const QString expected = QDir(qtPath(runtime.path())).filePath(u"Tarvesh.lock"_s);
    EXPECT_EQ(probe.answer(), u"first "_s + expected);
    EXPECT_TRUE(QFileInfo::exists(expected));
}

QString makePlainFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

TEST(InstanceGuardPlace, WithoutARuntimeFolderTheLockIsPerUserInTheTemporaryFolder) {
    const testsupport::TempDir temp;
    const QDir tempFolder(qtPath(temp.path()));
    // Neither the given runtime folder nor Qt's own stand-in for it ("runtime-USER" in the
    // temporary folder) can be made: both are blocked by plain files.
    const QString blocked = makePlainFile(tempFolder.filePath(u"not-a-folder"_s));
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    makePlainFile(tempFolder.filePath(u"runtime-"_s + QString::fromLocal8Bit(user->pw_name)));

    Probe probe({kTitle}, environmentWith(blocked + u"/runtime"_s, tempFolder.path()));
    ASSERT_TRUE(probe.ready());
    probe.go();

    const QString expected = tempFolder.filePath(u"Tarvesh-%1.lock"_s.arg(::getuid()));
    EXPECT_EQ(probe.answer(), u"first "_s + expected);
    EXPECT_TRUE(QFileInfo::exists(expected));
}

// A runtime folder where the lock cannot be made (here a folder stands at the lock file's
// name) leaves two copies unguarded no more: both take the user's own lock in the temporary
// folder, where the second finds the first.
TEST(InstanceGuardPlace, ARuntimeFolderThatCannotHoldTheLockFallsBackToTheTemporaryFolder) {
    const testsupport::TempDir runtime;
    const testsupport::TempDir temp;
    ASSERT_TRUE(QDir(qtPath(runtime.path())).mkdir(u"Tarvesh.lock"_s));
    const QProcessEnvironment environment =
        environmentWith(qtPath(runtime.path()), qtPath(temp.path()));
    Probe first({kTitle}, environment);
    Probe second({kTitle}, environment);
    ASSERT_TRUE(first.ready() && second.ready());
    first.go();
    const QString expected =
        QDir(qtPath(temp.path())).filePath(u"Tarvesh-%1.lock"_s.arg(::getuid()));
    EXPECT_EQ(first.answer(), u"first "_s + expected);
    second.go();
    EXPECT_EQ(second.answer(), u"second "_s + expected);
}

// A dead copy's lock file that cannot be replaced kept every later copy out without a word:
// the copy runs, guarded by the user's own lock in the temporary folder, which keeps the next
// copy out.
TEST_F(LockFileTest, AStaleLockThatCannotBeReplacedGivesWayToTheTemporaryFolder) {
    writeLockOfAGoneProcess();
    testsupport::ReadOnlyFile cannotBeReplaced(lockFile().toStdString());
    if (!cannotBeReplaced.effective()) {
        GTEST_SKIP() << "this file system cannot make the lock file read-only for this user";
    }

    const auto guarded = guard();

    EXPECT_TRUE(guarded->isFirstInstance()) << "the dead copy's lock kept this one out";
    EXPECT_TRUE(guarded->lockName().startsWith(QDir::tempPath()))
        << guarded->lockName().toStdString();
    EXPECT_EQ(guarded->unguardedBecause(), QString());
    EXPECT_FALSE(guard()->isFirstInstance()) << "the fallback lock does not guard";
}

// With no place at all for the lock the copy runs, and the guard says why it cannot tell.
TEST_F(LockFileTest, WithNoPlaceForTheLockTheCopyRunsAndTheGuardSaysWhy) {
    ASSERT_TRUE(QDir(folder()).mkdir(u"Tarvesh.lock"_s));
    const QString blocked = makePlainFile(QDir(folder()).filePath(u"not-a-folder"_s));
    const std::optional<QByteArray> tempBefore =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", (blocked + u"/temp"_s).toUtf8());
    const auto guarded = guard();
    if (tempBefore) {
        qputenv("TMPDIR", *tempBefore);
    } else {
        qunsetenv("TMPDIR");
    }

    EXPECT_TRUE(guarded->isFirstInstance());
    EXPECT_TRUE(guarded->unguardedBecause().contains(QDir::toNativeSeparators(lockFile())))
        << guarded->unguardedBecause().toStdString();
}

}  // namespace
