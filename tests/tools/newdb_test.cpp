// The preparation tool makes a file the store opens, with text fields that keep "0123" text,
// never overwrites a file, and takes no mistyped option for a file's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QProcess>

#include "database.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

struct NewdbRun {
    int exitCode = -1;
    QString out;
    QString err;
};

NewdbRun newdb(const QStringList& arguments, const testsupport::TempDir& dir) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    process.start(QStringLiteral(NEWDB_PATH), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "newdb did not end normally";
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

int runNewdb(const std::string& path) {
    const testsupport::TempDir dir;
    return newdb({QString::fromStdString(path)}, dir).exitCode;
}

TEST(NewdbTest, CreatesAnEmptyNotesFileThatKeepsTextAsText) {
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    ASSERT_EQ(runNewdb(path), 0);
    // Queried before the store opens the file, so the counter must come from the tool.
    EXPECT_EQ(testsupport::SqliteFile(path).query("SELECT n FROM c_count"),
              (std::vector<std::vector<std::optional<std::string>>>{{"0"}}))
        << "the note counter is made with the table";

    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(table1.fields()[0].size, 50);
    EXPECT_EQ(table1.fields()[1].kind, store::FieldKind::LongText);
    table1.append();
    table1.setField("题目", "0123");
    table1.setField("内容", "007");
    table1.post();

    testsupport::SqliteFile file(path);
    // typeof shows how the values were stored: in a column with numeric affinity "0123" would have
    // become the integer 123. The counter has followed the one posted record from 0 to 1.
    EXPECT_EQ(
        file.query(R"(SELECT typeof("题目"), typeof("内容"), (SELECT n FROM c_count) FROM c)"),
        (std::vector<std::vector<std::optional<std::string>>>{{"text", "text", "1"}}));
}

TEST(NewdbTest, RefusesToOverwriteAnExistingFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(path) << "precious";
    EXPECT_NE(runNewdb(path), 0);
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "precious");
}

// Words that start with "-": its usage, or a refusal with it, and no file made; after "--" a
// name that starts with "-" is a file's name like any other.
TEST(NewdbTest, OptionsAreNeverTakenForAFileName) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* printed;  // in the output for 0, in the error output otherwise
        const char* made;     // the file in the folder afterwards, or none
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "用法：newdb 路径", nullptr},
        {{"-h"}, 0, "用法：newdb 路径", nullptr},
        {{"--halp"}, 2, "不认识的选项 --halp", nullptr},
        {{}, 2, "用法：newdb 路径", nullptr},
        {{"a.mdb", "b.mdb"}, 2, "用法：newdb 路径", nullptr},
        {{"--", "-x.mdb"}, 0, "已新建空的笔记文件 -x.mdb", "-x.mdb"},
        {{"c.mdb"}, 0, "已新建空的笔记文件 c.mdb", "c.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const testsupport::TempDir dir;
        const NewdbRun run = newdb(c.arguments, dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_THAT((c.exitCode == 0 ? run.out : run.err).toStdString(),
                    testing::HasSubstr(c.printed));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, c.made ? std::vector<std::string>{c.made} : std::vector<std::string>{});
    }
}

}  // namespace
