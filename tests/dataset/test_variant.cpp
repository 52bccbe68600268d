/*
 * Pins down how Variant turns values into text and numbers, and how DateTime counts days and
 * parses its two written forms. The cases build values directly and compare results, with no
 * database or shared state. Bad text is reported in two ways: numeric conversions throw
 * DatasetError, while date parsing returns an empty result.
 */
#include <gtest/gtest.h>

#include "korva/dataset/errors.h"
#include "korva/dataset/variant.h"

using korva::DateTime;
using korva::Variant;

TEST(Variant, TextConversions) {
    struct Case {
        Variant in;
        std::string text;
    } cases[] = {
        {Variant(), ""},
        {Variant(42), "42"},
        {Variant(33.33), "33.33"},
        {Variant(100.0), "100"},
        {Variant(0.1 + 0.2), "0.30000000000000004"},
        {Variant("Balança"), "Balança"},
        {Variant(DateTime::fromParts(2026, 2, 28)), "28/02/2026"},
        {Variant(DateTime::fromParts(2026, 2, 28, 13, 5, 9)), "28/02/2026 13:05:09"},
    };
    // A date at midnight prints without a time, and 0.1 + 0.2 keeps the 17 digits needed to read
    // back the same double.
    for (const auto& c : cases) EXPECT_EQ(c.in.toString(), c.text);
}

TEST(Variant, NumericConversionsAcceptTheDecimalCommaAndRejectJunk) {
    EXPECT_DOUBLE_EQ(Variant("33,34").toDouble(), 33.34);
    EXPECT_DOUBLE_EQ(Variant(" 12.5 ").toDouble(), 12.5);
    // A half rounds up to 3 here; rounding half to even would give 2.
    EXPECT_EQ(Variant(2.5).toInt(), 3);
    EXPECT_EQ(Variant("7").toInt(), 7);
    EXPECT_THROW(Variant("7a").toInt(), korva::dataset::DatasetError);
    EXPECT_THROW(Variant("abc").toDouble(), korva::dataset::DatasetError);
    EXPECT_FALSE(Variant().toBool());
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_TRUE(Variant(2).toBool());
}

TEST(DateTime, DaysCountFromTheErpDayZero) {
    EXPECT_DOUBLE_EQ(DateTime::fromParts(1899, 12, 30).days, 0.0);
    EXPECT_DOUBLE_EQ(DateTime::fromParts(1900, 1, 1).days, 2.0);
    // Three hours are 3/24 = 0.125 of a day.
    EXPECT_DOUBLE_EQ(DateTime::fromParts(2026, 12, 15, 3, 0, 0).days - DateTime::fromParts(2026, 12, 15).days, 0.125);
}

TEST(DateTime, StorageAndDisplayFormsRoundTrip) {
    auto d = DateTime::fromIso("2024-02-29 23:59:59");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toIso(), "2024-02-29 23:59:59");
    EXPECT_EQ(DateTime::fromDisplay("29/02/2024 23:59:59")->toIso(), "2024-02-29 23:59:59");
    EXPECT_EQ(DateTime::fromIso("2026-02-28")->toIso(), "2026-02-28 00:00:00");
    // Both parsers must refuse each string, so a form meant for one cannot slip through the other.
    // 2023 has no 29 February and April has no 31st.
    for (const char* bad : {"2023-02-29", "2026-13-01", "31/04/2026", "2026-01-01 24:00:00", "", "28/02/26x"})
        EXPECT_FALSE(DateTime::fromIso(bad) || DateTime::fromDisplay(bad)) << bad;
}
