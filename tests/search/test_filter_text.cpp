// The filter builder's rules without windows: the literal checker, the
// criterion line of each operator by column kind, and how the filter section
// replaces the previous one while the ordering stays last.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korva/search/filter_text.h"

using namespace korva::search;

namespace {

// --- the literal checker ----------------------------------------------------------

struct LiteralCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores, which is what GoogleTest allows there.
    const char* name;
    // A std::string rather than a char pointer because the length cases are built at run time from
    // repeated characters.
    std::string input;
    bool accepted;
};

// GoogleTest finds this overload by argument type and prints the case name in its reports. Without
// it the struct would be dumped as raw bytes.
void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.name; }

class CheckedLiteral : public ::testing::TestWithParam<LiteralCase> {};

// Runs each input through checkedLiteral and, when it holds no comma, through checkedList too, so
// the two checkers cannot drift apart on single items. Inputs with a comma are left out because
// the answers differ there: "12,5" is refused as one literal but accepted as a list of two.
TEST_P(CheckedLiteral, AcceptsOnlyPlainNumbersAndQuotedTexts) {
    const LiteralCase& c = GetParam();
    const std::optional<std::string> out = checkedLiteral(c.input);
    EXPECT_EQ(out.has_value(), c.accepted);
    if (out) EXPECT_EQ(*out, c.input);  // written as typed
    // A list of one item is the same literal.
    if (c.input.find(',') == std::string::npos) EXPECT_EQ(checkedList(c.input).has_value(), c.accepted);
}

