/*
 * Turns decoded Jet values into the column types, numbers and texts that go into SQLite. The
 * functions share no state and can be called in any order, but some are made to be chained:
 * currencyText gives decimal text that exactNumber can take, and singleValue gives a double for
 * floatingValue to check for NaN. The printed helper does the fixed-width formatting for dates,
 * amounts and GUIDs.
 */
#include "conversion.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace importjet {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// 0100-01-01 and 9999-12-31, the first and last days Jet accepts, in days since 1899-12-30.
constexpr std::int64_t kFirstDay = -657'434;
constexpr std::int64_t kLastDay = 2'958'465;

// The text must fit the buffer with its closing null; the formats used here give at most 20
// characters.
std::string printed(const char* format, auto... values) {
    std::array<char, 64> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), format, values...);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string declaredType(JetKind kind, int textSize) {
    switch (kind) {
        case JetKind::Boolean:
            return "BOOLEAN";
        case JetKind::Byte:
            return "TINYINT";
        case JetKind::Integer:
            return "SMALLINT";
        case JetKind::LongInteger:
            return "INTEGER";
        case JetKind::Currency:
        case JetKind::Decimal:
            return "";
        case JetKind::Single:
            return "FLOAT";
        case JetKind::Double:
            return "DOUBLE";
        case JetKind::DateTime:
            return "DATETIME";
        case JetKind::Binary:
        case JetKind::Ole:
            return "BLOB";
        case JetKind::Text:
            // A text field without a usable size is declared with 255 characters.
            return "VARCHAR(" + std::to_string(textSize > 0 ? textSize : 255) + ")";
        case JetKind::Memo:
            return "TEXT";
        case JetKind::Guid:
            return "VARCHAR(38)";
    }
    return "";
}

std::optional<std::string> dateText(double days) {
    // Checked before any conversion to an integer, which would overflow on garbage.
    if (!(days > static_cast<double>(kFirstDay - 1) && days < static_cast<double>(kLastDay + 1))) {
        return std::nullopt;
    }
    const double wholeDays = std::trunc(days);
    auto day = static_cast<std::int64_t>(wholeDays);
    // The fraction's sign is dropped: -1.25 is day -1 plus 0.25, so 1899-12-29 06:00:00.
    auto milliseconds = std::llround(std::fabs(days - wholeDays) * kMillisecondsPerDay);
    // Rounding can fill up the day: 0.9999999999 rounds to 86,400,000 ms and becomes midnight of
    // day 1. That may step past the last day, hence the second range check.
    if (milliseconds >= kMillisecondsPerDay) {
        milliseconds -= kMillisecondsPerDay;
        ++day;
    }
    if (day < kFirstDay || day > kLastDay) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{sys_days{1899y / December / 30} + std::chrono::days{day}};
    const auto seconds = milliseconds / 1000;
    std::string text =
        printed("%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (milliseconds % 1000 != 0) {
        text += printed(".%03lld", milliseconds % 1000);
    }
    return text;
}

std::string currencyText(std::int64_t tenThousandths) {
    // Through the unsigned magnitude, so that the most negative amount has one too.
    const std::uint64_t magnitude = tenThousandths < 0
                                        ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                        : static_cast<std::uint64_t>(tenThousandths);
    // The sign is written separately, as the whole part may be zero: -5 gives "-0.0005".
    return (tenThousandths < 0 ? "-" : "") + std::to_string(magnitude / 10'000) +
           printed(".%04u", static_cast<unsigned>(magnitude % 10'000));
}

Value exactNumber(std::string_view decimal) {
    std::size_t firstSignificant = std::string_view::npos;
    std::size_t lastSignificant = 0;
    int digitsBetween = 0;
    int points = 0;
    for (std::size_t i = 0; i < decimal.size(); ++i) {
        const char c = decimal[i];
        points += c == '.' ? 1 : 0;
        if (c >= '1' && c <= '9') {
            if (firstSignificant == std::string_view::npos) {
                firstSignificant = i;
            }
            lastSignificant = i;
        } else if (c != '0' && c != '.' && !(i == 0 && (c == '-' || c == '+'))) {
            return std::string(decimal);  // not a plain decimal: kept as it was given
        }
    }
    if (points > 1) {
        return std::string(decimal);
    }
    if (firstSignificant == std::string_view::npos) {
        return 0.0;
    }
    // Zeros count only between the first and last non-zero digits: "100.50" has four significant
    // digits, "0.0100" has one.
    for (std::size_t i = firstSignificant; i <= lastSignificant; ++i) {
        digitsBetween += decimal[i] != '.' ? 1 : 0;
    }
    if (digitsBetween > 15) {
        return std::string(decimal);
    }
    return std::strtod(std::string(decimal).c_str(), nullptr);
}

double singleValue(float single) {
    std::array<char, 64> buffer{};
    // One byte is held back for the null that strtod needs, since to_chars writes none.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size() - 1, single);
    *written.ptr = '\0';
    return std::strtod(buffer.data(), nullptr);
}

Value floatingValue(double value) {
    if (std::isnan(value)) {
        return std::string("NaN");
    }
    return value;
}

std::string guidText(const std::array<unsigned char, 16>& b) {
    // The first three groups are stored with their lowest byte first and are reversed; the last
    // eight bytes keep their order. Bytes 00 to 0F give {03020100-0504-0706-0809-0A0B0C0D0E0F}.
    return printed("{%02X%02X%02X%02X-%02X%02X-%02X%02X-", b[3], b[2], b[1], b[0], b[5], b[4], b[7],
                   b[6]) +
           printed("%02X%02X-%02X%02X%02X%02X%02X%02X}", b[8], b[9], b[10], b[11], b[12], b[13],
                   b[14], b[15]);
}

}  // namespace importjet
