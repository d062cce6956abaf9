// The processors the search reads on: those the process is allowed, not all the machine has,
// which would start a reader for each on a machine that lets the program use two.
#include "processors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "affinity.h"

namespace {

TEST(ProcessorsTest, AreThoseTheProcessIsAllowed) {
    EXPECT_GE(store::usableProcessors(), 1u);
    EXPECT_LE(store::usableProcessors(), std::max(1u, std::thread::hardware_concurrency()));
    const testsupport::OneProcessorOnly restricted;
    if (!restricted.effective()) {
        GTEST_SKIP() << "this system would not restrict the process to one processor";
    }
    EXPECT_EQ(store::usableProcessors(), 1u);
}

}  // namespace
