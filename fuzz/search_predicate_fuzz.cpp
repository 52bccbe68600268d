// The search dialog's predicate builder and literal checker with any word a
// user can type. Checks: no crash; the predicate is the operator followed by
// exactly one literal (one quoted text with its quotes doubled, a plain
// number or one TO_DATE call), so no word can add SQL of its own; a quoted
// word reads back as the trimmed word.
//
// Input: first byte picks the operator and the column kind, the rest is the word.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korva/search/predicado.h"

using namespace korva::search;

namespace {

[[noreturn]] void fault(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: [%s]\n", what, text.c_str());
    std::abort();
}

// The content of a text literal that is the whole of `s`; aborts otherwise.
std::string unquote(std::string_view s, const std::string& whole) {
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') fault("not one quoted literal", whole);
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 2 >= s.size() || s[i + 1] != '\'') fault("a quote ends the literal early", whole);
            ++i;
        }
        out += s[i];
    }
    return out;
}

bool plainNumber(std::string_view s) {
    std::size_t i = s.starts_with('-') ? 1 : 0;
    std::size_t digits = 0, points = 0;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && ++points == 1 && digits > 0 && i + 1 < s.size())
            continue;
        else
            return false;
    }
    return digits > 0;
}

bool dateCall(std::string_view s) {
    // TO_DATE('dd/mm/yyyy hh:mi:ss', 'DD/MM/YYYY HH24:MI:SS')
    constexpr std::string_view head = "TO_DATE('", tail = "', 'DD/MM/YYYY HH24:MI:SS')";
    if (!s.starts_with(head) || !s.ends_with(tail) || s.size() != head.size() + 19 + tail.size()) return false;
    const std::string_view d = s.substr(head.size(), 19);
    for (std::size_t i = 0; i < d.size(); ++i) {
        const char want = "00/00/0000 00:00:00"[i];
        if (want == '0' ? (d[i] < '0' || d[i] > '9') : d[i] != want) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t nOps = std::size(kOperadores);
    const std::string op = kOperadores[data[0] % nOps];
    const auto kind = static_cast<LiteralKind>((data[0] / nOps) % 3);
    const std::string word(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string p = Predicado(op, word, kind);
    const std::string v = trimBlanks(word);

    if (op == "Contendo" || op == "Iniciado" || op == "Finalizado") {
        if (!p.starts_with("LIKE ")) fault("LIKE expected", p);
        const std::string inner = unquote(std::string_view(p).substr(5), p);
        const std::string want = op == "Contendo" ? "%" + v + "%" : op == "Iniciado" ? v + "%" : "%" + v;
        if (inner != want) fault("the word did not read back", p);
        return 0;
    }
    if (!p.starts_with(op + " ")) fault("operator expected", p);
    const std::string_view literal = std::string_view(p).substr(op.size() + 1);
    if (literal.starts_with('\'')) {
        if (unquote(literal, p) != v) fault("the word did not read back", p);
    } else if (kind == LiteralKind::Number) {
        if (!plainNumber(literal)) fault("not a plain number", p);
    } else if (kind == LiteralKind::Date) {
        if (!dateCall(literal)) fault("not one TO_DATE call", p);
    } else {
        fault("text not quoted", p);
    }
    // The identifier quoting of column names holds the same way.
    const std::string id = quoteIdentifier(word);
    std::size_t quotes = 0;
    for (std::size_t i = 1; i + 1 < id.size(); ++i)
        if (id[i] == '"') ++quotes;
    if (id.front() != '"' || id.back() != '"' || quotes % 2 != 0) fault("identifier not closed", id);
    return 0;
}
