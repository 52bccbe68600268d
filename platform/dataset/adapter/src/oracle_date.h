#pragma once
// Oracle's TO_DATE for the formats the module writes, producing the one text
// form in which dates are kept on SQLite: 'YYYY-MM-DD HH:MM:SS'.

#include <ctime>
#include <string>
#include <string_view>

namespace korva::sql::detail {

// Reads text by an Oracle date format (DD, MM, YYYY, HH24, HH, MI, SS and
// punctuation, which like Oracle's matches any punctuation). Fields missing
// from the format take Oracle's defaults: first day of the current month of
// the current year, midnight. Throws std::runtime_error with an "ORA-0xxxx: "
// message when the text is not a valid date in that format.
std::string oracleToDate(std::string_view text, std::string_view format, const std::tm& now);

std::string formatDateTime(const std::tm& t);

}  // namespace korva::sql::detail
