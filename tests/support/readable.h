// Readable test names and failures: a parameterised case named by its `name` member, and a
// QString printed as text rather than as a row of bytes.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace testsupport {

// For INSTANTIATE_TEST_SUITE_P: names each case after its `name` member.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

}  // namespace testsupport
