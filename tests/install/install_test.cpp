// Installing for a user: scripts/install.sh into a temporary home, from the build these tests
// run in, and the install rules themselves through `cmake --install` into an odd prefix and
// `cpack`. The installed program is started from its desktop entry's Exec line, as the menu
// starts it, and must open the notes file beside it; the notes survive installing again and
// uninstalling byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "casename.h"
#include "filebytes.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testsupport::fileBytes;
using testsupport::holdsOpen;
using testsupport::PrintTo;
using testsupport::TempDir;

constexpr int kRunTimeoutMs = 120000;
constexpr int kStartTimeoutMs = 20000;
const std::vector<int> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};
const std::vector<std::string> kPrograms{"Project1", "newdb", "import-jet"};

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string describe(const Finished& finished) {
    return "exit " + std::to_string(finished.exitCode) + "; stdout: " + finished.out +
           "; stderr: " + finished.err;
}

Finished run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString()
                      << " did not finish: " << process.errorString().toStdString();
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

QString qs(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const fs::path& path) {
    std::ifstream file(path);
    std::map<std::string, std::string> keys;
    std::string line;
    bool inEntry = false;
    while (std::getline(file, line)) {
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
        } else if (const auto equals = line.find('='); inEntry && equals != std::string::npos) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

// The arguments of an Exec value as a desktop reads it: the escapes of a string value first,
// then %% as one %, then double quotes inside which a backslash takes the next character.
std::vector<std::string> execArguments(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char escaped = value[++i];
            text += escaped == 's' ? ' ' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            text += value[++i];
        } else {
            text += value[i];
        }
    }
    std::vector<std::string> arguments;
    std::optional<std::string> current;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            current = current.value_or("") + text[++i];
        } else if (c == '"') {
            quoted = !quoted;
            current = current.value_or("");
        } else if (!quoted && c == ' ') {
            if (current) {
                arguments.push_back(*current);
            }
            current.reset();
        } else {
            current = current.value_or("") + c;
        }
    }
    if (current) {
        arguments.push_back(*current);
    }
    return arguments;
}

fs::path entryPath(const fs::path& dataHome) {
    return dataHome / "applications" / "ruxel-notes.desktop";
}

fs::path iconPath(const fs::path& dataHome, int size) {
    const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
    return dataHome / "icons" / "hicolor" / sizeFolder / "apps" / "ruxel-notes.png";
}

// desktop-file-validate says nothing about a good entry. Every line it prints fails, hints
// too: two main categories, a hint only, put the program in the menu twice.
void expectValidEntry(const fs::path& entry) {
    const Finished validation = run(u"desktop-file-validate"_s, {qs(entry)});
    EXPECT_EQ(validation.exitCode, 0) << describe(validation);
    EXPECT_THAT(validation.out + validation.err, IsEmpty());
}

// A home of its own for every test: HOME and, when a case asks for it, XDG_DATA_HOME point into
// a temporary folder, so that nothing reaches the real home.
class InstalledHome {
public:
    explicit InstalledHome(std::optional<std::string> xdgDataHome = "data")
        : environment_(QProcessEnvironment::systemEnvironment()) {
        environment_.insert(u"HOME"_s, qs(home()));
        if (xdgDataHome) {
            dataHome_ = home() / *xdgDataHome;
            environment_.insert(u"XDG_DATA_HOME"_s, qs(dataHome_));
        } else {
            dataHome_ = home() / ".local" / "share";
            environment_.remove(u"XDG_DATA_HOME"_s);
        }
        environment_.insert(u"NOTES_INSTALL_FROM"_s, QString::fromUtf8(BUILD_FOLDER));
    }

    Finished installScript(const QStringList& arguments = {}) const {
        return run(u"bash"_s, QStringList{QString::fromUtf8(INSTALL_SCRIPT)} + arguments,
                   environment_);
    }

