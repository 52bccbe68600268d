#pragma once
// The word search's condition, shared by the search dialogs: the compared
// column in the chosen case, the operator's predicate (Predicado) with the
// typed word as a literal, written after the WHERE marker of the dialog's
// text in place of the previous condition.

#include <string>
#include <vector>

#include "korva/framework/clause_markers.h"
#include "korva/search/predicado.h"

namespace korva::search {

inline constexpr const char* kClausulaWhere = korva::framework::kWhereMarker;
inline constexpr const char* kClausulaOrderBy = korva::framework::kOrderByMarker;

enum class CaseMode { Upper, Lower, Same };

// "WHERE Upper("COL") LIKE '%WORD%'" and the like.
std::string locateCondition(const std::string& column, const std::string& word, CaseMode mode,
                            const std::string& operador, LiteralKind kind);

// LINES with the lines from the last WHERE marker up to the last ORDER BY
// marker replaced by the marker and CONDITION.
std::vector<std::string> withCondition(std::vector<std::string> lines, const std::string& condition);

// Index of the last of LINES that is MARKER (the whole line, trimmed); 0
// when none is.
std::size_t lastLineWith(const std::vector<std::string>& lines, const char* marker);

}  // namespace korva::search
