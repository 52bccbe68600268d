/*
 * Checks numbers on their way out to the screen and back in. formatFloat applies a picture string
 * to a double, parseNumber turns text into a double, and plainNumber rewrites text with a decimal
 * point and no grouping. The first two take no marks and follow the language set last through a
 * LanguageDispatcher; their tables set none and expect the Portuguese comma and point. plainNumber
 * is given both marks, so its table does not depend on the language.
 */
#include <gtest/gtest.h>

#include "korva/widgets/number_format.h"
#include "korva/widgets/number_text.h"
#include "korva/widgets/translation.h"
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

// A picture holds up to three sections, split by semicolons, for positive, negative and zero.
// "0.00;(0.00)" with -1.5 takes the second, which brings its own sign, so the text is "(1,50)"
// without a minus. With two sections zero falls back to the first: "0,00". "0.##" drops unused
// decimals together with the separator, so 2 gives "2". Halves round away from zero: -33.335 gives
// "-33,34".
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
    // Empty means the text must be refused; a result of 0.0 would not pass.
    std::optional<double> value;
};

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

// The comparison is exact, so "33,34" must give the very double that the literal 33.34 gives.
TEST_P(ParseNumber, PointOrCommaAsTheDecimalSeparator) { EXPECT_EQ(parseNumber(GetParam().text), GetParam().value); }

// When both marks occur, the last one is the decimal: "1.234,5" and "1,234.5" are both 1234.5.
INSTANTIATE_TEST_SUITE_P(Table, ParseNumber,
                         ::testing::Values(ParseCase{"33.34", 33.34}, ParseCase{"33,34", 33.34},
                                           ParseCase{"1.234,5", 1234.5}, ParseCase{"1,234.5", 1234.5},
                                           ParseCase{" 100 ", 100.0}, ParseCase{"", std::nullopt},
                                           ParseCase{"abc", std::nullopt}),
                         korva::testsupport::namedBy(&ParseCase::text));

// The marks of each language: what a screen shows, a user may type back.
struct MarksCase {
    const char* name;
    char decimal, thousands;
    const char* text;
    // Kept as text, so the digits survive as typed: "1.234,50" becomes "1234.50" with its last
    // zero. Empty means refused.
    std::optional<std::string> plain;
};

class PlainNumber : public ::testing::TestWithParam<MarksCase> {};

TEST_P(PlainNumber, ReadWithTheSessionMarks) {
    const MarksCase& c = GetParam();
    EXPECT_EQ(plainNumber(c.text, c.decimal, c.thousands), c.plain);
}

// The two mark sets are not mirror images. With a decimal comma, a lone point still counts as a
// decimal point, so "1.000" stays "1.000"; with a decimal point, "12,345" is a group and becomes
// "12345". A group needs exactly three digits, which is why "1,5" and "1,2345" are refused, and it
// may not follow the decimal mark, as in "1,5.000".
INSTANTIATE_TEST_SUITE_P(Table, PlainNumber,
                         ::testing::Values(MarksCase{"PtShown", ',', '.', "1.234,50", "1234.50"},
                                           MarksCase{"PtKeypadPoint", ',', '.', "1.000", "1.000"},
                                           MarksCase{"PtComma", ',', '.', "12,345", "12.345"},
                                           MarksCase{"PtNegative", ',', '.', "-33,34", "-33.34"},
                                           MarksCase{"EnShown", '.', ',', "1,234.50", "1234.50"},
                                           MarksCase{"EnCommaGroups", '.', ',', "12,345", "12345"},
                                           MarksCase{"EnTwoGroups", '.', ',', "1,234,567", "1234567"},
                                           MarksCase{"EnTheOtherWayRound", '.', ',', "1.234,5", "1234.5"},
                                           MarksCase{"EnShortGroup", '.', ',', "1,5", std::nullopt},
                                           MarksCase{"EnLongGroup", '.', ',', "1,2345", std::nullopt},
                                           MarksCase{"MisplacedGroup", ',', '.', "1,5.000", std::nullopt},
                                           MarksCase{"GroupBeforeNothing", ',', '.', "1.234.", std::nullopt},
                                           MarksCase{"TwoDecimalMarks", '.', ',', "1.2.3", std::nullopt},
                                           MarksCase{"LeadingGroup", '.', ',', ",123", std::nullopt},
                                           MarksCase{"MarkAlone", '.', ',', ".", std::nullopt},
                                           MarksCase{"Blank", '.', ',', "  ", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The language sets the marks the screens show and read.
TEST(NumberMarks, FollowTheActiveLanguage) {
    LanguageDispatcher languages;
    languages.setActive(Language::English);
    // The picture keeps its comma and point in every language; only the output changes marks.
    EXPECT_EQ(formatFloat(QStringLiteral(",0.000"), 1000), QStringLiteral("1,000.000"));
    // The same text gives 12345 here and 12.345 under Spanish below, so a lone comma is read by
    // the active language.
    EXPECT_EQ(parseNumber(QStringLiteral("12,345")), 12345.0);
    languages.setActive(Language::Spanish);
    EXPECT_EQ(formatFloat(QStringLiteral(",0.000"), 1000), QStringLiteral("1.000,000"));
    EXPECT_EQ(parseNumber(QStringLiteral("12,345")), 12.345);
    languages.setActive(Language::Portuguese);
    EXPECT_EQ(formatFloat(QStringLiteral(",0.00"), 1234.5), QStringLiteral("1.234,50"));
}

}  // namespace
}  // namespace korva::widgets