    fs::path home() const { return dir_.path(); }
    const fs::path& dataHome() const { return dataHome_; }
    fs::path folder() const { return home() / ".local" / "opt" / "ruxel-notes"; }
    fs::path notes() const { return folder() / "c.mdb"; }
    QProcessEnvironment& environment() { return environment_; }

    // Every file that install.sh placed, from its own list.
    std::vector<fs::path> placedFiles() const {
        std::ifstream list(folder() / "installed-files.txt");
        std::vector<fs::path> files;
        std::string line;
        while (std::getline(list, line)) {
            files.emplace_back(line);
        }
        return files;
    }

private:
    TempDir dir_;
    fs::path dataHome_;
    QProcessEnvironment environment_;
};

// ---- What install.sh places ---------------------------------------------------------------

struct DataHomeCase {
    const char* name;
    std::optional<std::string> xdgDataHome;
};

class InstallScript : public testing::TestWithParam<DataHomeCase> {};

TEST_P(InstallScript, PlacesTheProgramFolderTheEntryAndTheIcons) {
    const InstalledHome user(GetParam().xdgDataHome);
    const Finished install = user.installScript();
    ASSERT_EQ(install.exitCode, 0) << describe(install);
    EXPECT_THAT(install.out, HasSubstr(user.notes().string()));

    for (const std::string& name : kPrograms) {
        const fs::path program = user.folder() / name;
        ASSERT_TRUE(fs::is_regular_file(program)) << program;
        EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none)
            << program;
    }
    // An empty notes file as newdb makes it: table c and its counter.
    testsupport::SqliteFile notes(user.notes().string());
    EXPECT_THAT(notes.notes(), IsEmpty());
    EXPECT_EQ(notes.query("SELECT count(*) FROM sqlite_master WHERE name IN ('c', 'c_count')")
                  .at(0)
                  .at(0),
              "2");

    const fs::path entry = entryPath(user.dataHome());
    ASSERT_TRUE(fs::is_regular_file(entry)) << entry;
    expectValidEntry(entry);
    std::map<std::string, std::string> keys = desktopEntry(entry);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Ruxel备忘录");
    EXPECT_EQ(keys["Icon"], "ruxel-notes");
    EXPECT_EQ(keys["StartupWMClass"], "Project1");
    EXPECT_EQ(keys["Categories"], "Office;");
    EXPECT_EQ(execArguments(keys["Exec"]),
              std::vector<std::string>{(user.folder() / "Project1").string()});

    const QImage picture(QString::fromUtf8(APP_PICTURE));
    ASSERT_FALSE(picture.isNull());
    for (const int size : kIconSizes) {
        const QImage icon(qs(iconPath(user.dataHome(), size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    // The program's own picture, at its own size, pixel for pixel.
    EXPECT_EQ(QImage(qs(iconPath(user.dataHome(), 32))).convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));

    EXPECT_THAT(user.placedFiles(), Contains(entry));
    EXPECT_THAT(user.placedFiles(), Not(Contains(user.notes())));
}

INSTANTIATE_TEST_SUITE_P(DataHomes, InstallScript,
                         testing::Values(DataHomeCase{"DefaultDataHome", std::nullopt},
                                         DataHomeCase{"XdgDataHome", "elsewhere/share"}),
                         testsupport::CaseName());

// ---- The installed program, started as the menu starts it ---------------------------------

class InstalledProgram : public testing::Test {
protected:
    void SetUp() override {
        const Finished install = user_.installScript();
        ASSERT_EQ(install.exitCode, 0) << describe(install);
        const fs::path runtime = user_.home() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        user_.environment().insert(u"XDG_RUNTIME_DIR"_s, qs(runtime));
        user_.environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }

    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    // Starts the program from the entry's Exec line, in the home folder rather than the
    // program's, and waits until it holds its notes file open.
    void startFromEntry() {
        const std::vector<std::string> command =
            execArguments(desktopEntry(entryPath(user_.dataHome()))["Exec"]);
        ASSERT_EQ(command.size(), 1u);
        program_.setProcessEnvironment(user_.environment());
        program_.setWorkingDirectory(qs(user_.home()));
        program_.start(QString::fromStdString(command.front()), {});
        ASSERT_TRUE(program_.waitForStarted(kStartTimeoutMs))
            << program_.errorString().toStdString();
        const QDeadlineTimer deadline(kStartTimeoutMs);
        while (!holdsOpen(program_.processId(), user_.notes())) {
            ASSERT_EQ(program_.state(), QProcess::Running)
                << "the program ended: " << program_.readAllStandardError().toStdString();
            ASSERT_FALSE(deadline.hasExpired()) << "the program never opened " << user_.notes();
            QThread::msleep(50);
        }
    }

    InstalledHome user_;
    QProcess program_;
};

TEST_F(InstalledProgram, StartsFromTheEntryOnTheNotesBesideIt) {
    startFromEntry();
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program_.processId()) + "/exe"),
              user_.folder() / "Project1");
}

