#pragma once
// Splits Oracle SQL into tokens. Comments are dropped here, so nothing behind
// "--" or inside "/* */" can reach the engine or be mistaken for SQL.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "korva/sql/ascii.h"

namespace korva::sql::detail {

enum class TokenType {
    Word,         // unquoted identifier or keyword; text as written
    QuotedIdent,  // "Name"; text without the quotes
    String,       // 'text'; text is the literal with its quotes, as written
    Number,
    Param,   // :name; text is the name without the colon
    Symbol,  // operators and punctuation
    End,
};

struct Token {
    TokenType type = TokenType::End;
    std::string text;
    std::size_t offset = 0;  // byte offset in the source, for messages

    bool isWord(std::string_view upperKeyword) const;
    bool isSymbol(std::string_view s) const { return type == TokenType::Symbol && text == s; }
};

// Throws TranslationError on an unterminated literal, comment or quoted name,
// or on a character that has no meaning in Oracle SQL.
std::vector<Token> tokenize(std::string_view sql);

using korva::sql::upperAscii;

}  // namespace korva::sql::detail
