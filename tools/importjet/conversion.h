// How a Jet field and its values are written into SQLite: the declared type of each kind of
// field, and the conversions of the values whose SQLite form is not the stored bytes. These
// functions are pure and do not fail; a value that has no faithful form of the usual kind
// is kept in another storage class rather than altered (see each function).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "value.h"

namespace importjet {

enum class JetKind {
    Boolean,
    Byte,
    Integer,      // 16 bits
    LongInteger,  // 32 bits
    Currency,     // 64-bit count of ten-thousandths
    Single,
    Double,
    DateTime,
    Binary,
    Text,  // with a size in characters
    Memo,
    Ole,
    Guid,
    Decimal,
};

// The SQLite column type for a Jet field. Text and Memo get text affinity (VARCHAR(n), TEXT)
// so that "0123" stays text. Currency and Decimal get no type at all: only a column without
// affinity keeps both a REAL and an exact decimal text as given (see exactNumber).
std::string declaredType(JetKind kind, int textSize);

// A Jet date - days since 1899-12-30, the fraction the time of day, which counts forwards
// even on negative days - as "YYYY-MM-DD HH:MM:SS", with ".mmm" when the milliseconds are
// not zero. nullopt outside the years 100 to 9999 that Jet allows, and for NaN.
std::optional<std::string> dateText(double days);

// A currency amount, stored as ten-thousandths, as exact decimal text with four decimals.
std::string currencyText(std::int64_t tenThousandths);

// A decimal number as REAL when it has at most 15 significant digits (REAL then reads back
// as the same decimal), otherwise as the exact text it was given.
Value exactNumber(std::string_view decimal);

// A Single as the double of the shortest decimal that reads back as the same Single: 0.15f
// becomes 0.15, as Access shows it, and not 0.15000000596046448.
double singleValue(float single);

// A floating value as REAL; NaN as the text "NaN", since SQLite would store a NaN as NULL.
Value floatingValue(double value);

// A replication ID, stored as a little-endian GUID, as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string guidText(const std::array<unsigned char, 16>& bytes);

}  // namespace importjet