// Installing again while the program runs replaces its file rather than writing into it,
// which the running program would not survive or the system would refuse.
TEST_F(InstalledProgram, InstallingAgainWhileItRunsUpgradesAndLeavesItRunning) {
    startFromEntry();
    const Finished again = user_.installScript();
    EXPECT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_TRUE(holdsOpen(program_.processId(), user_.notes()));
}

// ---- Installing again and uninstalling ----------------------------------------------------

TEST(InstallAgain, UpgradesTheProgramAndKeepsTheNotesByteForByte) {
    const InstalledHome user;
    ASSERT_EQ(user.installScript().exitCode, 0);
    testsupport::SqliteFile(user.notes().string()).insert({"购物清单", "牛奶\r\n鸡蛋"});
    const std::optional<std::string> notes = fileBytes(user.notes().string());
    ASSERT_TRUE(notes.has_value());
    // An older copy of the program, and one program the older install did not have.
    const fs::path program = user.folder() / "Project1";
    testsupport::writeBytes(program.string(), "an older program");
    fs::remove(user.folder() / "import-jet");

    const Finished again = user.installScript();

    ASSERT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_EQ(fileBytes(user.notes().string()), notes);
    EXPECT_NE(fileBytes(program.string()), "an older program");
    EXPECT_GT(fs::file_size(program), 1000u);
    EXPECT_TRUE(fs::is_regular_file(user.folder() / "import-jet"));
    EXPECT_EQ(testsupport::SqliteFile(user.notes().string()).notes(),
              (std::vector<testsupport::Note>{{"购物清单", "牛奶\r\n鸡蛋"}}));
}

TEST(Uninstall, RemovesWhatItPlacedAndLeavesTheNotesAndOtherFiles) {
    const InstalledHome user;
    ASSERT_EQ(user.installScript().exitCode, 0);
    testsupport::SqliteFile(user.notes().string()).insert({"会议记录", "三楼会议室"});
    const std::optional<std::string> notes = fileBytes(user.notes().string());
    const std::vector<fs::path> placed = user.placedFiles();
    ASSERT_FALSE(placed.empty());
    // Files of the user's and of other programs beside the installed ones.
    const std::vector<fs::path> others{
        user.dataHome() / "applications" / "other.desktop",
        iconPath(user.dataHome(), 32).parent_path() / "other.png",
        user.folder() / "c.mdb.backup",
    };
    for (const fs::path& other : others) {
        testsupport::writeBytes(other.string(), "someone else's");
    }

    const Finished uninstall = user.installScript({u"--uninstall"_s});

    ASSERT_EQ(uninstall.exitCode, 0) << describe(uninstall);
    EXPECT_THAT(uninstall.out, HasSubstr(user.notes().string()));
    for (const fs::path& file : placed) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_FALSE(fs::exists(user.folder() / "installed-files.txt"));
    EXPECT_EQ(fileBytes(user.notes().string()), notes);
    for (const fs::path& other : others) {
        EXPECT_EQ(fileBytes(other.string()), "someone else's") << other;
    }
    // The folders it made for its icons go when they are empty; one that holds another
    // program's icon stays.
    EXPECT_FALSE(fs::exists(iconPath(user.dataHome(), 16).parent_path().parent_path()));
    EXPECT_TRUE(fs::exists(iconPath(user.dataHome(), 32).parent_path()));

    // Once more: nothing left to remove, and the notes still named and kept.
    const Finished again = user.installScript({u"--uninstall"_s});
    EXPECT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_THAT(again.out, HasSubstr("not installed"));
    EXPECT_THAT(again.out, HasSubstr(user.notes().string()));
    EXPECT_EQ(fileBytes(user.notes().string()), notes);
}

