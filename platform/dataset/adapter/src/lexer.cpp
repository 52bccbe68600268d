/*
 * Walks the SQL once from left to right and picks the kind of token from the current character and
 * the one after it. The order of the branches matters: comments and numbers with a leading dot
 * must be recognised before "-", "/" or "." can count as a symbol. Errors leave through fail,
 * which turns the byte offset counted from 0 into a position counted from 1.
 */
#include "lexer.h"

#include "korva/sql/oracle_adapter.h"

namespace korva::sql::detail {
namespace {

// Bytes from 0x80 up count as letters, so a name in a multi-byte encoding such as UTF-8 stays in
// one token.
bool isWordStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 0x80;
}

bool isWordChar(char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void fail(const std::string& what, std::size_t offset) {
    throw TranslationError(what + " at position " + std::to_string(offset + 1));
}

// A character for a message: control bytes (a NUL above all, which would end
// the message early) are written as their code.
std::string describeChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || u >= 0x80) {
        static const char* digits = "0123456789ABCDEF";
        return std::string("byte 0x") + digits[u >> 4] + digits[u & 15];
    }
    return std::string("'") + c + "'";
}

}  // namespace

// The keyword must be passed in upper case, since the token's text alone is folded. A quoted
// identifier never matches, so "SELECT" in double quotes stays a name.
bool Token::isWord(std::string_view upperKeyword) const {
    return type == TokenType::Word && upperAscii(text) == upperKeyword;
}

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    auto push = [&](TokenType type, std::string text, std::size_t at) {
        tokens.push_back(Token{type, std::move(text), at});
    };
    // The engine reads its text up to the first NUL: nothing may hide behind one.
    if (const std::size_t nul = sql.find('\0'); nul != std::string_view::npos)
        fail("Unexpected character byte 0x00", nul);
    while (i < n) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) fail("Unterminated comment", i);
            i = end + 2;
        } else if (c == '\'') {
            const std::size_t start = i++;
            for (;;) {
                if (i >= n) fail("Unterminated string literal", start);
                if (sql[i] == '\'') {
                    // A doubled quote is part of the literal. Both characters stay in the token:
                    // 'it''s' is pushed exactly as written.
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenType::String, std::string(sql.substr(start, i - start)), start);
        } else if (c == '"') {
            const std::size_t start = i++;
            std::string name;
            for (;;) {
                if (i >= n) fail("Unterminated quoted identifier", start);
                if (sql[i] == '"') {
                    if (i + 1 < n && sql[i + 1] == '"') {
                        // Unlike in a string literal, the doubled quote is reduced here: "a""b"
                        // gives the name a"b.
                        name += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql[i++];
            }
            if (name.empty()) fail("Empty quoted identifier", start);
            push(TokenType::QuotedIdent, std::move(name), start);
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(sql[i + 1]))) {
            const std::size_t start = i;
            while (i < n && isDigit(sql[i])) ++i;
            // A dot followed by another dot is left alone, so 1..n gives the number 1, two dots
            // and the word n.
            if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
                ++i;
                while (i < n && isDigit(sql[i])) ++i;
            }
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                // Looks ahead with j and moves i once a digit is certain. 2E+3 is one number,
                // while 1else gives the number 1 and the word else.
                std::size_t j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
                if (j < n && isDigit(sql[j])) {
                    i = j;
                    while (i < n && isDigit(sql[i])) ++i;
                }
            }
            push(TokenType::Number, std::string(sql.substr(start, i - start)), start);
        } else if (c == ':' && i + 1 < n && isWordChar(sql[i + 1])) {
            // A digit may follow the colon, so :1 is a parameter as well.
            const std::size_t start = i++;
            while (i < n && isWordChar(sql[i])) ++i;
            push(TokenType::Param, std::string(sql.substr(start + 1, i - start - 1)), start);
        } else if (isWordStart(c)) {
            const std::size_t start = i;
            while (i < n && isWordChar(sql[i])) ++i;
            const std::string_view word = sql.substr(start, i - start);
            if (i < n && sql[i] == '\'' && word.size() == 1) {
                const char p = word[0];
                if (p == 'q' || p == 'Q') fail("Unsupported q-quoted literal", start);
                // i already stands on the quote, so the prefix is dropped and the next round reads
                // the string.
                if (p == 'n' || p == 'N') continue;  // N'...' is an ordinary literal here
            }
            push(TokenType::Word, std::string(word), start);
        } else {
            // Pairs are tried before single characters; otherwise "<=" would fall apart into "<"
            // and "=", and "||" would be refused, as "|" alone is no symbol.
            static constexpr std::string_view two[] = {"||", "<>", "!=", "^=", "<=", ">=", ":="};
            bool matched = false;
            if (i + 1 < n) {
                for (std::string_view op : two) {
                    if (sql.substr(i, 2) == op) {
                        push(TokenType::Symbol, std::string(op), i);
                        i += 2;
                        matched = true;
                        break;
                    }
                }
            }
            if (matched) continue;
            static constexpr std::string_view one = "=<>()+-*/,.;";
            if (one.find(c) == std::string_view::npos) fail("Unexpected character " + describeChar(c), i);
            push(TokenType::Symbol, std::string(1, c), i);
            ++i;
        }
    }
    // The list ends with this token even for empty input; its offset is the length of the text.
    tokens.push_back(Token{TokenType::End, {}, n});
    return tokens;
}

}  // namespace korva::sql::detail
