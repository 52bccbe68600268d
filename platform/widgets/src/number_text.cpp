/*
 * Turns a typed number into plain text with an optional minus, digits and a dot for the decimal
 * mark, or returns nothing if it is malformed. It first settles which character is the decimal
 * mark, then checks the grouping in a single pass.
 */
#include "korva/widgets/number_text.h"

namespace korva::widgets {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> plainNumber(std::string_view text, char decimal, char thousands) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string out;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (text.front() == '-') out += '-';
        text.remove_prefix(1);
    }
    const std::size_t lastDecimal = text.rfind(decimal);
    const std::size_t lastGroup = text.rfind(thousands);
    char mark = decimal, group = thousands;
    if (lastDecimal != std::string_view::npos && lastGroup != std::string_view::npos) {
        // The rightmost mark is taken as the decimal one: with ',' as decimal, "1,234.56" still
        // gives 1234.56.
        if (lastGroup > lastDecimal) std::swap(mark, group);
    } else if (lastGroup != std::string_view::npos && thousands == '.') {
        // A lone dot counts as decimal even where it is the thousands mark, so "12.5" stays 12.5;
        // group 0 turns grouping off.
        mark = '.';
        group = 0;
    }

    bool inFraction = false, grouped = false;
    int digitsInGroup = 0, wholeDigits = 0, fractionDigits = 0;
    for (char c : text) {
        if (isDigit(c)) {
            out += c;
            if (inFraction) {
                ++fractionDigits;
                continue;
            }
            ++wholeDigits;
            ++digitsInGroup;
            if (grouped && digitsInGroup > 3) return std::nullopt;
        } else if (c == mark && !inFraction) {
            if (grouped && digitsInGroup != 3) return std::nullopt;
            inFraction = true;
            out += '.';
        } else if (group && c == group && !inFraction) {
            // The first group holds one to three digits, later ones exactly three.
            if (digitsInGroup == 0 || digitsInGroup > 3 || (grouped && digitsInGroup != 3)) return std::nullopt;
            grouped = true;
            digitsInGroup = 0;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && !inFraction && digitsInGroup != 3) return std::nullopt;
    // Refuses a bare sign or mark, while "5." and ".5" pass.
    if (wholeDigits + fractionDigits == 0) return std::nullopt;
    return out;
}

}  // namespace korva::widgets
