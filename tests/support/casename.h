// Readable names for parameterised cases, with no Qt: each case is named by its `name` member,
// in the test's name and wherever gtest prints the case.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace testsupport {

template <class Case>
concept NamedCase = requires(const Case& tested) {
    { tested.name } -> std::convertible_to<std::string_view>;
};

// For INSTANTIATE_TEST_SUITE_P: names each case after its `name` member.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

// Prints a case as its name ("GetParam() = ..."), rather than as its bytes. gtest finds it
// for the cases of a test file that says `using testsupport::PrintTo;` where they are declared.
template <NamedCase Case>
void PrintTo(const Case& tested, std::ostream* out) {
    *out << tested.name;
}

}  // namespace testsupport
