/*
 * Checks orderedBy, which turns a list of SQL lines into the same query with a new order. Each
 * case supplies the lines, a field, a direction and a rule for the where marker, and the single
 * test compares the whole returned list, so a stray or missing marker fails as surely as a wrong
 * order line.
 */
#include <gtest/gtest.h>

#include "korva/framework/title_sort.h"

namespace korva::framework {
namespace {

using Lines = std::vector<std::string>;

struct SortCase {
    // Becomes the test's name suffix, so it must be unique and hold only characters googletest
    // accepts there.
    const char* name;
    Lines sql;
    // The field is given unquoted. An empty direction leaves the word out and adds no trailing
    // blank: A gives ORDER BY "A", and with DESC it gives ORDER BY "A" DESC.
    std::string field, direction;
    // WhenAbsent adds a where marker only if no line is one already. WhenNoOrderByMarker looks at
    // the order marker instead, so lines with a where marker but no order marker end up with two
    // where markers.
    WhereMarkerRule rule;
    Lines expected;
};

class OrderedBy : public ::testing::TestWithParam<SortCase> {};

TEST_P(OrderedBy, CutsBackToTheMarkerAndAppendsTheOrder) {
    const SortCase& c = GetParam();
    EXPECT_EQ(orderedBy(c.sql, c.field, c.direction, c.rule), c.expected);
}

// As std::string values the markers can be joined to other text with +, which the cases use to
// build lines that merely contain a marker.
const std::string W = kWhereMarker, O = kOrderByMarker;

// A line counts as a marker only if nothing but blanks surrounds the marker text; inside a quoted
// value or before a select it is ordinary text and stays. The cut starts at the last order marker:
// from select, O, x, O, ORDER BY "B" the lines select, O, x remain, then W, O and the new order
// follow. A where marker with blanks around it is kept as written, while the order marker is
// written anew without them. A quote inside a field name is doubled, so A"B becomes "A""B".
INSTANTIATE_TEST_SUITE_P(Rules, OrderedBy,
                         ::testing::Values(SortCase{"NoMarkers",
                                                    {"select A from T"},
                                                    "A",
                                                    "",
                                                    WhereMarkerRule::WhenAbsent,
                                                    {"select A from T", W, O, "ORDER BY \"A\""}},
                                           SortCase{"WhereKeptByTheBrowse",
                                                    {"select A from T", W, "and A > 1"},
                                                    "A",
                                                    "DESC",
                                                    WhereMarkerRule::WhenAbsent,
                                                    {"select A from T", W, "and A > 1", O, "ORDER BY \"A\" DESC"}},
                                           SortCase{"WhereAddedByTheEditorWithoutOrderBy",
                                                    {"select A from T", W},
                                                    "A",
                                                    "",
                                                    WhereMarkerRule::WhenNoOrderByMarker,
                                                    {"select A from T", W, W, O, "ORDER BY \"A\""}},
                                           SortCase{"PreviousOrderCutBoth",
                                                    {"select A from T", W, O, "ORDER BY \"B\""},
                                                    "A",
                                                    "",
                                                    WhereMarkerRule::WhenNoOrderByMarker,
                                                    {"select A from T", W, O, "ORDER BY \"A\""}},
                                           SortCase{"LastMarkerCounts",
                                                    {"select A from T", O, "x", O, "ORDER BY \"B\""},
                                                    "A",
                                                    "ASC",
                                                    WhereMarkerRule::WhenAbsent,
                                                    {"select A from T", O, "x", W, O, "ORDER BY \"A\" ASC"}},
                                           SortCase{"MarkerOnTheFirstLineStays",
                                                    {O + " select A from T"},
                                                    "A",
                                                    "",
                                                    WhereMarkerRule::WhenNoOrderByMarker,
                                                    {O + " select A from T", W, O, "ORDER BY \"A\""}},
                                           SortCase{"MarkerTextInsideALineIsNoMarker",
                                                    {"select A from T", W, "WHERE ", "  \"A\" = '" + O + "'",
                                                     "OR  \"A\" = '" + W + "'"},
                                                    "A",
                                                    "",
                                                    WhereMarkerRule::WhenAbsent,
                                                    {"select A from T", W, "WHERE ", "  \"A\" = '" + O + "'",
                                                     "OR  \"A\" = '" + W + "'", O, "ORDER BY \"A\""}},
                                           SortCase{"MarkerWithBlanksAround",
                                                    {"select A from T", "  " + W + "\t", " " + O, "ORDER BY \"B\""},
                                                    "A",
                                                    "",
                                                    WhereMarkerRule::WhenAbsent,
                                                    {"select A from T", "  " + W + "\t", O, "ORDER BY \"A\""}},
                                           SortCase{"QuoteInTheName",
                                                    {"select 1 from T"},
                                                    "A\"B",
                                                    "",
                                                    WhereMarkerRule::WhenAbsent,
                                                    {"select 1 from T", W, O, "ORDER BY \"A\"\"B\""}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korva::framework
