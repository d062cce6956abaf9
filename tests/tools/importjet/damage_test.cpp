// import-jet on damaged Jet files, as an incomplete copy or a failing disk leaves them: each is
// refused with a message or imported whole, in bounded memory, never with a crash, a hang or a
// partial target. Every run is capped at 1 GiB of memory (the samples are 0.3 and 3 MB), so that
// a parser that takes memory without end is stopped and seen, not left to fill the machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "process.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using importjettest::jetFixture;
using importjettest::RunResult;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::size_t kMemoryCap = std::size_t{1} << 30;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Sample {
    const char* file;
    std::vector<std::string> options;
    std::size_t pageSize;
};

const Sample kDates{"dates-jet4.mdb",
                    {"--table", "DateTest", "--title", "ShortTextCol", "--content", "LongTextCol"},
                    4096};
const Sample kNorthwind{"northwind-jet3.mdb",
                        {"--table", "Employees", "--title", "LastName", "--content", "Notes"},
                        2048};

RunResult importCapped(const std::string& source, const std::string& target, const Sample& sample) {
    std::vector<std::string> words = {source, target};
    words.insert(words.end(), sample.options.begin(), sample.options.end());
    return importjettest::runWithMemoryCap(IMPORT_JET_PATH, words, kMemoryCap);
}

// Ended by itself with 0 and a whole notes file, or with 1, a message and nothing left behind.
void expectRefusedOrWhole(const RunResult& result, const testsupport::TempDir& dir,
                          const std::string& target, const std::string& damage) {
    ASSERT_FALSE(result.hung) << damage << ": " << result.describe();
    ASSERT_TRUE(result.exitedWith(0) || result.exitedWith(1))
        << damage << ": " << result.describe();
    if (result.exitedWith(1)) {
        EXPECT_THAT(result.err, StartsWith("import-jet：")) << damage;
        EXPECT_EQ(importjettest::folderEntries(dir.path().string()),
                  std::vector<std::string>{"damaged.mdb"})
            << damage << ": a refused import left something behind";
        return;
    }
    EXPECT_EQ(testsupport::SqliteFile(target).query("PRAGMA integrity_check"),
              (std::vector<std::vector<std::optional<std::string>>>{{"ok"}}))
        << damage;
    // Closed by now: Windows removes no file that is open.
    std::filesystem::remove(target);
}

// A copy that stopped short of the end, inside a page: refused before anything is read.
TEST(ImportJetDamage, RefusesAFileCutShortInsideAPage) {
    testsupport::TempDir dir;
    const std::string whole = readFile(jetFixture(kDates.file));
    writeFile(dir.file("damaged.mdb"), whole.substr(0, 149'484));
    const RunResult result = importCapped(dir.file("damaged.mdb"), dir.file("c.mdb"), kDates);
    EXPECT_TRUE(result.exitedWith(1)) << result.describe();
    EXPECT_THAT(result.err, HasSubstr("damaged.mdb 不完整：它在一页的中间结束（149484 个字节，"
                                      "不是 4096 的整数倍），可能复制或下载时被截断了。"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.mdb")));
}

// The objects' properties (captions, formats) mean nothing to the import; damaged ones, here a
// block of length 0 that libmdb's parser would read again for ever, are not read at all.
TEST(ImportJetDamage, ImportsATableWhoseObjectPropertiesAreDamaged) {
    testsupport::TempDir dir;
    std::string bytes = readFile(jetFixture(kDates.file));
    int damaged = 0;
    for (std::size_t at = bytes.find(std::string("MR2\0", 4)); at != std::string::npos;
         at = bytes.find(std::string("MR2\0", 4), at + 1)) {
        bytes.replace(at + 4, 4, std::string(4, '\0'));
        ++damaged;
    }
    ASSERT_GT(damaged, 0) << "the sample has no property blocks";
    writeFile(dir.file("damaged.mdb"), bytes);
    const RunResult result = importCapped(dir.file("damaged.mdb"), dir.file("c.mdb"), kDates);
    ASSERT_FALSE(result.hung) << result.describe();
    EXPECT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_THAT(result.out, HasSubstr("中的表 DateTest 的 6 条记录复制到"));
}

enum class Damage { CutAtAPage, CutAnywhere, FlippedBits, ZeroedPage };

// A seeded run of damaged copies of each sample: the same copies on every run, so that a
// failure names one that can be made again.
class DamagedCopyTest : public testing::TestWithParam<Sample> {};

TEST_P(DamagedCopyTest, IsRefusedOrImportedWholeNeverCrashingHangingOrLeavingPartOfATarget) {
    const Sample& sample = GetParam();
    const std::string whole = readFile(jetFixture(sample.file));
    const std::size_t pages = whole.size() / sample.pageSize;
    std::mt19937 random(20270104);
    const auto below = [&](std::size_t end) {
        return std::uniform_int_distribution<std::size_t>(0, end - 1)(random);
    };
    testsupport::TempDir dir;
    const std::string source = dir.file("damaged.mdb");
    const std::string target = dir.file("c.mdb");
    constexpr int kCopies = 120;
    for (int copy = 0; copy < kCopies && !HasFailure(); ++copy) {
        std::string bytes = whole;
        std::ostringstream damage;
        damage << sample.file << " copy " << copy << ": ";
        switch (static_cast<Damage>(copy % 4)) {
            case Damage::CutAtAPage: {
                const std::size_t kept = 1 + below(pages - 1);
                bytes.resize(kept * sample.pageSize);
                damage << "cut after page " << kept;
                break;
            }
            case Damage::CutAnywhere: {
                const std::size_t kept = sample.pageSize + below(whole.size() - sample.pageSize);
                bytes.resize(kept);
                damage << "cut after byte " << kept;
                break;
            }
            case Damage::FlippedBits: {
                damage << "bits flipped at";
                for (int flip = 0; flip < 8; ++flip) {
                    // The first page, the header, is left: a damaged one is refused at once.
                    const std::size_t at = sample.pageSize + below(whole.size() - sample.pageSize);
                    bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
                    damage << " " << at;
                }
                break;
            }
            case Damage::ZeroedPage: {
                const std::size_t page = 1 + below(pages - 1);
                bytes.replace(page * sample.pageSize, sample.pageSize,
                              std::string(sample.pageSize, '\0'));
                damage << "page " << page << " zeroed";
                break;
            }
        }
        writeFile(source, bytes);
        expectRefusedOrWhole(importCapped(source, target, sample), dir, target, damage.str());
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, DamagedCopyTest, testing::Values(kDates, kNorthwind),
                         [](const auto& named) {
                             return named.index == 0 ? std::string("Jet4Dates")
                                                     : std::string("Jet3Northwind");
                         });

}  // namespace
