#pragma once
// Case folding of SQL names, keywords and settings keys. ASCII only, on
// purpose: Oracle folds unquoted names this way, and std::toupper follows the
// process locale (the Qt application sets it from the environment), which
// would fold differently from workstation to workstation. Bytes of UTF-8
// sequences pass through untouched.

#include <string>
#include <string_view>

namespace korva::sql {

constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// 0 to 9 only, whatever the locale.
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace korva::sql
