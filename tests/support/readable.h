// Readable test names and failures for the window tests: a parameterised case named by its
// `name` member (casename.h), and a QString printed as text rather than as a row of bytes.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "casename.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
