// The conversions of single Jet values, on the cases the samples do not hold: times of day,
// negative days, the ends of Jet's date range, currency beyond what a REAL keeps exactly.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "conversion.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using importjet::Value;

// A text of nullopt expects the conversion to refuse the number.
struct DateCase {
    double days;
    std::optional<std::string> text;
};

// GoogleTest finds this by the argument's type and prints the days in a failure instead of the raw
// bytes of the struct.
void PrintTo(const DateCase& date, std::ostream* out) {
    *out << date.days;
}

class DateTextTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, WritesTheDateAccessShows) {
    EXPECT_EQ(importjet::dateText(GetParam().days), GetParam().text) << GetParam().days;
}

// Days are the unit, so a second is 1/86400 of one.
constexpr double kSecond = 1.0 / 86'400;

// Day 36526 is 2000-01-01; the fraction .75 is 18 hours, and 45296 seconds are 12 * 3600 + 34 * 60
// + 56. For -1.25 the day is -1 and the quarter adds six hours to it. The days -657434 and 2958465
// are the first and last accepted; one day further on either side gives nullopt, as do a huge
// number and NaN.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTextTest,
    testing::Values(DateCase{0.0, "1899-12-30 00:00:00"}, DateCase{2.0, "1900-01-01 00:00:00"},
                    DateCase{36526.75, "2000-01-01 18:00:00"},
                    DateCase{36526 + 45296 * kSecond, "2000-01-01 12:34:56"},
                    DateCase{36526 + 1.5 * kSecond, "2000-01-01 00:00:01.500"},
                    // A time a hair before midnight is the next day's midnight, not 24:00:00.
                    DateCase{36526 + 86'399.9999 * kSecond, "2000-01-02 00:00:00"},
                    // On days before 1899-12-30 the fraction still counts forwards from midnight.
                    DateCase{-1.25, "1899-12-29 06:00:00"}, DateCase{-0.5, "1899-12-30 12:00:00"},
                    DateCase{-657'434.0, "0100-01-01 00:00:00"},
                    DateCase{2'958'465 + 86'399 * kSecond, "9999-12-31 23:59:59"},
                    DateCase{-657'435.0, std::nullopt}, DateCase{2'958'466.0, std::nullopt},
                    DateCase{1e300, std::nullopt},
                    DateCase{std::numeric_limits<double>::quiet_NaN(), std::nullopt}));

// The amount is a whole number of ten-thousandths, as Jet stores currency: 182500 stands for
// 18.2500.
struct CurrencyCase {
    std::int64_t tenThousandths;
    const char* text;
};

void PrintTo(const CurrencyCase& amount, std::ostream* out) {
    *out << amount.tenThousandths;
}

class CurrencyTextTest : public testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyTextTest, WritesFourExactDecimals) {
    EXPECT_EQ(importjet::currencyText(GetParam().tenThousandths), GetParam().text);
}

// -1 has a whole part of zero and must still show its sign. The smallest 64-bit number has no
// positive counterpart in the type, so a conversion that simply negates it would overflow.
INSTANTIATE_TEST_SUITE_P(
    Amounts, CurrencyTextTest,
    testing::Values(CurrencyCase{0, "0.0000"}, CurrencyCase{182'500, "18.2500"},
                    CurrencyCase{-1, "-0.0001"},
                    CurrencyCase{std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
                    CurrencyCase{std::numeric_limits<std::int64_t>::min(),
                                 "-922337203685477.5808"}));

// A double as the value expects a REAL; a string expects the decimal kept as text, digit for
// digit.
struct ExactNumberCase {
    const char* decimal;
    Value value;
};

void PrintTo(const ExactNumberCase& number, std::ostream* out) {
    *out << number.decimal;
}

class ExactNumberTest : public testing::TestWithParam<ExactNumberCase> {};

TEST_P(ExactNumberTest, IsRealOnlyWhenRealKeepsEveryDigit) {
    EXPECT_EQ(importjet::exactNumber(GetParam().decimal), GetParam().value) << GetParam().decimal;
}

// Significant digits count, not length: 1 followed by 21 zeros has one and stays a REAL. A text
// that is no number, such as "1.2.3", comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Decimals, ExactNumberTest,
    testing::Values(ExactNumberCase{"18.2500", 18.25}, ExactNumberCase{"-0.0001", -0.0001},
                    ExactNumberCase{"0.0000", 0.0},
                    // 15 significant digits: a REAL reads back as the same decimal.
                    ExactNumberCase{"99999999999.9999", 99999999999.9999},
                    ExactNumberCase{"1000000000000000000000", 1e21},
                    // 16 and 19: a REAL would lose the last ones.
                    ExactNumberCase{"123456789012.3456", std::string("123456789012.3456")},
                    ExactNumberCase{"-922337203685477.5808", std::string("-922337203685477.5808")},
                    ExactNumberCase{"1.2.3", std::string("1.2.3")}));

TEST(SingleValueTest, IsTheShortestDecimalOfTheSameSingle) {
    // Besides common fractions these are the edges: 16777216 is 2^24, above which a Single skips
    // whole numbers, and FLT_MAX and -FLT_MIN bound the normal range.
    for (const float single : {0.15f, 0.05f, 1.0f / 3, 16777216.0f, FLT_MAX, -FLT_MIN, 0.0f}) {
        const double value = importjet::singleValue(single);
        EXPECT_EQ(static_cast<float>(value), single) << single;
    }
    // The round trip above would hold for plain widening as well, which turns 0.15f into about
    // 0.150000006. These two lines demand the short decimal; a third needs eight digits, since
    // 0.3333333 is another Single.
    EXPECT_EQ(importjet::singleValue(0.15f), 0.15);
    EXPECT_EQ(importjet::singleValue(1.0f / 3), 0.33333334);
}

TEST(FloatingValueTest, KeepsNaNAsTextSinceSqliteWouldStoreNull) {
    // NaN is unequal to itself, so the comparison works because text is expected. Infinity stays a
    // number, which SQLite can store as a REAL.
    EXPECT_EQ(importjet::floatingValue(std::nan("")), Value(std::string("NaN")));
    EXPECT_EQ(importjet::floatingValue(-HUGE_VAL), Value(-HUGE_VAL));
    EXPECT_EQ(importjet::floatingValue(2.5), Value(2.5));
}

TEST(GuidTextTest, ReadsTheFirstThreeGroupsLittleEndian) {
    const std::array<unsigned char, 16> bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                              0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xFF};
    // Bytes 00 01 02 03 are read backwards as 03020100, 04 05 as 0504 and 06 07 as 0706; the last
    // eight keep their order.
    EXPECT_EQ(importjet::guidText(bytes), "{03020100-0504-0706-0809-0A0B0C0D0EFF}");
}

// The declared types decide what SQLite does with a value: text fields must keep "0123"
// text, exact numbers must keep both a REAL and a long decimal text as given.
TEST(DeclaredTypeTest, GivesTextFieldsTextAffinityAndExactNumbersNone) {
    using importjet::JetKind;
    // SQLite gives text affinity to a declared type that contains CHAR or TEXT, whatever the
    // length in the parentheses.
    EXPECT_EQ(importjet::declaredType(JetKind::Text, 50), "VARCHAR(50)");
    EXPECT_EQ(importjet::declaredType(JetKind::Memo, 0), "TEXT");

    testsupport::TempDir dir;
    testsupport::SqliteFile file(dir.file("types.db"));
    file.exec("CREATE TABLE t (title " + importjet::declaredType(JetKind::Text, 50) + ", content " +
              importjet::declaredType(JetKind::Memo, 0) + ", amount " +
              importjet::declaredType(JetKind::Currency, 0) + ", number " +
              importjet::declaredType(JetKind::Decimal, 0) + ")");
    // The amount is quoted on purpose: a column with numeric affinity would turn it into a REAL
    // and lose digits, and would make 123 of '0123'.
    file.exec("INSERT INTO t VALUES ('0123', '007', '922337203685477.5807', 18.25)");
    using Row = std::vector<std::optional<std::string>>;
    // query returns each value as text, so typeof is selected beside it to show the storage class.
    EXPECT_EQ(file.query("SELECT typeof(title), title, typeof(content), content, typeof(amount), "
                         "amount, typeof(number), number FROM t"),
              (std::vector<Row>{{"text", "0123", "text", "007", "text", "922337203685477.5807",
                                 "real", "18.25"}}));
}

}  // namespace