// ---- What install.sh refuses --------------------------------------------------------------

struct RefusalCase {
    const char* name;
    QStringList arguments;
    std::optional<QString> installFrom;  // replaces the build folder when set
    std::string named;                   // what the message must name
};

class InstallRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(InstallRefusal, FailsNamingTheProblemAndPlacesNothing) {
    InstalledHome user;
    if (GetParam().installFrom) {
        const QString folder = qs(user.home()) + *GetParam().installFrom;
        user.environment().insert(u"NOTES_INSTALL_FROM"_s, folder);
    }

    const Finished refused = user.installScript(GetParam().arguments);

    EXPECT_NE(refused.exitCode, 0) << describe(refused);
    EXPECT_THAT(refused.err, HasSubstr(GetParam().named));
    EXPECT_FALSE(fs::exists(user.home() / ".local")) << "something was installed";
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, InstallRefusal,
    testing::Values(RefusalCase{"UnknownArgument", {u"--remove"_s}, std::nullopt, "'--remove'"},
                    RefusalCase{"ArgumentAfterUninstall",
                                {u"--uninstall"_s, u"now"_s},
                                std::nullopt,
                                "--uninstall takes nothing after it"},
                    RefusalCase{"NoBuildFolder", {}, u"/missing"_s, "/missing is not a build"}),
    testsupport::CaseName());

// ---- A step that fails stops the install ------------------------------------------------

// Stand-ins for commands, first on the PATH: each case's scripts, a file each.
struct StepFailureCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> commands;
    std::string named;  // what the message must say
};

class InstallStepFailure : public testing::TestWithParam<StepFailureCase> {};

// Without a build folder given, install.sh builds one itself: a failed step says which in a
// sentence, exits non-zero and places nothing, whatever an earlier build left.
TEST_P(InstallStepFailure, StopsTheInstallSayingWhichStepFailed) {
    InstalledHome user;
    user.environment().remove(u"NOTES_INSTALL_FROM"_s);
    const fs::path bin = user.home() / "bin";
    fs::create_directories(bin);
    for (const auto& [name, script] : GetParam().commands) {
        testsupport::writeBytes((bin / name).string(), "#!/bin/sh\n" + script + "\n");
        fs::permissions(bin / name, fs::perms::owner_all);
    }
    user.environment().insert(u"PATH"_s, qs(bin) + u":"_s + user.environment().value(u"PATH"_s));

    const Finished failed = user.installScript();

    EXPECT_NE(failed.exitCode, 0) << describe(failed);
    EXPECT_THAT(failed.err, HasSubstr(GetParam().named)) << describe(failed);
    EXPECT_THAT(failed.err, Not(HasSubstr("command not found")));
    EXPECT_THAT(failed.out, Not(HasSubstr("Installed")));
    EXPECT_FALSE(fs::exists(user.home() / ".local")) << "something was installed";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InstallStepFailure,
    testing::Values(
        // Configuring goes through; the compile fails.
        StepFailureCase{"BuildFails",
                        {{"cmake",
                          "case \"$1\" in --build) echo 'error: compile error' >&2; "
                          "exit 1;; -S) exit 0;; esac; exec /usr/bin/cmake \"$@\""}},
                        "the build failed; nothing was installed. See "},
        StepFailureCase{"ConfigureFails",
                        {{"cmake",
                          "case \"$1\" in -S) echo 'CMake Error' >&2; exit 1;; esac; "
                          "exec /usr/bin/cmake \"$@\""}},
                        "configuring the build failed"},
        // A user without root, a package missing, and no sudo to install it with.
        StepFailureCase{"PackageMissingWithoutSudo",
                        {{"id", "[ \"$1\" = -u ] && echo 1000 || exec /usr/bin/id \"$@\""},
                         {"dpkg-query", "exit 1"}},
                        "sudo is not installed"}),
    testsupport::CaseName());

