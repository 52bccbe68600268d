#include "builtin_functions.h"

namespace korva::sql::detail {

void unsupported(const std::string& construct) { throw TranslationError("Unsupported Oracle construct: " + construct); }

namespace {

// DECODE matches NULL with NULL, unlike "=".
std::string decode(const Expr& e, bool sqlite, ExprWriter& w) {
    const std::size_t n = e.args.size();
    if (n < 3) throw TranslationError("Wrong number of arguments for DECODE");
    const std::string subject = w.wrapped(*e.args[0]);
    // Oracle gives every result the first one's type, text when that is a
    // NULL; PostgreSQL has to be told.
    const bool asText = !sqlite && isNullLiteral(*e.args[2]);
    auto result = [&](const Expr& r) { return asText ? "CAST(" + w.expr(r) + " AS text)" : w.expr(r); };
    std::string out = "CASE";
    std::size_t i = 1;
    for (; i + 1 < n; i += 2) {
        const Expr& search = *e.args[i];
        out += " WHEN " + subject;
        if (isNullLiteral(search)) {
            out += " IS NULL";
        } else {
            out += (sqlite ? " IS " : " IS NOT DISTINCT FROM ") + w.wrapped(search);
        }
        out += " THEN " + result(*e.args[i + 1]);
    }
    if (i < n) out += " ELSE " + result(*e.args[i]);
    return out + " END";
}

void flattenConcat(const Expr& e, std::vector<const Expr*>& out) {
    if (e.kind == Expr::Kind::Binary && e.text == "||") {
        flattenConcat(*e.args[0], out);
        flattenConcat(*e.args[1], out);
    } else {
        out.push_back(&e);
    }
}

}  // namespace

std::string ExprWriter::list(const std::vector<ExprPtr>& items, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < items.size(); ++i) {
        if (i > from) out += ", ";
        out += expr(*items[i]);
    }
    return out;
}

std::string ExprWriter::wrapped(const Expr& e) {
    std::string text = expr(e);
    return isAtomic(e) ? text : "(" + text + ")";
}

bool isAtomic(const Expr& e) {
    switch (e.kind) {
        case Expr::Kind::String:
        case Expr::Kind::Number:
        case Expr::Kind::Null:
        case Expr::Kind::Param:
        case Expr::Kind::Column:
        case Expr::Kind::Call:
        case Expr::Kind::Case:
        case Expr::Kind::Paren:
        case Expr::Kind::Subquery: return true;
        default: return false;
    }
}

bool isNullLiteral(const Expr& e) {
    return e.kind == Expr::Kind::Null || (e.kind == Expr::Kind::String && e.text == "''");
}

// Oracle's || takes NULL as the empty string and gives NULL for an empty
// result; the engines' || gives NULL as soon as one side is NULL.
std::string writeConcat(const Expr& e, Dialect dialect, ExprWriter& w) {
    const bool sqlite = dialect == Dialect::SQLite;
    std::vector<const Expr*> operands;
    flattenConcat(e, operands);
    std::string args;
    for (std::size_t i = 0; i < operands.size(); ++i) args += (i ? ", " : "") + w.expr(*operands[i]);
    if (sqlite) return "KORVA_CONCAT(" + args + ")";
    return "NULLIF(CONCAT(" + args + "), '')";
}

