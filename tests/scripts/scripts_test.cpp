// run.sh and test.sh as a newcomer runs them, on a copy of the source tree: whichever runs
// second compiles nothing the first compiled, run.sh starts the program on an empty notes file
// beside it, and warnings (a newer compiler's) do not stop run.sh. The copy's test suite is a
// stand-in that test.sh builds and runs in no time (the real one would build for many minutes
// and run these tests again); everything else is the project's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "filebytes.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testsupport::SqliteFile;
using testsupport::TempDir;

// A build of the programs alone takes two to four minutes on two cores; the limit leaves room
// for a busy machine.
constexpr int kScriptTimeoutMs = 25 * 60 * 1000;

const char* const kStandInSuite =
    "# A stand-in for the test suite: test.sh builds and runs it as it does the real one.\n"
    "add_test(NAME stand_in COMMAND ${CMAKE_COMMAND} -E true)\n";

struct Finished {
    int exitCode = -1;
    std::string output;
};

// What the compiler and the linker wrote, each with the time it was last written.
using BuildOutputs = std::map<fs::path, fs::file_time_type>;

BuildOutputs buildOutputs(const fs::path& build) {
    BuildOutputs outputs;
    for (const auto& entry : fs::recursive_directory_iterator(build)) {
        const fs::path& path = entry.path();
        const bool program =
            path.parent_path() == build / "bin" &&
            (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        if (entry.is_regular_file() &&
            (path.extension() == ".o" || path.extension() == ".a" || program)) {
            outputs[path] = entry.last_write_time();
        }
    }
    return outputs;
}

// The outputs of `before` that a build since has written again (or removed).
std::vector<fs::path> writtenAgain(const BuildOutputs& before, const BuildOutputs& after) {
    std::vector<fs::path> written;
    for (const auto& [path, time] : before) {
        const auto now = after.find(path);
        if (now == after.end() || now->second != time) {
            written.push_back(path);
        }
    }
    return written;
}

// The project's files without its git folder, its build folders and the benchmarks' cache,
// and with the stand-in suite in place of tests/ (whose CMake code sets nothing for the
// programs).
void copySources(const fs::path& from, const fs::path& to) {
    const std::vector<fs::path> left{".git", "tests", "bench/cache"};
    const fs::path thisBuild = fs::weakly_canonical(BUILD_FOLDER);
    for (auto entry = fs::recursive_directory_iterator(from);
         entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path relative = entry->path().lexically_relative(from);
        const bool buildFolder = relative.string().starts_with("build") ||
                                 fs::weakly_canonical(entry->path()) == thisBuild;
        if (buildFolder || std::ranges::find(left, relative) != left.end()) {
            entry.disable_recursion_pending();
        } else if (entry->is_directory()) {
            fs::create_directories(to / relative);
        } else {
            fs::copy(entry->path(), to / relative, fs::copy_options::copy_symlinks);
        }
    }
    fs::create_directories(to / "tests");
    testsupport::writeBytes((to / "tests" / "CMakeLists.txt").string(), kStandInSuite);
}

// A copy of the source tree that the scripts build in, with a home and a runtime folder of
// its own for the program they start.
class SourceCopy {
public:
    SourceCopy() : environment_(QProcessEnvironment::systemEnvironment()) {
        fs::create_directories(root());
        copySources(SOURCE_FOLDER, root());
        const fs::path runtime = dir_.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        fs::create_directory(dir_.path() / "home");
        environment_.insert(u"XDG_RUNTIME_DIR"_s, qs(runtime));
        environment_.insert(u"HOME"_s, qs(dir_.path() / "home"));
        environment_.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The scripts' own folder, whatever the caller's environment names.
        environment_.remove(u"NOTES_BUILD"_s);
    }

    fs::path root() const { return dir_.path() / "tree"; }
    fs::path build() const { return root() / "build"; }
    fs::path notes() const { return build() / "bin" / "c.mdb"; }

    // Adds text to the end of one of the copy's files.
    void append(const fs::path& relative, const std::string& text) const {
        std::ofstream(root() / relative, std::ios::app) << text;
    }

    // Runs a script to its end.
    Finished runToEnd(const std::string& script) const {
        QProcess process;
        start(process, script);
        if (!process.waitForFinished(kScriptTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << script << " did not finish";
        }
        return {process.exitCode(), process.readAll().toStdString()};
    }

    // Runs run.sh until the program it starts holds the notes file open, then ends the program.
    // Returns what run.sh printed.
    std::string runUntilStarted() const {
        QProcess process;
        start(process, "run.sh");
        const QDeadlineTimer deadline(kScriptTimeoutMs);
        // Reading what it prints as it goes keeps the build from waiting on a full pipe.
        while (!testsupport::holdsOpen(process.processId(), notes())) {
            if (process.state() != QProcess::Running || deadline.hasExpired()) {
                process.kill();
                process.waitForFinished();
                ADD_FAILURE() << "run.sh never started the program on " << notes() << "; exit code "
                              << process.exitCode() << "; it printed:\n"
                              << process.readAll().toStdString();
                return {};
            }
            process.waitForReadyRead(200);
        }
        // run.sh ends in exec: its process is the program's.
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(process.processId()) + "/exe"),
                  build() / "bin" / "Project1");
        process.kill();
        process.waitForFinished();
        return process.readAll().toStdString();
    }

private:
    static QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

    void start(QProcess& process, const std::string& script) const {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(u"bash"_s, {qs(root() / "scripts" / script)});
        EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    }

    TempDir dir_;
    QProcessEnvironment environment_;
};

