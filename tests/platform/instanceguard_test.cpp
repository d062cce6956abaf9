// The single-instance guard on every system: one holder at a time, among guards of one process
// and among copies, with no lock left behind by a copy that was killed.
#include "instanceguard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guardprobeprocess.h"

namespace {

using namespace Qt::StringLiterals;
using guardtest::InstanceGuardTest;

TEST_F(InstanceGuardTest, SecondGuardRefusedWhileTheFirstLivesAndTakesOverAfter) {
    auto first = guard();
    EXPECT_TRUE(first->isFirstInstance());
    EXPECT_FALSE(guard()->isFirstInstance());

    first.reset();
    EXPECT_TRUE(guard()->isFirstInstance());
}

TEST_F(InstanceGuardTest, OtherTitlesDoNotCount) {
    const auto tarvesh = guard();
    const platform::InstanceGuard other(u"Other"_s, folder());
    EXPECT_TRUE(tarvesh->isFirstInstance());
    EXPECT_TRUE(other.isFirstInstance());
}

TEST_F(InstanceGuardTest, SecondCopyRefusedWhileTheFirstRunsAndStartsAfterItEnds) {
    const auto first = readyProbe();
    ASSERT_TRUE(first->takesGuard());

    EXPECT_FALSE(readyProbe()->takesGuard());
    EXPECT_FALSE(guard()->isFirstInstance());

    first->finish();
    EXPECT_TRUE(readyProbe()->takesGuard());
}

TEST_F(InstanceGuardTest, CopyKilledWhileHoldingTheLockDoesNotBlockTheNext) {
    const auto crashed = readyProbe();
    ASSERT_TRUE(crashed->takesGuard());
    crashed->kill();

    const auto next = readyProbe();
    EXPECT_TRUE(next->takesGuard());
    EXPECT_FALSE(guard()->isFirstInstance()) << "the new holder must be respected";
}

TEST_F(InstanceGuardTest, CopiesStartedTogetherLeaveExactlyOneHolder) {
    constexpr int kRounds = 4;
    constexpr int kCopies = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Even rounds race for a free lock, odd ones for a lock left by a killed copy.
        if (round % 2 == 1) {
            const auto crashed = readyProbe();
            ASSERT_TRUE(crashed->takesGuard());
            crashed->kill();
        }
        std::vector<std::unique_ptr<guardtest::Probe>> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.push_back(readyProbe());
        }
        for (const auto& copy : copies) {
            copy->go();
        }
        int holders = 0;
        for (const auto& copy : copies) {
            const QString answer = copy->answer();
            ASSERT_FALSE(answer.isEmpty()) << "a copy gave no answer";
            holders += answer.startsWith(u"first "_s) ? 1 : 0;
        }
        EXPECT_EQ(holders, 1);
    }
}

}  // namespace
