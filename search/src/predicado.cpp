/*
 * Turns a search word into the operator and operand of an SQL condition. Predicado chooses between
 * LIKE patterns and comparisons, and asks numberLiteral or dateLiteral for a literal of the
 * column's kind. Both give nullopt for a word they cannot read in full, and the word is then
 * compared as quoted text.
 */
#include "korva/search/predicado.h"

#include <cstdio>
#include <stdexcept>

namespace korva::search {

namespace {

// The cast matters where char is signed: the bytes of accented UTF-8 letters would be negative
// there and count as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
using korva::sql::isAsciiDigit;

// Reads an unsigned whole number of 1 to MAX_DIGITS digits at POS.
std::optional<int> readNumber(std::string_view s, std::size_t& pos, std::size_t maxDigits) {
    // Stops at maxDigits and leaves the rest unread: 12345 with a limit of 4 gives 1234, and the
    // caller then fails on the 5. The limits of 2 and 4 used here keep the value far from int
    // overflow.
    const std::size_t start = pos;
    int value = 0;
    while (pos < s.size() && isAsciiDigit(s[pos]) && pos - start < maxDigits) value = value * 10 + (s[pos++] - '0');
    if (pos == start) return std::nullopt;
    return value;
}

// Moves pos only on a match, so a caller can also use it to probe for an optional part.
bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2000 but 28 in 1900.
int daysInMonth(int month, int year) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string trimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

namespace {
// Doubles each quote character inside the text, so it cannot end the literal early: O'Brien
// becomes 'O''Brien'.
std::string quoted(std::string_view text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}
}  // namespace

std::string quoteText(std::string_view text) { return quoted(text, '\''); }
std::string quoteIdentifier(std::string_view name) { return quoted(name, '"'); }

// Accepts a sign and one decimal separator, comma or point, and writes a point: 1,5 gives 1.5 and
// +7 gives 7. A second separator is refused, so 1.234,56 does not read as a number.
std::optional<std::string> numberLiteral(std::string_view word) {
    const std::string w = trimBlanks(word);
    std::string out;
    std::size_t pos = 0;
    if (pos < w.size() && (w[pos] == '-' || w[pos] == '+')) {
        if (w[pos] == '-') out += '-';
        ++pos;
    }
    bool digits = false, point = false;
    for (; pos < w.size(); ++pos) {
        const char c = w[pos];
        if (isAsciiDigit(c)) {
            out += c;
            digits = true;
        } else if ((c == ',' || c == '.') && !point) {
            out += '.';
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    // Tidies a bare separator at either end: 12, gives 12, while ,5 gives 0.5 and -,5 gives -0.5.
    if (out.back() == '.') out.pop_back();
    if (out.front() == '.' || out.starts_with("-.")) out.insert(out.front() == '-' ? 1 : 0, "0");
    return out;
}

// Reads day/month/year with an optional time and writes it out in full: 5/3/2024 8:30 becomes a
// TO_DATE of 05/03/2024 08:30:00.
std::optional<std::string> dateLiteral(std::string_view word) {
    const std::string w = trimBlanks(word);
    std::size_t pos = 0;
    const auto day = readNumber(w, pos, 2);
    if (!day || !expect(w, pos, '/')) return std::nullopt;
    const auto month = readNumber(w, pos, 2);
    if (!month || !expect(w, pos, '/')) return std::nullopt;
    const auto year = readNumber(w, pos, 4);
    // The month is checked before daysInMonth is called, which would otherwise index outside its
    // table.
    if (!year || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*month, *year))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (pos < w.size()) {
        if (!expect(w, pos, ' ')) return std::nullopt;
        while (pos < w.size() && w[pos] == ' ') ++pos;
        const auto h = readNumber(w, pos, 2);
        if (!h || !expect(w, pos, ':')) return std::nullopt;
        const auto m = readNumber(w, pos, 2);
        if (!m) return std::nullopt;
        // Seconds may be left out and count as 0, but a second colon must be followed by digits:
        // 8:30: is refused.
        std::optional<int> s = 0;
        if (expect(w, pos, ':')) s = readNumber(w, pos, 2);
        if (!s || pos != w.size() || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
        hour = *h;
        minute = *m;
        second = *s;
    }
    char text[160];
    std::snprintf(text, sizeof text, "TO_DATE('%02d/%02d/%04d %02d:%02d:%02d', 'DD/MM/YYYY HH24:MI:SS')", *day, *month,
                  *year, hour, minute, second);
    return std::string(text);
}

// Gives only the operator and operand, to be placed after a column name. The LIKE forms ignore
// kind: Contendo with ana gives LIKE '%ana%'. For a Number column, = with 1,5 gives = 1.5, while =
// with abc gives = 'abc'.
std::string Predicado(const std::string& operador, const std::string& valor, LiteralKind kind) {
    const std::string v = trimBlanks(valor);
    if (operador == "Contendo") return "LIKE " + quoteText("%" + v + "%");
    if (operador == "Iniciado") return "LIKE " + quoteText(v + "%");
    if (operador == "Finalizado") return "LIKE " + quoteText("%" + v);
    // The operator goes into the SQL unquoted, so only these six are let through.
    if (operador != "=" && operador != "<" && operador != "<=" && operador != ">" && operador != ">=" &&
        operador != "<>")
        throw std::invalid_argument("Operador de pesquisa desconhecido: \"" + operador + "\"");
    std::optional<std::string> literal;
    if (kind == LiteralKind::Number)
        literal = numberLiteral(v);
    else if (kind == LiteralKind::Date)
        literal = dateLiteral(v);
    // A word that does not read as the column's kind stays text: the
    // database converts it or refuses it, as it would any other literal.
    return operador + " " + literal.value_or(quoteText(v));
}

}  // namespace korva::search
