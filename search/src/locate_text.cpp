/*
 * Builds the condition for a word search and puts it into a SELECT kept as lines, where marker
 * lines show the place of WHERE and ORDER BY.
 */
#include "korva/search/locate_text.h"

namespace korva::search {

// Gives 0 both for a marker on the first line and for none at all.
std::size_t lastLineWith(const std::vector<std::string>& lines, const char* marker) {
    return korva::framework::lastMarkerLine(lines, marker).value_or(0);
}

std::string locateCondition(const std::string& column, const std::string& word, CaseMode mode,
                            const std::string& operador, LiteralKind kind) {
    const std::string quoted = quoteIdentifier(column);
    switch (mode) {
        case CaseMode::Upper: return "WHERE Upper(" + quoted + ") " + Predicado(operador, upperAscii(word));
        case CaseMode::Lower: return "WHERE Lower(" + quoted + ") " + Predicado(operador, lowerAscii(word));
        case CaseMode::Same: break;
    }
    return "WHERE " + quoted + " " + Predicado(operador, word, kind);
}

std::vector<std::string> withCondition(std::vector<std::string> lines, const std::string& condition) {
    const std::size_t w = korva::framework::lastMarkerLine(lines, kClausulaWhere).value_or(0);
    const std::size_t o = korva::framework::lastMarkerLine(lines, kClausulaOrderBy).value_or(0);
    // Erasing at w moves the next line up, so the index stays fixed. With SELECT, WHERE marker,
    // ORDER marker, w is 1 and o is 2: one line goes, then the condition and the marker are
    // inserted at 1, marker first.
    for (std::size_t i = w; i < o; ++i) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(w));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(w), condition);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(w), kClausulaWhere);
    return lines;
}

}  // namespace korva::search
