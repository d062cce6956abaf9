// One copy of the program as far as the instance guard can tell: a guardprobe process, for the
// guard's process tests on every system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "instanceguard.h"
#include "tempdir.h"

namespace guardtest {

using namespace Qt::StringLiterals;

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

const QString kTitle = u"Tarvesh"_s;

inline QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Guards and probes in a lock folder of the test's own.
class InstanceGuardTest : public testing::Test {
protected:
    QString folder() const { return qtPath(dir_.path()); }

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

}  // namespace guardtest
