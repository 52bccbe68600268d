/*
 * Splits a message into its Oracle error lines and works out which object each one names.
 * parseOracleMessage first finds the start of every line, since a line's text runs up to the next
 * start, and then cuts, trims and reads each piece. The names are brought to one spelling so that
 * they can be compared with the OBJETO values of the error texts.
 */
#include "korva/sql/ascii.h"
#include "oracle_message.h"

#include <algorithm>
#include <cctype>

namespace korva::erp::detail {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Position just past "ORA-nnnnn:" when an error line starts at pos.
std::size_t codeEnd(std::string_view s, std::size_t pos) {
    constexpr std::string_view tag = "ORA-";
    if (s.compare(pos, tag.size(), tag) != 0) return 0;
    // A tag glued to a word, as in XORA-00001:, does not start an error line.
    if (pos > 0 && (std::isalnum(static_cast<unsigned char>(s[pos - 1])) || s[pos - 1] == '_')) return 0;
    std::size_t p = pos + tag.size();
    for (int i = 0; i < 5; ++i, ++p)
        if (p >= s.size() || !isDigit(s[p])) return 0;
    // 0 can mean "no match" because a real end is at least 10, the length of "ORA-nnnnn:".
    return p < s.size() && s[p] == ':' ? p + 1 : 0;
}

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string normalise(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || std::isspace(static_cast<unsigned char>(c))) continue;
        out += korva::sql::upperAscii(c);
    }
    return out;
}

std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto cut = s.find(separator, start);
        // Without a further separator the count is huge and substr stops at the end of the string,
        // so even an empty string gives one part and front() and back() are valid on the result.
        parts.push_back(s.substr(start, cut - start));
        if (cut == std::string::npos) return parts;
        start = cut + 1;
    }
}

// "(A.B.C, A.B.D)" in unique/check/not-null lines, or "\"X\"" in ORA-00904.
std::string_view namedObject(std::string_view line) {
    // Parentheses win over quotes, so quoted names inside a list are read as the whole list.
    auto open = line.find('(');
    auto close = open == std::string_view::npos ? open : line.find(')', open);
    if (close != std::string_view::npos) return line.substr(open + 1, close - open - 1);
    auto quote = line.find('"');
    auto end = quote == std::string_view::npos ? quote : line.find('"', quote + 1);
    if (end != std::string_view::npos) return line.substr(quote + 1, end - quote - 1);
    return {};
}

void describeObject(std::string_view firstLine, OracleErrorLine& error) {
    std::string full = normalise(namedObject(firstLine));
    if (full.empty()) return;
    error.objects.push_back(full);
    auto items = split(full, ',');
    auto parts = split(items.front(), '.');
    // Three parts are owner, table and column, so the table is offered as well; for a column list
    // the first column decides table and subject.
    if (parts.size() == 3) error.objects.push_back(parts[0] + "." + parts[1]);
    // A constraint is also offered without its owner, as the check rows of the error texts spell
    // it.
    if (items.size() == 1 && parts.size() == 2) error.objects.push_back(parts[1]);
    error.subject = parts.back();
}

}  // namespace

std::vector<OracleErrorLine> parseOracleMessage(std::string_view message) {
    struct Hit {
        std::size_t start, textStart;
    };
    std::vector<Hit> hits;
    for (std::size_t pos = message.find("ORA-"); pos != std::string_view::npos; pos = message.find("ORA-", pos + 1)) {
        if (auto end = codeEnd(message, pos)) hits.push_back({pos, end});
    }
    std::vector<OracleErrorLine> errors;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        OracleErrorLine error;
        // codeEnd() has checked for exactly five digits, so stoi cannot fail; "01400" becomes
        // 1400.
        error.code = std::stoi(std::string(message.substr(hits[i].start + 4, 5)));
        std::size_t stop = i + 1 < hits.size() ? hits[i + 1].start : message.size();
        auto detail = trim(message.substr(hits[i].textStart, stop - hits[i].textStart));
        error.detail = std::string(detail);
        // Only the first line is searched, so parentheses in lines that follow are not taken for
        // the object.
        describeObject(detail.substr(0, detail.find('\n')), error);
        errors.push_back(std::move(error));
    }
    return errors;
}

}  // namespace korva::erp::detail
