// Readable names for parameterised cases, with no Qt: each case is named by its `name` member.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// For INSTANTIATE_TEST_SUITE_P: names each case after its `name` member.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

}  // namespace testsupport
