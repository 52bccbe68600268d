#pragma once
// A number as a user types it, read with the session's marks, apart from any
// widget (no Qt): the grids, the yield window's weight and its fuzz target
// read through this one routine.

#include <optional>
#include <string>
#include <string_view>

namespace korva::widgets {

// TEXT (blanks around it ignored) as a plain number: an optional minus,
// digits, and a point before the decimals, if any ("-1234.5").
//
// DECIMAL and THOUSANDS are the session's marks (',' and '.', or '.' and
// ','). When both marks appear the last one is the decimal mark and the
// other groups the whole part ("1.234,5", and "1,234.5" typed the other way
// round). A point alone is the decimal mark (the numeric keypad's key, also
// where the comma is the decimal mark); a comma alone is the decimal mark
// only where it is the session's, else it groups ("12,345" is twelve
// thousand in English). Grouping marks stand between groups of three digits
// (the first of one to three). Nullopt for anything else.
std::optional<std::string> plainNumber(std::string_view text, char decimal, char thousands);

}  // namespace korva::widgets
