// Crash consistency of import-jet: the real built tool, a process of its own, killed outright
// while it copies a Jet file's records into its hidden temporary file beside the target, and
// as it renames that file into place. The target must then be absent or complete - the whole
// table, every record as an import that ran to its end wrote it, and a whole SQLite file -
// and what else is left is the hidden temporary file and its journal, which nothing takes for
// the target: the program's store finds no notes file, and the same import run again makes a
// complete one.
//
// import-jet runs traced, stopped at every system call. The copy is killed at a call drawn from
// the case's seed, evenly among those from the temporary file's appearing to the rename; the
// rename is killed as it is entered, and once it has returned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "database.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "tempdir.h"
#include "tracedprocess.h"

namespace {

using testsupport::TempDir;
using testsupport::TracedProcess;

constexpr std::string_view kHiddenPrefix = ".c.mdb.import-";

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool hasHiddenFile(const std::filesystem::path& folder) {
    const std::vector<std::string> names = entriesOf(folder);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.starts_with(kHiddenPrefix); });
}

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// What the target holds, as text: its schema, then every record of table c in order.
Rows contentsOf(const std::string& target) {
    testsupport::SqliteFile file(target);
    Rows rows = file.query("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    const Rows records = file.query("SELECT * FROM c ORDER BY rowid");
    rows.insert(rows.end(), records.begin(), records.end());
    return rows;
}

std::string integrityOf(const std::string& target) {
    return testsupport::SqliteFile(target).query("PRAGMA integrity_check").at(0).at(0).value_or("");
}

// Employees: its photos take many pages, so that the copy makes many calls.
std::vector<std::string> importInto(const std::filesystem::path& folder) {
    return {IMPORT_JET_PATH, JET_FIXTURE, (folder / "c.mdb").string(),
            "--table",       "Employees", "--title",
            "LastName",      "--content", "Notes"};
}

enum class Moment { Copying, RenameEntered, RenameReturned };

struct ImportTrial {
    const char* name;
    Moment moment;
    std::uint32_t seed;  // Copying: which call
};

void PrintTo(const ImportTrial& trial, std::ostream* out) {
    *out << trial.name;
}

// Runs the traced import to where the moment comes, then kills it; false when it ended first.
// Counts the calls entered from the temporary file's appearing to the rename.
bool killAt(TracedProcess& import, const std::filesystem::path& folder, Moment moment,
            int killAtCall, int& callsWhileCopying) {
    bool copying = false;
    callsWhileCopying = 0;
    while (const auto call = import.next()) {
        if (call->entering && !copying) {
            copying = hasHiddenFile(folder);
        }
        if (!copying) {
            continue;
        }
        const bool rename = TracedProcess::movesIntoPlace(call->number);
        if (call->entering && !rename) {
            ++callsWhileCopying;
        }
        const bool now =
            (moment == Moment::Copying && call->entering && callsWhileCopying == killAtCall) ||
            (moment == Moment::RenameEntered && rename && call->entering) ||
            (moment == Moment::RenameReturned && rename && !call->entering);
        if (now) {
            import.kill();
            return true;
        }
    }
    return false;
}

class ImportCrashTest : public testing::TestWithParam<ImportTrial> {
protected:
    // An import traced to its end: what a complete target holds, and how many calls it makes
    // while it copies.
    void SetUp() override {
        const TempDir folder;
        TracedProcess import(importInto(folder.path()), logs_.file("out"), logs_.file("err"));
        ASSERT_FALSE(killAt(import, folder.path(), Moment::Copying, -1, callsWhileCopying_));
        ASSERT_TRUE(WIFEXITED(import.status()) && WEXITSTATUS(import.status()) == 0)
            << "the import traced to its end failed (status " << import.status() << ")";
        ASSERT_GT(callsWhileCopying_, 0);
        complete_ = contentsOf(folder.file("c.mdb"));
    }

    const TempDir logs_;
    int callsWhileCopying_ = 0;
    Rows complete_;
};

TEST_P(ImportCrashTest, KilledImportLeavesNoTargetOrAWholeOne) {
    const ImportTrial& trial = GetParam();
    std::mt19937 random(trial.seed);
    const int killAtCall = std::uniform_int_distribution<int>(1, callsWhileCopying_)(random);
    const TempDir folder;
    const std::string target = folder.file("c.mdb");
    {
        TracedProcess import(importInto(folder.path()), logs_.file("out"), logs_.file("err"));
        int calls = 0;
        ASSERT_TRUE(killAt(import, folder.path(), trial.moment, killAtCall, calls))
            << "the import ended before the moment came";
        ASSERT_TRUE(WIFSIGNALED(import.status()) && WTERMSIG(import.status()) == SIGKILL)
            << "status " << import.status();
    }

    const bool targetLeft = std::filesystem::exists(target);
    std::cout << trial.name << ": killed"
              << (trial.moment == Moment::Copying
                      ? " at call " + std::to_string(killAtCall) + " of the " +
                            std::to_string(callsWhileCopying_) + " made while copying"
                      : "")
              << "; left " << entriesOf(folder.path()).size() << " files, "
              << (targetLeft ? "the target among them\n" : "no target\n");
    // Before the rename has run there is no target; once it has, the target is complete.
    EXPECT_EQ(targetLeft, trial.moment == Moment::RenameReturned);
    for (const std::string& name : entriesOf(folder.path())) {
        EXPECT_TRUE(name == "c.mdb" || name.starts_with(kHiddenPrefix)) << "left behind: " << name;
    }
    if (targetLeft) {
        EXPECT_EQ(integrityOf(target), "ok");
        EXPECT_TRUE(contentsOf(target) == complete_) << "the target holds part of the table";
        return;
    }
    // The program's store looks for the target by its name alone.
    store::Database ado;
    try {
        ado.open(target);
        ADD_FAILURE() << "a notes file opened where no target is";
    } catch (const store::StoreError& missing) {
        EXPECT_THAT(storeFailureInWords(missing), testing::HasSubstr("找不到数据库文件 " + target));
    }
    TracedProcess again(importInto(folder.path()), logs_.file("out"), logs_.file("err"));
    again.runToEnd();
    EXPECT_TRUE(WIFEXITED(again.status()) && WEXITSTATUS(again.status()) == 0)
        << "the import run again failed (status " << again.status() << ")";
    EXPECT_EQ(integrityOf(target), "ok");
    EXPECT_TRUE(contentsOf(target) == complete_) << "the import run again is not complete";
}

INSTANTIATE_TEST_SUITE_P(Moments, ImportCrashTest,
                         testing::Values(ImportTrial{"Copying1", Moment::Copying, 1},
                                         ImportTrial{"Copying2", Moment::Copying, 2},
                                         ImportTrial{"Copying3", Moment::Copying, 3},
                                         ImportTrial{"Copying4", Moment::Copying, 4},
                                         ImportTrial{"Copying5", Moment::Copying, 5},
                                         ImportTrial{"Copying6", Moment::Copying, 6},
                                         ImportTrial{"RenameEntered", Moment::RenameEntered, 0},
                                         ImportTrial{"RenameReturned", Moment::RenameReturned, 0}),
                         [](const auto& named) { return std::string(named.param.name); });

}  // namespace
