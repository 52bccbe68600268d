// The filter builder's criterion line with any values a user can type (or a
// criteria table can hold). Checks: no crash; either the row is refused
// (invalid value or date) or, outside its quoted literals, the value text holds
// only numbers, commas, blanks, the parentheses of a list, the AND of a range
// and TO_DATE calls: no value can add SQL of its own. Quoted literals must close.
//
// Input: first byte picks the operator and the column kind; the rest is value 1,
// a line feed, value 2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "korva/search/filter_text.h"

using namespace korva::search;

namespace {

[[noreturn]] void fault(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: [%s]\n", what, text.c_str());
    std::abort();
}

// The text outside single-quoted literals; aborts when a literal does not close.
std::string outsideQuotes(std::string_view s, const std::string& whole) {
    std::string out;
    bool inside = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\'') {
            if (!inside) out += s[i];
            continue;
        }
        if (inside && i + 1 < s.size() && s[i + 1] == '\'') {
            ++i;  // a doubled quote inside
            continue;
        }
        inside = !inside;
        if (!inside) out += '#';  // where a literal stood
    }
    if (inside) fault("a literal does not close", whole);
    return out;
}

void eraseAll(std::string& s, std::string_view what) {
    for (std::size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t nOps = std::size(kOperadoresFiltro);
    const std::string op = kOperadoresFiltro[data[0] % nOps];
    const auto kind = static_cast<FilterFieldKind>((data[0] / nOps) % 3);
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\n');
    const std::string v1 = rest.substr(0, cut);
    const std::string v2 = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

    const std::vector<FilterField> fields = {{"COL", kind}};
    std::string line;
    try {
        line = criterionLine({"OU", "COL", op, v1, v2}, false, fields);
    } catch (const InvalidCriterion&) {
        return 0;
    } catch (const InvalidDate&) {
        if (kind != FilterFieldKind::DateTime) fault("date message for a column that is no date", v1);
        return 0;
    }
    const std::string head = "OR  \"COL\" " + sqlOperator(op) + " ";
    if (line.rfind(head, 0) != 0) fault("the line does not start with the column and operator", line);
    std::string outside = outsideQuotes(std::string_view(line).substr(head.size()), line);
    eraseAll(outside, "TO_DATE");
    eraseAll(outside, " AND ");
    for (const char c : outside)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == ',' || c == ' ' || c == '(' ||
              c == ')' || c == '#'))
            fault("SQL outside the literals", line);
    // The literal checker accepts only what it writes back unchanged.
    if (const auto l = checkedLiteral(v1); l && *l != v1) fault("a checked literal changed", v1);
    return 0;
}
