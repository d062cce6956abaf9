/*
 * Builds the shared list of unusable database paths, each entry pairing a function that makes the
 * file with fragments of the error expected for it. The system's own special files come first,
 * then plain file problems, then real SQLite databases whose schema does not fit. Nothing is
 * created while the list is built: a test calls an entry's function with a path, which should not
 * exist yet, since the CREATE statements fail on a table already there.
 */
#include "badfiles.h"

#include <filesystem>
#include <stdexcept>

#include "filebytes.h"
#include "sqlitefile.h"

namespace testsupport {

const std::vector<BadFile>& badFiles() {
    // Built once, on the first call, so the returned reference stays valid for later callers and
    // can be used while test suites are being instantiated.
    static const std::vector<BadFile> files = [] {
        std::vector<BadFile> all = specialBadFiles();
        // SQLite takes an empty file as a database without tables, so ZeroLength expects the
        // missing-table message, while RandomBytes expects the one for a file that is no database.
        all.insert(
            all.end(),
            {
                {"Missing", [](const std::string&) {}, {"找不到数据库文件"}},
                {"Folder",
                 [](const std::string& path) { std::filesystem::create_directory(path); },
                 {"文件夹"}},
                {"ZeroLength", [](const std::string& path) { writeBytes(path, ""); }, {"没有表 c"}},
                {"RandomBytes",
                 [](const std::string& path) { writeBytes(path, randomBytes(16384)); },
                 {"：它不是数据库文件（newdb 可以新建一个空的笔记文件）"}},
                {"AccessJet",
                 [](const std::string& path) { writeBytes(path, jetFirstPage()); },
                 {"Access/Jet", "import-jet"}},
                // The notes' fields, in a table of another name.
                {"NoTableC",
                 [](const std::string& path) {
                     SqliteFile(path).exec(R"(CREATE TABLE notes("题目" TEXT, "内容" TEXT))");
                 },
                 {"没有表 c"}},
                {"OneField",
                 [](const std::string& path) {
                     SqliteFile file(path);
                     file.exec(R"(CREATE TABLE c("题目" TEXT))");
                     file.exec(R"(INSERT INTO c VALUES ('only'))");
                 },
                 {"没有字段 内容，它的字段是：题目；它不是笔记表（newdb "
                  "可以新建一个空的笔记文件）"}},
                // As database tools often make it: an ID first, the content under another name.
                {"NoContentField",
                 [](const std::string& path) {
                     SqliteFile file(path);
                     // The expected message lists these three fields in the order declared here.
                     file.exec(R"(CREATE TABLE c(ID INTEGER, "题目" VARCHAR(50), "正文" TEXT))");
                     file.exec(R"(INSERT INTO c VALUES (1, 't', 'c'))");
                 },
                 {"没有字段 内容，它的字段是：ID、题目、正文；"}},
                {"WithoutRowid",
                 [](const std::string& path) {
                     SqliteFile file(path);
                     // SQLite accepts WITHOUT ROWID only on a table with a primary key; both note
                     // fields are present, so the missing rowid alone sets this table apart.
                     file.exec(
                         R"(CREATE TABLE c("题目" TEXT PRIMARY KEY, "内容" TEXT) WITHOUT ROWID)");
                     file.exec(R"(INSERT INTO c VALUES ('t', 'c'))");
                 },
                 {"WITHOUT ROWID"}},
                // SQLite's three names for a row's rowid all taken by fields: no row can be named.
                {"EveryRowidNameTaken",
                 [](const std::string& path) {
                     SqliteFile file(path);
                     // Column names ignore case in SQLite, so OID hides oid as well.
                     file.exec(R"(CREATE TABLE c("题目" TEXT, "内容" TEXT, rowid, _rowid_, OID))");
                     file.exec(R"(INSERT INTO c VALUES ('t', 'c', 1, 1, 1))");
                 },
                 {"rowid、_rowid_ 和 oid", "无法区分各条记录"}},
                {"View",
                 [](const std::string& path) {
                     SqliteFile file(path);
                     file.exec(R"(CREATE TABLE t("题目" TEXT, "内容" TEXT))");
                     // The view has the right name and both fields, so only its kind differs from
                     // a notes table.
                     file.exec(R"(CREATE VIEW c AS SELECT "题目", "内容" FROM t)");
                 },
                 {"不是表", "view"}},
            });
        return all;
    }();
    return files;
}

}  // namespace testsupport