// A literal is an optional sign with digits and at most one point, or a quoted text whose inner
// quotes are doubled. 'D''ANCA' passes, while 'D'ANCA' fails because its quote closes after D and
// more text follows. Comment marks and semicolons are accepted inside quotes, where they are plain
// characters, and refused outside. Length is limited as well: 40 digits pass, 10000 do not, and
// the long text is also 10000 characters, 9998 letters plus two quotes.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CheckedLiteral,
    ::testing::Values(LiteralCase{"Whole", "12", true}, LiteralCase{"Negative", "-3", true},
                      LiteralCase{"Signed", "+7", true}, LiteralCase{"Decimal", "12.5", true},
                      LiteralCase{"LeadingPoint", ".5", true}, LiteralCase{"QuotedText", "'ABC'", true},
                      LiteralCase{"QuoteDoubled", "'D''ANCA'", true}, LiteralCase{"EmptyText", "''", true},
                      LiteralCase{"CommentInsideText", "'a -- b /* c */'", true},
                      LiteralCase{"SemicolonInsideText", "'a; DROP TABLE X'", true}, LiteralCase{"Empty", "", false},
                      LiteralCase{"SignOnly", "-", false}, LiteralCase{"TwoPoints", "1.2.3", false},
                      LiteralCase{"DecimalComma", "12,5", false}, LiteralCase{"Word", "ABC", false},
                      LiteralCase{"UnclosedQuote", "'ABC", false}, LiteralCase{"LoneQuoteInside", "'D'ANCA'", false},
                      LiteralCase{"QuoteThenMore", "'A' OR 'B'", false}, LiteralCase{"Injection", "1) OR (1=1", false},
                      LiteralCase{"OrTrue", "1 OR 1=1", false}, LiteralCase{"TrailingComment", "1 --", false},
                      LiteralCase{"BlockComment", "1/*x*/", false}, LiteralCase{"Semicolon", "1; DELETE FROM X", false},
                      LiteralCase{"Expression", "1+1", false}, LiteralCase{"Exponent", "1E5", false},
                      LiteralCase{"TenThousandDigits", std::string(10000, '9'), false},
                      LiteralCase{"TenThousandCharText", "'" + std::string(9998, 'A') + "'", false},
                      LiteralCase{"FortyDigits", std::string(40, '1'), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListCase {
    const char* name;
    const char* input;
    // Only acceptance is recorded for lists. How an accepted list is written into the SQL is
    // checked by the DENTRO rows of the CriterionLine table.
    bool accepted;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class CheckedList : public ::testing::TestWithParam<ListCase> {};

// Looks only at whether a value comes back, as each item follows the literal rules already covered
// above.
TEST_P(CheckedList, IsLiteralsSeparatedByCommas) {
    EXPECT_EQ(checkedList(GetParam().input).has_value(), GetParam().accepted);
}

// Blanks around items are allowed but a tab is not. A comma inside quotes does not split: if 'A,B'
// were cut at its comma, the first piece would be an unclosed quote and the list would be refused.
// An empty item refuses the whole list, whether it lies between two commas or after the last one.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CheckedList,
    ::testing::Values(ListCase{"Numbers", "1,2,3", true}, ListCase{"BlanksAround", " 1 , 2 ,3 ", true},
                      ListCase{"Texts", "'A', 'B''C'", true}, ListCase{"Mixed", "1, 'A'", true},
                      ListCase{"DecimalCommaIsTwoItems", "12,5", true}, ListCase{"TabBetweenItems", "1,\t2", false},
                      ListCase{"CommaInsideText", "'A,B', 'C'", true}, ListCase{"TrailingComma", "1,2,", false},
                      ListCase{"EmptyItem", "1,,2", false}, ListCase{"CloseParenthesis", "1) OR (1=1", false},
                      ListCase{"Subquery", "SELECT 1 FROM DUAL", false}, ListCase{"Semicolon", "1; 2", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed order is day, month, year, so 5/3/2024 is the fifth of March, and both parts are
// padded to two digits. The mask is compared as part of the exact text.
TEST(FilterDate, ReadsDayMonthYearAndWritesToDate) {
    EXPECT_EQ(filterDateLiteral("5/3/2024"), "TO_DATE('05/03/2024', 'DD-MM-YYYY')");
    // A leap day is accepted only in a leap year: 2024 has one, and the same day of 2023 is in the
    // refused list below.
    EXPECT_EQ(filterDateLiteral("29/02/2024"), "TO_DATE('29/02/2024', 'DD-MM-YYYY')");
    // Refused are days the calendar lacks, year-first order, a two-digit year, the value wrapped
    // in LIKE wildcards, a stray closing quote, empty input and day zero. The stray quote matters
    // because the result is placed between quotes in the SQL.
    for (const char* bad :
         {"29/02/2023", "31/04/2024", "2024-03-05", "05/03/24", "%05/03/2024%", "05/03/2024'", "", "00/01/2024"})
        EXPECT_FALSE(filterDateLiteral(bad)) << bad;
}

// --- one criterion line per operator and column kind ------------------------------

const std::vector<FilterField> kFields = {
    {"DESCRICAO", FilterFieldKind::Text},
    {"SEQUENCIAL", FilterFieldKind::Other},
    {"DATA", FilterFieldKind::DateTime},
    {"NOME \"ESTRANHO\"", FilterFieldKind::Text},
};

struct LineCase {
    const char* name;
    // Connector, column, operator, first value and second value, in that order. The second value
    // is filled only for ENTRE.
    Criterio row;
    const char* line;  // null: refused
    // Read only when line is null, where it picks which of the two exceptions is expected.
    bool dateMessage = false;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CriterionLine : public ::testing::TestWithParam<LineCase> {};

// Passes false for the first-row flag, so every expected line starts with its connector: E becomes
// AND and OU becomes OR.
TEST_P(CriterionLine, WritesTheOperatorAndItsValue) {
    const LineCase& c = GetParam();
    if (c.line) {
        EXPECT_EQ(criterionLine(c.row, false, kFields), c.line);
    } else if (c.dateMessage) {
        EXPECT_THROW(criterionLine(c.row, false, kFields), InvalidDate);
    } else {
        EXPECT_THROW(criterionLine(c.row, false, kFields), InvalidCriterion);
    }
}

// A value is written according to its column kind. On text it is trimmed, its quotes are doubled
// and it is wrapped, so " D'ANCA " gives 'D''ANCA'. On other kinds it must already be a literal
// and is copied as typed, even when quoted like '7'. DENTRO copies its list unchanged, so texts
// need their own quotes. NULO ignores the value and ends in a blank. LIKE operators work only on
// text; on a date column they raise the date error, not the general one.
INSTANTIATE_TEST_SUITE_P(
    Operators, CriterionLine,
    ::testing::Values(
        LineCase{"ContendoText", {"E", "DESCRICAO", "CONTENDO", "FILE", ""}, "AND  \"DESCRICAO\" LIKE '%FILE%'"},
        LineCase{"IniciadoText", {"E", "DESCRICAO", "INICIADO", "FILE", ""}, "AND  \"DESCRICAO\" LIKE 'FILE%'"},
        LineCase{"FinalizadoText", {"OU", "DESCRICAO", "FINALIZADO", "FILE", ""}, "OR  \"DESCRICAO\" LIKE '%FILE'"},
        LineCase{"IgualTextQuote", {"E", "DESCRICAO", "IGUAL", " D'ANCA ", ""}, "AND  \"DESCRICAO\" = 'D''ANCA'"},
        LineCase{"DiferenteNumber", {"E", "SEQUENCIAL", "DIFERENTE", "3", ""}, "AND  \"SEQUENCIAL\" <> 3"},
        LineCase{"MaiorNumber", {"E", "SEQUENCIAL", "MAIOR", "3", ""}, "AND  \"SEQUENCIAL\" > 3"},
        LineCase{"MaiorIgualNumber", {"E", "SEQUENCIAL", "MAIOR IGUAL", "3.5", ""}, "AND  \"SEQUENCIAL\" >= 3.5"},
        LineCase{"MenorNumber", {"E", "SEQUENCIAL", "MENOR", "-1", ""}, "AND  \"SEQUENCIAL\" < -1"},
        LineCase{
            "MenorIgualQuotedOnNumber", {"E", "SEQUENCIAL", "MENOR IGUAL", "'7'", ""}, "AND  \"SEQUENCIAL\" <= '7'"},
        LineCase{"EntreNumber", {"E", "SEQUENCIAL", "ENTRE", "1", "9"}, "AND  \"SEQUENCIAL\" BETWEEN 1 AND 9"},
        LineCase{"EntreDate",
                 {"E", "DATA", "ENTRE", "01/01/2024", "31/12/2024"},
                 "AND  \"DATA\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/12/2024', "
                 "'DD-MM-YYYY')"},
        LineCase{
            "IgualDate", {"E", "DATA", "IGUAL", "5/3/2024", ""}, "AND  \"DATA\" = TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
        LineCase{"DentroNumbers", {"E", "SEQUENCIAL", "DENTRO", "1, 2,3", ""}, "AND  \"SEQUENCIAL\" IN (1, 2,3)"},
        LineCase{"DentroTexts", {"E", "DESCRICAO", "DENTRO", "'A','B'", ""}, "AND  \"DESCRICAO\" IN ('A','B')"},
        LineCase{"NuloAnyKind", {"E", "DATA", "NULO", "ignored", ""}, "AND  \"DATA\" IS NULL "},
        LineCase{
            "QuotedColumnName", {"E", "NOME \"ESTRANHO\"", "IGUAL", "X", ""}, "AND  \"NOME \"\"ESTRANHO\"\"\" = 'X'"},
        LineCase{"TextInjectionStaysText",
                 {"E", "DESCRICAO", "IGUAL", "1') OR ('1'='1", ""},
                 "AND  \"DESCRICAO\" = '1'') OR (''1''=''1'"},
        LineCase{"NumberInjection", {"E", "SEQUENCIAL", "IGUAL", "1) OR (1=1", ""}, nullptr},
        LineCase{"NumberComment", {"E", "SEQUENCIAL", "IGUAL", "1 -- x", ""}, nullptr},
        LineCase{"NumberSemicolon", {"E", "SEQUENCIAL", "IGUAL", "1; DELETE FROM X", ""}, nullptr},
        LineCase{"DentroInjection", {"E", "SEQUENCIAL", "DENTRO", "1) OR (1=1", ""}, nullptr},
        LineCase{"LikeOnNumber", {"E", "SEQUENCIAL", "CONTENDO", "1", ""}, nullptr},
        LineCase{"LikeOnDate", {"E", "DATA", "CONTENDO", "01/01/2024", ""}, nullptr, true},
        LineCase{"BadDate", {"E", "DATA", "IGUAL", "32/01/2024", ""}, nullptr, true},
        LineCase{"EntreBadSecondDate", {"E", "DATA", "ENTRE", "01/01/2024", "x"}, nullptr, true},
        LineCase{"UnknownColumn", {"E", "NAO_EXISTE", "IGUAL", "1", ""}, nullptr},
        LineCase{"ColumnWithSql", {"E", "DESCRICAO\" = 'x' OR \"A", "IGUAL", "1", ""}, nullptr},
        LineCase{"UnknownOperator", {"E", "DESCRICAO", "LIKE", "1", ""}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The connector is dropped, but the two blanks that normally follow it stay.
TEST(CriterionLine, FirstRowHasNoConnectorWhateverItHolds) {
    EXPECT_EQ(criterionLine({"OU", "SEQUENCIAL", "IGUAL", "1", ""}, true, kFields), "  \"SEQUENCIAL\" = 1");
}

// --- the filter section ------------------------------------------------------------

const std::vector<std::string> kBase = {"SELECT * FROM (", "SELECT A FROM T", ")",
                                        kClausulaWhere,    kClausulaOrderBy,  "ORDER BY \"A\""};

// Applies three filters in a row, each fed with the complete text the previous one produced, as
// repeated use of the builder would do.
TEST(ApplyFilter, WritesOneSectionBeforeTheOrdering) {
    // The first row's E must not appear in the result, while the OU and E of the later rows must.
    const std::vector<Criterio> rows = {{"E", "SEQUENCIAL", "IGUAL", "1", ""},
                                        {"OU", "SEQUENCIAL", "IGUAL", "2", ""},
                                        {"E", "DESCRICAO", "IGUAL", "X", ""}};
    const FilteredText once = applyFilter(kBase, rows, kFields);
    const std::vector<std::string> expected = {"SELECT * FROM (",
                                               "SELECT A FROM T",
                                               ")",
                                               kClausulaWhere,
                                               "WHERE ",
                                               "  \"SEQUENCIAL\" = 1",
                                               "OR  \"SEQUENCIAL\" = 2",
                                               "AND  \"DESCRICAO\" = 'X'",
                                               kClausulaOrderBy,
                                               "ORDER BY \"A\""};
    // The section opens with the marker, then WHERE alone on a line with its trailing blank, then
    // one line per row. The ordering marker and clause follow it.
    EXPECT_EQ(once.all(), expected);
    // A second filter replaces the first.
    const FilteredText twice = applyFilter(once.all(), {{"E", "SEQUENCIAL", "MAIOR", "5", ""}}, kFields);
    const std::vector<std::string> replaced = {"SELECT * FROM (", "SELECT A FROM T", ")",
                                               kClausulaWhere,    "WHERE ",          "  \"SEQUENCIAL\" > 5",
                                               kClausulaOrderBy,  "ORDER BY \"A\""};
    EXPECT_EQ(twice.all(), replaced);
    // No rows: the section goes, the ordering stays.
    const FilteredText none = applyFilter(twice.all(), {}, kFields);
    // The WHERE marker goes too, so this text is shorter than the base it started from.
    const std::vector<std::string> removed = {"SELECT * FROM (", "SELECT A FROM T", ")", kClausulaOrderBy,
                                              "ORDER BY \"A\""};
    EXPECT_EQ(none.all(), removed);
    // lines holds what precedes the ordering and all() joins the two: three lines here, with the
    // marker and the ORDER BY line kept in ordering.
    EXPECT_EQ(none.lines.size(), 3u);
}

// Were a marker on the first line taken as the start of an old section, replacing that section
// would throw away the SELECT itself. The line is therefore kept whole and a new section is added
// after it.
TEST(ApplyFilter, MarkerOnTheFirstLineCountsAsAbsent) {
    const std::vector<std::string> text = {"/* Clausula WHERE */ SELECT A FROM T"};
    const FilteredText t = applyFilter(text, {{"E", "SEQUENCIAL", "IGUAL", "1", ""}}, kFields);
    const std::vector<std::string> expected = {"/* Clausula WHERE */ SELECT A FROM T", kClausulaWhere, "WHERE ",
                                               "  \"SEQUENCIAL\" = 1"};
    EXPECT_EQ(t.all(), expected);
    // Without an ordering marker nothing is split off, so the section ends the text.
    EXPECT_TRUE(t.ordering.empty());
}

// A query that was never prepared for filtering still works: the marker is added with the section,
// which lets a later filter find and replace it.
TEST(ApplyFilter, TextWithoutMarkersGetsTheSectionAtItsEnd) {
    const std::vector<std::string> text = {"SELECT A", "FROM T"};
    const FilteredText t = applyFilter(text, {{"E", "DESCRICAO", "NULO", "", ""}}, kFields);
    const std::vector<std::string> expected = {"SELECT A", "FROM T", kClausulaWhere, "WHERE ",
                                               "  \"DESCRICAO\" IS NULL "};
    EXPECT_EQ(t.all(), expected);
}

}  // namespace
