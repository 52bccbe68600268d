#pragma once
// The text pieces the search dialog writes around the caller's SELECT. A word
// typed by the user reaches the statement only as a literal built here: text
// quoted with its quotes doubled, numbers re-written from their value, dates
// re-written through TO_DATE. Column names come from the caller's SELECT and
// are quoted the same careful way.

#include "korva/sql/ascii.h"
#include <optional>
#include <string>
#include <string_view>

namespace korva::search {

// The operator list, in the order the dialog offers it (1-based positions).
inline constexpr const char* kOperadores[] = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};

// How a compared value is written: as text, or, when the column compared is a
// plain number or date column, as a number or date when the word reads as one.
enum class LiteralKind { Text, Number, Date };

// Blanks and control characters off both ends.
std::string trimBlanks(std::string_view text);

// 'text' with every single quote inside doubled.
std::string quoteText(std::string_view text);
// "name" with every double quote inside doubled.
std::string quoteIdentifier(std::string_view name);

// Only the letters a to z (A to Z) change; accented letters stay as typed.
using korva::sql::lowerAscii;
using korva::sql::upperAscii;

// Days of MONTH (1 to 12) of YEAR, leap years counted.
int daysInMonth(int month, int year);

// A number as the user types it ("12", "-3", "12,5", "12.5") as an SQL
// number; nullopt when the word is not one.
std::optional<std::string> numberLiteral(std::string_view word);
// A date "dd/mm/yyyy" with an optional time "hh:nn[:ss]" as a TO_DATE call;
// nullopt when the word is not a valid date.
std::optional<std::string> dateLiteral(std::string_view word);

// The predicate for one operator name and one value: "LIKE '%v%'" for
// "Contendo", "LIKE 'v%'" for "Iniciado", "LIKE '%v'" for "Finalizado",
// otherwise the operator, a blank and the value's literal.
std::string Predicado(const std::string& operador, const std::string& valor, LiteralKind kind = LiteralKind::Text);

}  // namespace korva::search
