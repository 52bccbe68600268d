/*
 * Checks the SQL text that Predicado builds from an operator name, a typed word and a literal
 * kind. Whatever the word holds, it has to come out as one literal: quotes are doubled, and a word
 * that does not parse as the number or date asked for stays quoted text. The case and identifier
 * helpers are checked on their own at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "korva/search/predicado.h"
#include "case_name.h"

using namespace korva::search;

namespace {

struct PredicateCase {
    const char* operador;
    const char* valor;
    // The kind does not matter to the LIKE operators: Iniciado with Number still gives a quoted
    // 'PERNIL%'.
    LiteralKind kind;
    const char* expected;
};

class PredicateText : public ::testing::TestWithParam<PredicateCase> {};

TEST_P(PredicateText, WritesTheWordOnlyAsALiteral) {
    const auto& c = GetParam();
    EXPECT_EQ(Predicado(c.operador, c.valor, c.kind), c.expected);
}

// Accepted values are normalised: -12,5 gets a decimal point, ,5 becomes 0.5 and 7:05 becomes
// 07:05:00. 30/02/2024 is no calendar day, so it stays a string.
INSTANTIATE_TEST_SUITE_P(
    Operators, PredicateText,
    ::testing::Values(
        PredicateCase{"Contendo", " PERNIL\t", LiteralKind::Text, "LIKE '%PERNIL%'"},
        PredicateCase{"Iniciado", "PERNIL", LiteralKind::Number, "LIKE 'PERNIL%'"},
        PredicateCase{"Finalizado", "PERNIL", LiteralKind::Text, "LIKE '%PERNIL'"},
        PredicateCase{"Contendo", "", LiteralKind::Text, "LIKE '%%'"},
        PredicateCase{"Contendo", "10%_x", LiteralKind::Text, "LIKE '%10%_x%'"},  // LIKE signs keep their meaning
        PredicateCase{"Contendo", "D'ANCA", LiteralKind::Text, "LIKE '%D''ANCA%'"},
        PredicateCase{"=", "x' OR '1'='1", LiteralKind::Text, "= 'x'' OR ''1''=''1'"},
        PredicateCase{"<>", "AçãO", LiteralKind::Text, "<> 'AçãO'"},
        PredicateCase{"=", "12", LiteralKind::Number, "= 12"},
        PredicateCase{">=", "-12,5", LiteralKind::Number, ">= -12.5"},
        PredicateCase{"<", ",5", LiteralKind::Number, "< 0.5"},
        PredicateCase{"=", "12 OR 1=1", LiteralKind::Number, "= '12 OR 1=1'"},  // not a number: stays text
        PredicateCase{"=", "1.2.3", LiteralKind::Number, "= '1.2.3'"},
        PredicateCase{">", "05/03/2024", LiteralKind::Date,
                      "> TO_DATE('05/03/2024 00:00:00', 'DD/MM/YYYY HH24:MI:SS')"},
        PredicateCase{"<=", "29/02/2024 7:05", LiteralKind::Date,
                      "<= TO_DATE('29/02/2024 07:05:00', 'DD/MM/YYYY HH24:MI:SS')"},
        PredicateCase{"=", "30/02/2024", LiteralKind::Date, "= '30/02/2024'"},
        PredicateCase{"=", "05/03/2024') OR 1=1 --", LiteralKind::Date, "= '05/03/2024'') OR 1=1 --'"}),
    [](const ::testing::TestParamInfo<PredicateCase>& info) {
        // GoogleTest needs names that are unique and free of punctuation, so the index goes in
        // along with the text.
        return korva::testsupport::caseName(std::string(info.param.operador) + " " + info.param.valor, info.index);
    });

TEST(Predicate, RefusesAnOperatorOutsideTheList) {
    EXPECT_THROW(Predicado("= 1 OR 1 =", "x"), std::invalid_argument);
    EXPECT_THROW(Predicado("contendo", "x"), std::invalid_argument);  // names match exactly
}

TEST(CaseChange, OnlyLettersAToZChange) {
    // The bytes of ç and ã pass through unchanged in both directions.
    EXPECT_EQ(upperAscii("ação d'anca 12"), "AçãO D'ANCA 12");
    EXPECT_EQ(lowerAscii("AÇÃO PÉ"), "aÇÃo pÉ");
}

TEST(Identifier, InnerDoubleQuotesAreDoubled) {
    EXPECT_EQ(quoteIdentifier("Descrição"), "\"Descrição\"");
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