std::string writeBuiltin(const Expr& e, Dialect dialect, ExprWriter& w) {
    const bool sqlite = dialect == Dialect::SQLite;
    const std::string& f = e.name[0].text;
    const std::size_t n = e.args.size();
    auto arity = [&](std::size_t lo, std::size_t hi) {
        if (n < lo || n > hi) throw TranslationError("Wrong number of arguments for " + f);
    };
    const bool aggregate = f == "COUNT" || f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX";
    if ((e.star && f != "COUNT") || (e.distinct && !aggregate)) unsupported("* or DISTINCT in call of " + f);
    if (aggregate) {
        if (e.star) return "COUNT(*)";
        arity(1, 1);
        return f + (e.distinct ? "(DISTINCT " : "(") + w.expr(*e.args[0]) + ")";
    }
    if (f == "NVL") {
        arity(2, 2);
        // Oracle converts the second value to the first one's type
        // (NVL(text, 0) is text). A quoted number takes the type that
        // PostgreSQL finds for the first one.
        const Expr& fallback = *e.args[1];
        if (!sqlite && fallback.kind == Expr::Kind::Number)
            return "COALESCE(" + w.expr(*e.args[0]) + ", '" + fallback.text + "')";
        return "COALESCE(" + w.list(e.args) + ")";
    }
    if (f == "NVL2") {
        arity(3, 3);
        std::string out = "CASE WHEN " + w.wrapped(*e.args[0]);
        out += " IS NOT NULL THEN " + w.expr(*e.args[1]);
        out += " ELSE " + w.expr(*e.args[2]);
        return out + " END";
    }
    if (f == "DECODE") return decode(e, sqlite, w);
    if (f == "COALESCE") {
        arity(1, 1000);
        return "COALESCE(" + w.list(e.args) + ")";
    }
    if (f == "NULLIF") {
        arity(2, 2);
        return f + "(" + w.list(e.args) + ")";
    }
    if (f == "INSTR") {
        arity(2, 2);
        return (sqlite ? "INSTR(" : "STRPOS(") + w.list(e.args) + ")";
    }
    if (f == "ROUND") {
        // Half away from zero, as Oracle rounds a NUMBER; the server's
        // round of a double would round half to even.
        arity(1, 2);
        if (sqlite) return "ROUND(" + w.list(e.args) + ")";
        std::string out = "ROUND(CAST(" + w.expr(*e.args[0]) + " AS NUMERIC)";
        if (n == 2) out += ", " + w.expr(*e.args[1]);
        return out + ")";
    }
    if (f == "ABS" || f == "LENGTH" || f == "UPPER" || f == "LOWER") {
        arity(1, 1);
        return f + "(" + w.list(e.args) + ")";
    }
    if (f == "RPAD" || f == "LPAD") {
        arity(2, 3);
        if (sqlite) return f + "(" + w.list(e.args) + ")";  // ours, with Oracle's rules
        return "NULLIF(" + f + "(" + w.list(e.args) + "), '')";
    }
    if (f == "TRIM" || f == "LTRIM" || f == "RTRIM") {
        arity(1, 1);
        // Oracle has no empty strings: trimming to nothing gives NULL.
        return "NULLIF(" + f + "(" + w.list(e.args) + "), '')";
    }
    if (f == "SUBSTR") {
        arity(2, 3);
        if (sqlite) return "KORVA_SUBSTR(" + w.list(e.args) + ")";
        // PostgreSQL counts a position of 0 or below differently; only a
        // plain positive position means the same there.
        const Expr& position = *e.args[1];
        if (position.kind != Expr::Kind::Number || position.text.find_first_not_of("0123456789") != std::string::npos ||
            position.text.find_first_not_of('0') == std::string::npos)
            unsupported("SUBSTR with a position other than a positive whole number on PostgreSQL");
        return "NULLIF(SUBSTR(" + w.list(e.args) + "), '')";
    }
    if (f == "TO_DATE") {
        arity(2, 2);
        if (sqlite) return "KORVA_TO_DATE(" + w.list(e.args) + ")";
        return "CAST(TO_TIMESTAMP(" + w.list(e.args) + ") AS TIMESTAMP)";
    }
    if (f == "GREATEST" || f == "LEAST") {
        arity(2, 1000);
        // PostgreSQL's GREATEST and LEAST skip NULLs; Oracle's give NULL.
        if (!sqlite) unsupported(f + " on PostgreSQL");
        return (f == "GREATEST" ? "MAX(" : "MIN(") + w.list(e.args) + ")";
    }
    unsupported("function " + f);
}

}  // namespace korva::sql::detail
