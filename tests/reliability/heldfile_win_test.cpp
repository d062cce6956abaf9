// On Windows another program can neither rename a file over the notes file the program holds
// open, nor move it away, nor remove it: the system refuses each while SQLite holds the file
// (its sharing rules), so the handling of a replaced file that Unix needs never starts here.
// The notes stay whole and the program goes on writing to the file it shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

#include "database.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using testsupport::Note;
using testsupport::SqliteFile;

// cmd's own commands, in a process of their own, in the folder.
void runCommand(const testsupport::TempDir& dir, const QStringList& command) {
    QProcess cmd;
    cmd.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    cmd.start(QStringLiteral("cmd"), QStringList{QStringLiteral("/c")} + command);
    ASSERT_TRUE(cmd.waitForFinished(30000)) << command.join(u' ').toStdString();
}

std::vector<std::vector<std::optional<std::string>>> titles(const std::string& path) {
    return SqliteFile(path).query(R"(SELECT "题目" FROM c ORDER BY rowid)");
}

TEST(HeldFileTest, AnotherProgramCanNeitherReplaceNorMoveNorRemoveTheOpenNotesFile) {
    const testsupport::TempDir dir;
    const std::string notes = dir.file("c.mdb");
    const std::string other = dir.file("other.mdb");
    testsupport::makeNotesFile(notes, {{"甲", "甲的内容"}});
    testsupport::makeNotesFile(other, {{"别的", "别的内容"}});
    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(notes);
    table1.open();

    const std::vector<QStringList> commands = {
        {QStringLiteral("move"), QStringLiteral("/y"), QStringLiteral("other.mdb"),
         QStringLiteral("c.mdb")},
        {QStringLiteral("ren"), QStringLiteral("c.mdb"), QStringLiteral("c.bak")},
        {QStringLiteral("del"), QStringLiteral("/f"), QStringLiteral("c.mdb")},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        runCommand(dir, command);
        EXPECT_TRUE(ado.isFileAtPath()) << "the path no longer names the file the store holds";
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "other.mdb"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.bak"));
    }

    table1.append();
    table1.setField("题目", "乙");
    table1.setField("内容", "乙的内容");
    EXPECT_EQ(table1.post(), store::Posted::AsShown);
    EXPECT_EQ(titles(notes),
              (std::vector<std::vector<std::optional<std::string>>>{{"甲"}, {"乙"}}));
    EXPECT_EQ(titles(other), (std::vector<std::vector<std::optional<std::string>>>{{"别的"}}));
}

}  // namespace
