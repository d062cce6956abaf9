#include "instanceguard.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>

#include "readable.h"
#include "tempdir.h"

namespace {

using namespace Qt::StringLiterals;

const QString kTitle = u"Tarvesh"_s;

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// One guardprobe process: another copy of the program, as far as the guard can tell.
class Probe {
public:
    explicit Probe(const QStringList& arguments, const QProcessEnvironment& environment =
                                                     QProcessEnvironment::systemEnvironment()) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(GUARD_PROBE_PATH), arguments);
    }

    ~Probe() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool ready() { return readLine() == u"ready"_s; }

    // Lets the probe take the guard.
    void go() {
        process_.write("go\n");
        process_.waitForBytesWritten(5000);
    }

    // "first PATH" or "second PATH"; empty when the probe said nothing.
    QString answer() { return readLine().value_or(QString()); }

    // Takes the guard and says whether it was first.
    bool takesGuard() {
        go();
        return answer().startsWith(u"first "_s);
    }

    // Ends the probe as a crash would: SIGKILL, no clean-up.
    void kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    // Ends the probe normally, letting the guard go.
    void finish() {
        process_.closeWriteChannel();
        process_.waitForFinished(5000);
    }

private:
    std::optional<QString> readLine() {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000)) {
                return std::nullopt;
            }
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
};

class InstanceGuardTest : public testing::Test {
protected:
    QString folder() const { return qtPath(dir_.path()); }
    QString lockFile() const { return QDir(folder()).filePath(u"Tarvesh.lock"_s); }

    std::unique_ptr<platform::InstanceGuard> guard() const {
        return std::make_unique<platform::InstanceGuard>(kTitle, folder());
    }

    std::unique_ptr<Probe> readyProbe() const {
        auto probe = std::make_unique<Probe>(QStringList{kTitle, folder()});
        EXPECT_TRUE(probe->ready()) << "guardprobe did not start";
        return probe;
    }

private:
    testsupport::TempDir dir_;
};

TEST_F(InstanceGuardTest, SecondGuardRefusedWhileTheFirstLivesAndTakesOverAfter) {
    auto first = guard();
    EXPECT_TRUE(first->isFirstInstance());
    EXPECT_EQ(first->lockName(), lockFile());
    EXPECT_TRUE(QFileInfo::exists(lockFile()));

    EXPECT_FALSE(guard()->isFirstInstance());

    first.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "the lock outlived its guard";
    EXPECT_TRUE(guard()->isFirstInstance());
}

TEST_F(InstanceGuardTest, OtherTitlesDoNotCount) {
    const auto tarvesh = guard();
    const platform::InstanceGuard other(u"Other"_s, folder());
    EXPECT_TRUE(tarvesh->isFirstInstance());
    EXPECT_TRUE(other.isFirstInstance());
}

// A copy may run for days: the age of its lock must never let a second copy in.
TEST_F(InstanceGuardTest, OldLockOfARunningCopyIsKept) {
    const auto first = guard();
    ASSERT_TRUE(first->isFirstInstance());
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite)) << lock.errorString().toStdString();
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-2);
    ASSERT_TRUE(lock.setFileTime(longAgo, QFileDevice::FileModificationTime));
    lock.close();

    EXPECT_FALSE(guard()->isFirstInstance());
}

TEST_F(InstanceGuardTest, LockNamingAProcessThatIsGoneIsTakenOver) {
    // Linux never hands out a process id this large.
    constexpr qint64 kGoneProcess = 2'000'000'000;
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QString(u"%1\nguardprobe\n%2\n"_s)
                   .arg(kGoneProcess)
                   .arg(QSysInfo::machineHostName())
                   .toUtf8());
    lock.close();

    EXPECT_TRUE(guard()->isFirstInstance());
}

// A guard that cannot make its lock file cannot tell: it lets the copy run rather than keep
// the user out of the program.
TEST_F(InstanceGuardTest, FolderThatCannotHoldTheLockLetsTheCopyRun) {
    QFile plainFile(QDir(folder()).filePath(u"not-a-folder"_s));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    const platform::InstanceGuard guard(kTitle, plainFile.fileName());
    EXPECT_TRUE(guard.isFirstInstance());
}

TEST_F(InstanceGuardTest, SecondCopyRefusedWhileTheFirstRunsAndStartsAfterItEnds) {
    const auto first = readyProbe();
    ASSERT_TRUE(first->takesGuard());

    EXPECT_FALSE(readyProbe()->takesGuard());
    EXPECT_FALSE(guard()->isFirstInstance());

    first->finish();
    EXPECT_TRUE(readyProbe()->takesGuard());
}

TEST_F(InstanceGuardTest, CopyKilledWhileHoldingTheLockDoesNotBlockTheNext) {
    const auto crashed = readyProbe();
    ASSERT_TRUE(crashed->takesGuard());
    crashed->kill();
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "the killed copy should have left its lock";

    const auto next = readyProbe();
    EXPECT_TRUE(next->takesGuard());
    EXPECT_FALSE(guard()->isFirstInstance()) << "the new holder must be respected";
}

TEST_F(InstanceGuardTest, CopiesStartedTogetherLeaveExactlyOneHolder) {
    constexpr int kRounds = 4;
    constexpr int kCopies = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Even rounds race for a free lock, odd ones for a lock left by a killed copy.
        if (round % 2 == 1) {
            const auto crashed = readyProbe();
            ASSERT_TRUE(crashed->takesGuard());
            crashed->kill();
        }
        std::vector<std::unique_ptr<Probe>> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.push_back(readyProbe());
        }
        for (const auto& copy : copies) {
            copy->go();
        }
        int holders = 0;
        for (const auto& copy : copies) {
            const QString answer = copy->answer();
            ASSERT_FALSE(answer.isEmpty()) << "a copy gave no answer";
            holders += answer.startsWith(u"first "_s) ? 1 : 0;
        }
        EXPECT_EQ(holders, 1);
    }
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

}  // namespace
