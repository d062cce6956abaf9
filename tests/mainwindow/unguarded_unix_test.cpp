// The main window when the single-instance guard has no place for its lock (a folder stands
// where its lock file would be made, and the temporary folder does not exist): the program
// runs, and first says why it cannot tell whether another copy runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <optional>

#include "Unit1.h"
#include "programwindows.h"
#include "sqlitefile.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::Note;
using Kind = testsupport::ScriptedDialogs::Kind;

TEST(UnguardedTest, TheProgramRunsAndSaysWhyItCannotTellWhetherAnotherCopyRuns) {
    testsupport::ProgramWindows program;
    testsupport::makeNotesFile(program.databasePath(), {{"一", "1"}});
    const std::filesystem::path lockFile =
        std::filesystem::path(program.databasePath()).parent_path() / "runtime" / "Tarvesh.lock";
    std::filesystem::create_directories(lockFile);
    const std::optional<QByteArray> tempBefore =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", (lockFile / "none").string().c_str());

    program.start();
    if (tempBefore) {
        qputenv("TMPDIR", *tempBefore);
    } else {
        qunsetenv("TMPDIR");
    }

    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    const auto& box = program.dialogs.shown().front();
    EXPECT_EQ(box.kind, Kind::Message);
    EXPECT_THAT(box.text.toStdString(), HasSubstr("无法确认本程序是否已经在运行"));
    EXPECT_THAT(
        box.text.toStdString(),
        HasSubstr(
            QDir::toNativeSeparators(QString::fromStdString(lockFile.string())).toStdString()));
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_EQ(program.countLine(), testsupport::texts::countLine(1));
}

}  // namespace
