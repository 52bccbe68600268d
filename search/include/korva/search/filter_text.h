#pragma once
// How the filter builder turns criteria rows into the WHERE section of a
// list's SQL text. Pure rules, no windows: a typed value reaches the text
// only as a literal checked here, a column only if the list's query has it,
// written through the one identifier-quoting routine.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "korva/framework/clause_markers.h"

namespace korva::search {

inline constexpr const char* kClausulaWhere = korva::framework::kWhereMarker;
inline constexpr const char* kClausulaOrderBy = korva::framework::kOrderByMarker;

// Widths of the criteria columns.
inline constexpr std::size_t kConectorWidth = 2;
inline constexpr std::size_t kCampoWidth = 30;
inline constexpr std::size_t kOperadorWidth = 15;
inline constexpr std::size_t kValorWidth = 40;

// The operator words, in the order the list shows them.
inline constexpr const char* kOperadoresFiltro[] = {"CONTENDO",    "DENTRO", "DIFERENTE",   "ENTRE",
                                                    "FINALIZADO",  "IGUAL",  "INICIADO",    "MAIOR",
                                                    "MAIOR IGUAL", "MENOR",  "MENOR IGUAL", "NULO"};

// How a column's values are written.
enum class FilterFieldKind { Text, DateTime, Other };

struct FilterField {
    std::string name;
    FilterFieldKind kind;
};

struct Criterio {
    std::string conector, campo, operador, valor1, valor2;
};

// A value that cannot be written into the filter: "Erro no Critério de Seleção!".
class InvalidCriterion : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A date that cannot be read: the date message, then the action ends silently.
class InvalidDate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value for a column that is neither text nor date-time, as typed, if it
// already is a literal: a plain number (optional sign, digits, at most one
// full stop) or a text in single quotes with every inner quote doubled.
std::optional<std::string> checkedLiteral(std::string_view value);
// A DENTRO list: literals as above separated by commas (blanks around them
// allowed), written as typed.
std::optional<std::string> checkedList(std::string_view value);
// "dd/mm/yyyy" (day and month of one or two digits) as
// TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY'); nullopt when it is no valid date.
std::optional<std::string> filterDateLiteral(std::string_view value);

// The SQL operator of an operator word; throws InvalidCriterion for others.
std::string sqlOperator(const std::string& operador);

// The literal of VALUE for a column of KIND. Throws InvalidCriterion or
// InvalidDate.
std::string filterLiteral(const std::string& value, FilterFieldKind kind);

// One criterion line: connector (none on the first row), the column quoted,
// the operator and the value text. Throws InvalidCriterion when the column is
// not one of FIELDS or a value is invalid, InvalidDate for a bad date.
std::string criterionLine(const Criterio& row, bool first, const std::vector<FilterField>& fields);

// The text with the filter section replaced: LINES without its previous
// filter section and ordering section, then the new filter section, then the
// ordering section as it stood. A marker on line 0 counts as absent.
struct FilteredText {
    std::vector<std::string> lines;     // base text and the new filter section
    std::vector<std::string> ordering;  // the ordering section, kept last
    std::vector<std::string> all() const;
};
FilteredText applyFilter(const std::vector<std::string>& lines, const std::vector<Criterio>& rows,
                         const std::vector<FilterField>& fields);

// The trial line the filter builder appends before trying a text.
inline const char* trialCondition(bool hasRows) { return hasRows ? "AND 1 = 0" : "WHERE 1 = 0"; }

}  // namespace korva::search
