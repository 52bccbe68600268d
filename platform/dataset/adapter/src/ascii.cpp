/*
 * Builds the string versions of case conversion and comparison from the single-character
 * upperAscii and lowerAscii; strings of different length compare unequal, and two empty ones
 * compare equal.
 */
#include "korva/sql/ascii.h"

#include <algorithm>

namespace korva::sql {

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

}  // namespace korva::sql
