#include <gtest/gtest.h>

#include "korva/widgets/number_format.h"
#include "case_name.h"

namespace korva::widgets {
namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* text;
};

class FormatFloat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloat, AsTheScreensShowNumbers) {
    EXPECT_EQ(formatFloat(GetParam().format, GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, FormatFloat,
                         ::testing::Values(FormatCase{",0.00", 1234.5, "1.234,50"}, FormatCase{",0.00", 0.005, "0,01"},
                                           FormatCase{",0.00", 1234567.891, "1.234.567,89"},
                                           FormatCase{",0.00;-,0.00", -33.335, "-33,34"},
                                           FormatCase{",0.00;-,0.00", 0, "0,00"}, FormatCase{"0.##", 2.5, "2,5"},
                                           FormatCase{"0.##", 2, "2"}, FormatCase{"Total:,0", 12345, "Total:12.345"},
                                           FormatCase{"0.00;(0.00);zero", 0, "zero"},
                                           FormatCase{"0.00;(0.00)", -1.5, "(1,50)"}, FormatCase{"", 33.33, "33,33"}),
                         korva::testsupport::namedBy(&FormatCase::text));

struct ParseCase {
    const char* text;
    std::optional<double> value;
};

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumber, PointOrCommaAsTheDecimalSeparator) { EXPECT_EQ(parseNumber(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, ParseNumber,
                         ::testing::Values(ParseCase{"33.34", 33.34}, ParseCase{"33,34", 33.34},
                                           ParseCase{"1.234,5", 1234.5}, ParseCase{"1,234.5", 1234.5},
                                           ParseCase{" 100 ", 100.0}, ParseCase{"", std::nullopt},
                                           ParseCase{"abc", std::nullopt}),
                         korva::testsupport::namedBy(&ParseCase::text));

}  // namespace
}  // namespace korva::widgets