// ---- The install rules themselves ---------------------------------------------------------

// A prefix with characters that an Exec line must escape: the entry still names the installed
// program exactly, and installing again keeps the notes. (A backslash, which the entry would
// escape too, is one that CMake itself cannot install under.)
TEST(InstallRules, CmakeInstallIntoAnyPrefixNamesTheProgramExactly) {
    const TempDir dir;
    const fs::path prefix = dir.path() / "my notes $HOME 100% \"x\" `y`";
    const QStringList arguments{u"--install"_s, QString::fromUtf8(BUILD_FOLDER), u"--prefix"_s,
                                qs(prefix)};
    const Finished install = run(QString::fromUtf8(CMAKE_COMMAND), arguments);
    ASSERT_EQ(install.exitCode, 0) << describe(install);

    const fs::path folder = prefix / "opt" / "ruxel-notes";
    const fs::path entry = entryPath(prefix / "share");
    expectValidEntry(entry);
    std::map<std::string, std::string> keys = desktopEntry(entry);
    EXPECT_EQ(execArguments(keys["Exec"]),
              std::vector<std::string>{(folder / "Project1").string()});
    EXPECT_TRUE(fs::is_regular_file(folder / "Project1"));
    EXPECT_TRUE(fs::is_regular_file(iconPath(prefix / "share", 48)));

    testsupport::SqliteFile((folder / "c.mdb").string()).insert({"读书笔记", "第一回"});
    const std::optional<std::string> notes = fileBytes((folder / "c.mdb").string());
    const Finished again = run(QString::fromUtf8(CMAKE_COMMAND), arguments);
    ASSERT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_EQ(fileBytes((folder / "c.mdb").string()), notes);
}

// The archive holds the program folder as `cmake --install` lays it out, and no notes file
// that unpacking over an installed copy would put in place of the user's.
TEST(InstallRules, ArchiveHoldsTheProgramFolderWithoutANotesFile) {
    const TempDir dir;
    const Finished pack =
        run(QString::fromUtf8(CPACK_COMMAND),
            {u"-G"_s, u"TGZ"_s, u"--config"_s,
             QString::fromUtf8(BUILD_FOLDER) + u"/CPackConfig.cmake"_s, u"-B"_s, qs(dir.path())});
    ASSERT_EQ(pack.exitCode, 0) << describe(pack);
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().string().ends_with(".tar.gz")) {
            archive = entry.path();
        }
    }
    ASSERT_FALSE(archive.empty()) << describe(pack);

    const Finished listing = run(u"tar"_s, {u"-tzf"_s, qs(archive)});
    ASSERT_EQ(listing.exitCode, 0) << describe(listing);
    std::vector<std::string> files;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.ends_with('/')) {
            files.push_back(line);
        }
    }
    EXPECT_THAT(files,
                testing::UnorderedElementsAre("opt/ruxel-notes/Project1", "opt/ruxel-notes/newdb",
                                              "opt/ruxel-notes/import-jet"));
}

}  // namespace