// A newcomer's two commands, in either order: run.sh first builds the programs, test.sh then
// the tests alone, and run.sh after test.sh builds nothing.
TEST(NewcomersCommands, TheSecondCompilesNothingTheFirstCompiled) {
    const SourceCopy tree;

    const std::string firstRun = tree.runUntilStarted();
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_THAT(SqliteFile(tree.notes().string()).notes(), IsEmpty());
    const BuildOutputs afterRun = buildOutputs(tree.build());
    ASSERT_FALSE(afterRun.empty()) << firstRun;

    const Finished test = tree.runToEnd("test.sh");
    EXPECT_EQ(test.exitCode, 0) << test.output;
    EXPECT_THAT(writtenAgain(afterRun, buildOutputs(tree.build())), IsEmpty()) << test.output;

    // Notes kept since: run.sh makes the notes file only when there is none.
    SqliteFile(tree.notes().string()).insert({"购物清单", "牛奶\r\n鸡蛋"});
    const BuildOutputs afterTest = buildOutputs(tree.build());
    const std::string secondRun = tree.runUntilStarted();
    EXPECT_THAT(writtenAgain(afterTest, buildOutputs(tree.build())), IsEmpty()) << secondRun;
    EXPECT_THAT(secondRun, HasSubstr("ninja: no work to do.")) << secondRun;
    EXPECT_EQ(SqliteFile(tree.notes().string()).notes(),
              (std::vector<testsupport::Note>{{"购物清单", "牛奶\r\n鸡蛋"}}));
}

constexpr const char* kFallback = "building again with warnings left as warnings";

// A newer compiler warns where this one does not; a warning stands for it.
TEST(RunScript, StartsTheProgramWhenWarningsStopTheBuild) {
    const SourceCopy tree;
    tree.append("src/store/dbpath.cpp", "\nstatic int unusedByAnyone() { return 0; }\n");

    const std::string run = tree.runUntilStarted();

    EXPECT_THAT(run, HasSubstr("[-Werror=unused-function]"));
    EXPECT_THAT(run, HasSubstr(kFallback));
}

// An error is no warning: building again with other options would only repeat it.
TEST(RunScript, FailsOnAnErrorWithoutBuildingAgain) {
    const SourceCopy tree;
    tree.append("src/store/dbpath.cpp", "\nstatic_assert(false, \"stopped on purpose\");\n");

    const Finished run = tree.runToEnd("run.sh");

    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("stopped on purpose"));
    EXPECT_THAT(run.output, Not(HasSubstr(kFallback)));
    EXPECT_FALSE(fs::exists(tree.notes()));
}

}  // namespace
