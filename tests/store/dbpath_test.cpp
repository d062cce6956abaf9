/*
 * Checks that databasePathFor replaces whatever follows the last slash or backslash with c.mdb and
 * keeps the rest unchanged, so a bare name or an empty path gives plain c.mdb.
 */
#include "dbpath.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* executable;
    const char* database;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the path instead of the
// struct's raw bytes.
void PrintTo(const PathCase& path, std::ostream* out) {
    *out << path.executable;
}

class DatabasePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(DatabasePathTest, SitsBesideTheExecutable) {
    EXPECT_EQ(store::databasePathFor(GetParam().executable), GetParam().database);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DatabasePathTest,
    testing::Values(PathCase{R"(D:\tools\notes\app.exe)", R"(D:\tools\notes\c.mdb)"},
                    PathCase{"app.exe", "c.mdb"}, PathCase{"", "c.mdb"},
                    PathCase{"/opt/notes/bin/Project1", "/opt/notes/bin/c.mdb"},
                    PathCase{"/Project1", "/c.mdb"},
                    PathCase{R"(C:\mixed/dir\app)", R"(C:\mixed/dir\c.mdb)"},
                    PathCase{"/a/笔记 本/app", "/a/笔记 本/c.mdb"}));

}  // namespace
