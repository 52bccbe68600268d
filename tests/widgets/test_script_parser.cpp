/*
 * Pins down how script text becomes commands. splitWords cuts one line into words, honouring
 * quotes and escapes, and parseScript does this for a whole text, giving each command its line,
 * name, arguments and source. Bad input ends in an exception: std::invalid_argument from
 * splitWords, ScriptError with the line number from parseScript.
 */
#include <gtest/gtest.h>

#include "korva/widgets/script/script_parser.h"
#include "case_name.h"

namespace korva::widgets::script {
namespace {

struct SplitCase {
    std::string line;
    std::vector<std::string> words;
};

class SplitWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWords, QuotesAndEscapes) { EXPECT_EQ(splitWords(GetParam().line), GetParam().words); }

// Quotes join what they touch: pre"mid dle"post is one word, and "" alone is an empty word that
// still counts. A backslash escapes only inside quotes, so a\b stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitWords,
    ::testing::Values(SplitCase{"click F_MixCorte.B_Novo", {"click", "F_MixCorte.B_Novo"}},
                      SplitCase{"  type\tF.edt   \"a b\"  ", {"type", "F.edt", "a b"}},
                      SplitCase{R"(expect-message "Diz \"sim\"")", {"expect-message", "Diz \"sim\""}},
                      SplitCase{R"(x "a\\b" "l1\nl2" "\r\t")", {"x", "a\\b", "l1\nl2", "\r\t"}},
                      SplitCase{R"(x "")", {"x", ""}}, SplitCase{R"(x pre"mid dle"post)", {"x", "premid dlepost"}},
                      SplitCase{R"(x a\b)", {"x", "a\\b"}}),
    korva::testsupport::namedBy(&SplitCase::line));

TEST(SplitWordsErrors, OpenQuoteAndUnknownEscapeAreRefused) {
    EXPECT_THROW(splitWords(R"(x "abc)"), std::invalid_argument);
    EXPECT_THROW(splitWords(R"(x "a\qb")"), std::invalid_argument);
    // The backslash takes the last quote as text, so the quoted part never closes.
    EXPECT_THROW(splitWords(R"(x "abc\")"), std::invalid_argument);
}

TEST(ParseScript, SkipsCommentsAndBlanksAndKeepsLineNumbers) {
    const auto cmds = parseScript("# start\n\n  wait F_MixCorte 3\r\nclick F_MixCorte.B_Novo\n   # done\n");
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[0].name, "wait");
    EXPECT_EQ(cmds[0].args, (std::vector<std::string>{"F_MixCorte", "3"}));
    EXPECT_EQ(cmds[1].line, 4);
    EXPECT_EQ(cmds[1].source, "click F_MixCorte.B_Novo");
}

struct BadScript {
    std::string text;
    int line;
};

class ParseScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ParseScriptErrors, NameTheLine) {
    try {
        parseScript(GetParam().text);
        // Reached only when parseScript accepts the text.
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), GetParam().line) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseScriptErrors,
                         ::testing::Values(BadScript{"click A\nfrobnicate X\n", 2}, BadScript{"\n\nclick\n", 3},
                                           BadScript{"cell F.g COL\n", 1}, BadScript{"wait F 1 2\n", 1},
                                           BadScript{"click \"F.B\n", 1},
                                           BadScript{"wait F\nexpect F.x colour red\n", 2},
                                           BadScript{"leave-open now\n", 1}),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                             return "Line" + std::to_string(info.param.line) + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace korva::widgets::script
