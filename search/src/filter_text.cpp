/*
 * Turns criteria rows into SQL condition lines and puts them into a list's query text. applyFilter
 * cuts the text at its markers and asks criterionLine for one line per row, which finds the
 * column, maps the operator word and has the value written by filterLiteral or checkedList. Typed
 * values enter the SQL quoted, rebuilt as a date, or matched whole by literalAt. A bad row throws,
 * and the caller's lines stay unchanged because the work is done on a copy.
 */
#include "korva/search/filter_text.h"

#include <algorithm>
#include <cstdio>

#include "korva/search/predicado.h"

namespace korva::search {

namespace {

using korva::sql::isAsciiDigit;
bool isBlankChar(char c) { return c == ' '; }

// Length of the literal at POS of TEXT (a number or a quoted text), 0 when
// none starts there.
std::size_t literalAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (text[pos] == '\'') {
        std::size_t i = pos + 1;
        while (i < text.size()) {
            if (text[i] == '\'') {
                // A doubled quote stands for one quote inside the text, so the scan goes on:
                // 'it''s' is a single literal of length 7.
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    i += 2;
                    continue;
                }
                return i + 1 - pos;
            }
            ++i;
        }
        return 0;  // never closed
    }
    std::size_t i = pos;
    if (text[i] == '+' || text[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // A sign or a point alone is no number. The scan stops at a second point, so 1.2.3 gives 3 and
    // the rest is left for the caller to refuse.
    return digits ? i - pos : 0;
}

// Moves pos past the digits read, even when they are too few. maxDigits keeps v from overflowing;
// a further digit stays at pos, where the caller's next check refuses it.
std::optional<int> wholeNumber(std::string_view s, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits) {
    const std::size_t start = pos;
    int v = 0;
    while (pos < s.size() && isAsciiDigit(s[pos]) && pos - start < maxDigits) v = v * 10 + (s[pos++] - '0');
    if (pos - start < minDigits) return std::nullopt;
    return v;
}

const FilterField* fieldNamed(const std::vector<FilterField>& fields, const std::string& name) {
    for (const FilterField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

std::optional<std::string> checkedLiteral(std::string_view value) {
    // The criteria hold at most a value's width; anything longer never came
    // from them.
    if (value.empty() || value.size() > kValorWidth) return std::nullopt;
    // The literal must span the whole value: 12 passes, but 12 + 1 does not, since its literal
    // ends after two characters.
    return literalAt(value, 0) == value.size() ? std::optional<std::string>(std::string(value)) : std::nullopt;
}

std::optional<std::string> checkedList(std::string_view value) {
    if (value.empty() || value.size() > kValorWidth) return std::nullopt;
    std::size_t pos = 0;
    for (;;) {
        while (pos < value.size() && isBlankChar(value[pos])) ++pos;
        const std::size_t n = literalAt(value, pos);
        // This also refuses empty items, so 1,,2 and a list ending in a comma both fail.
        if (n == 0) return std::nullopt;
        pos += n;
        while (pos < value.size() && isBlankChar(value[pos])) ++pos;
        if (pos == value.size()) return std::string(value);
        if (value[pos] != ',') return std::nullopt;
        ++pos;
    }
}

std::optional<std::string> filterDateLiteral(std::string_view value) {
    std::size_t pos = 0;
    const auto day = wholeNumber(value, pos, 1, 2);
    if (!day || pos >= value.size() || value[pos++] != '/') return std::nullopt;
    const auto month = wholeNumber(value, pos, 1, 2);
    if (!month || pos >= value.size() || value[pos++] != '/') return std::nullopt;
    const auto year = wholeNumber(value, pos, 4, 4);
    // The month is known to be 1 to 12 before daysInMonth is asked. 29/2/2023 fails here, while
    // 5/3/2024 goes on as 05/03/2024.
    if (!year || pos != value.size() || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(*month, *year))
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "TO_DATE('%02d/%02d/%04d', 'DD-MM-YYYY')", *day, *month, *year);
    return std::string(text);
}

std::string sqlOperator(const std::string& operador) {
    static const std::pair<const char*, const char*> table[] = {
        {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
        {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
        {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
    };
    for (const auto& [word, sql] : table)
        if (operador == word) return sql;
    throw InvalidCriterion("Operador desconhecido: \"" + operador + "\"");
}

std::string filterLiteral(const std::string& value, FilterFieldKind kind) {
    switch (kind) {
        case FilterFieldKind::Text: return quoteText(value);
        case FilterFieldKind::DateTime:
            if (auto d = filterDateLiteral(value)) return *d;
            throw InvalidDate("Data inválida: \"" + value + "\"");
        case FilterFieldKind::Other: break;
    }
    if (auto l = checkedLiteral(value)) return *l;
    throw InvalidCriterion("Valor inválido: \"" + value + "\"");
}

std::string criterionLine(const Criterio& row, bool first, const std::vector<FilterField>& fields) {
    const std::string campo = trimBlanks(row.campo);
    const FilterField* field = fieldNamed(fields, campo);
    if (!field) throw InvalidCriterion("Campo desconhecido: \"" + campo + "\"");
    const std::string operador = trimBlanks(row.operador);
    const std::string sqlOp = sqlOperator(operador);
    const std::string v1 = trimBlanks(row.valor1);
    std::string value;
    if (operador == "NULO") {
        value.clear();
    } else if (operador == "DENTRO") {
        // Items are kept as typed whatever the field's kind, so text items need their own quotes:
        // 'A', 'B' becomes ('A', 'B').
        const auto list = checkedList(v1);
        if (!list) throw InvalidCriterion("Lista inválida: \"" + v1 + "\"");
        value = "(" + *list + ")";
    } else if (operador == "CONTENDO") {
        // The percent signs go in before the literal is made and so land inside the quotes: ana
        // becomes '%ana%'. For a field that is not Text, filterLiteral throws on such a pattern.
        value = filterLiteral("%" + v1 + "%", field->kind);
    } else if (operador == "INICIADO") {
        value = filterLiteral(v1 + "%", field->kind);
    } else if (operador == "FINALIZADO") {
        value = filterLiteral("%" + v1, field->kind);
    } else {
        value = filterLiteral(v1, field->kind);
        if (operador == "ENTRE") value += " AND " + filterLiteral(trimBlanks(row.valor2), field->kind);
    }
    std::string conector;
    if (!first) {
        const std::string c = trimBlanks(row.conector);
        // Anything but OU, an empty connector included, joins with AND.
        conector = c == "OU" ? "OR" : "AND";
    }
    // A first row with IDADE, ENTRE, 10 and 20, on a field of kind Other, gives two blanks and
    // then "IDADE" BETWEEN 10 AND 20.
    return conector + "  " + quoteIdentifier(field->name) + " " + sqlOp + " " + value;
}

std::vector<std::string> FilteredText::all() const {
    std::vector<std::string> out = lines;
    out.insert(out.end(), ordering.begin(), ordering.end());
    return out;
}

FilteredText applyFilter(const std::vector<std::string>& lines, const std::vector<Criterio>& rows,
                         const std::vector<FilterField>& fields) {
    FilteredText t{lines, {}};
    // No marker and a marker on line 0 both leave the whole text as base text.
    const std::size_t w = korva::framework::lastMarkerLine(t.lines, kClausulaWhere).value_or(0);
    const std::size_t o = korva::framework::lastMarkerLine(t.lines, kClausulaOrderBy).value_or(0);
    if (o != 0) {
        t.ordering.assign(t.lines.begin() + static_cast<std::ptrdiff_t>(o), t.lines.end());
        t.lines.resize(o);
    }
    if (w != 0 && w < t.lines.size()) t.lines.resize(w);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string line = criterionLine(rows[i], i == 0, fields);
        // With no rows neither the marker nor WHERE is written, which removes the filter.
        if (i == 0) {
            t.lines.push_back(kClausulaWhere);
            t.lines.push_back("WHERE ");
        }
        t.lines.push_back(line);
    }
    return t;
}

}  // namespace korva::search
