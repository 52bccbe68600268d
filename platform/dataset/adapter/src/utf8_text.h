#pragma once
// UTF-8 text helpers shared by the SQL rewriter and the engine functions.
// Oracle counts characters, not bytes, and changes case of every letter, not
// only A-Z; these helpers do the same. Bytes that are not valid UTF-8 are
// carried through unchanged and count as one character each.

#include <string>
#include <string_view>
#include <vector>

namespace korva::sql::utf8 {

std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

// Byte offsets of the start of every character, plus text.size() at the end.
std::vector<std::size_t> characterStarts(std::string_view text);

}  // namespace korva::sql::utf8
