#pragma once
// Readable names for the cases of a parameterised test table, so that a
// failure says which case failed and the names stay the same from run to run.
// gtest takes letters, digits and '_' only, unique within a table.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace korva::testsupport {

// The ASCII letters and digits of `text`, each run of anything else as one
// '_', cut at 48 characters; "empty" for a text without any.
inline std::string caseName(std::string_view text) {
    constexpr std::size_t maxLength = 48;
    std::string out;
    bool gap = false;
    for (const unsigned char c : text) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) {
            gap = true;
            continue;
        }
        if (out.size() >= maxLength) break;
        if (gap && !out.empty()) out += '_';
        out += static_cast<char>(c);
        gap = false;
    }
    return out.empty() ? "empty" : out;
}

// The text's name and the case's place in its table: two cases on similar
// texts stay apart.
inline std::string caseName(std::string_view text, std::size_t index) {
    return caseName(text) + "_" + std::to_string(index);
}

// A generator for INSTANTIATE_TEST_SUITE_P naming each case by one of its
// text members: namedBy(&Case::sql).
template <class Case, class Text>
auto namedBy(Text Case::*member) {
    return [member](const ::testing::TestParamInfo<Case>& info) {
        const auto& text = info.param.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(text)>, std::optional<std::string>>)
            return caseName(text ? std::string_view(*text) : std::string_view("null"), info.index);
        else
            return caseName(std::string_view(text), info.index);
    };
}

}  // namespace korva::testsupport
