/*
 * Infers the declared type of each column a SELECT returns, from the parsed statement and the
 * catalogue alone, without running anything. The work is recursive: a query is typed branch by
 * branch, each branch pushes the sources of its FROM list and then types its select items, and a
 * subquery in FROM goes through the same path to become a source itself. All of this shares the
 * stack scopes_, so names resolve only between a push and its matching pop. A type that cannot be
 * told is an empty string, not an error. The printer keeps its own TypeScope to find text compared
 * with numbers.
 */
#include "result_types.h"

#include <strings.h>

#include "lexer.h"

namespace korva::sql::detail {
namespace {

// These strings are read back by classOf, so each must land in its own class there: VARCHAR2
// through CHAR, NUMBER through NUM, DATE through DATE.
const std::string kText = "VARCHAR2";
const std::string kNumber = "NUMBER";
const std::string kDate = "DATE";

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The stored name of a table: OWNER.NAME is OWNER__NAME in the one file.
std::string storedName(const Name& table) {
    // The same exception as in Printer::tableName; without it SYS.DUAL would be looked up as
    // SYS__DUAL. A bare DUAL needs no case of its own, since the loop below returns it as it is.
    if (table.size() == 2 && !table[0].quoted && !table[1].quoted && table[0].text == "SYS" && table[1].text == "DUAL")
        return "DUAL";
    std::string out;
    for (const Ident& part : table) {
        if (!out.empty()) out += "__";
        out += part.text;
    }
    return out;
}

// A NULL literal has no type of its own: the other branches decide.
bool isNull(const Expr& e) {
    if (e.kind == Expr::Kind::Null) return true;
    // Parentheses do not give a NULL a type, so ((NULL)) counts as NULL too.
    if (e.kind == Expr::Kind::Paren) return isNull(*e.args[0]);
    return false;
}

}  // namespace

// Matches parts of the declared name, and the first hit wins, so the order of the tests is part of
// the result. A leading colon marks a parameter as typeOf writes it and must be caught first:
// otherwise :ORDER_DATE would count as a date because of its name.
TypeClass classOf(const std::string& declared) {
    if (declared.empty() || declared[0] == ':') return TypeClass::Unknown;
    const std::string d = upperAscii(declared);
    if (contains(d, "DATE") || contains(d, "TIME")) return TypeClass::Date;
    if (contains(d, "CLOB") || contains(d, "MEMO")) return TypeClass::Text;
    if (contains(d, "BLOB") || contains(d, "RAW")) return TypeClass::Binary;
    if (contains(d, "INT")) return TypeClass::Number;
    if (contains(d, "NUM") || contains(d, "REAL") || contains(d, "FLOA") || contains(d, "DOUB") || contains(d, "DEC"))
        return TypeClass::Number;
    if (contains(d, "CHAR") || contains(d, "TEXT")) return TypeClass::Text;
    return TypeClass::Unknown;
}

// Exact lookup, case included. Printer::checkQuotedTable depends on that: a null result for a
// quoted name makes it report that the table does not exist, so a search regardless of case
// belongs in pushTable, not here.
const std::vector<Catalogue::Column>* TypeScope::tableColumns(const Name& table) const {
    auto it = catalogue_.tables.find(storedName(table));
    return it == catalogue_.tables.end() ? nullptr : &it->second;
}

// Opens a scope with this one table. An alias replaces the table name as qualifier, so after EMP E
// only E.ID matches as a two-part name. A table the catalogue lacks becomes a source without
// columns, and its names get an empty type.
void TypeScope::pushTable(const Name& table, const std::optional<Ident>& alias) {
    Source s;
    s.table = table;
    s.qualifier = alias ? alias->text : (table.empty() ? std::string() : table.back().text);
    if (const auto* cols = tableColumns(table)) {
        s.columns = *cols;
    } else {
        // Names differ only in case on the engine: type what it will find.
        const std::string key = storedName(table);
        for (const auto& [name, cols2] : catalogue_.tables)
            if (sameName(name, key)) s.columns = cols2;
    }
    scopes_.push_back({std::move(s)});
}

// The new scope is collected aside and put on the stack only at the end. A subquery in FROM is
// therefore typed with the enclosing queries in view, but not its neighbours in the same FROM
// list.
void TypeScope::push(const std::vector<TableRef>& from) {
    std::vector<Source> scope;
    for (const TableRef& ref : from) {
        if (ref.subquery) {
            Source s;
            if (ref.alias) s.qualifier = ref.alias->text;
            s.columns = queryColumns(*ref.subquery);
            scope.push_back(std::move(s));
        } else {
            // pushTable opens a scope of its own; its single source is moved out and that scope
            // dropped at once, which leaves the stack as it was.
            pushTable(ref.table, ref.alias);
            scope.push_back(std::move(scopes_.back().front()));
            scopes_.pop_back();
        }
    }
    scopes_.push_back(std::move(scope));
}

// Searches from the innermost scope outwards, as a correlated subquery needs: with B inside and A
// outside, A.Y skips B and is found one level up. The first source that has the column decides,
// and within a source an exact name goes before one that differs in case.
std::string TypeScope::columnType(const Name& n) {
    const Ident& last = n.back();
    auto find = [&](const Source& s) -> const std::string* {
        for (const auto& c : s.columns)
            if (c.name == last.text) return &c.type;
        for (const auto& c : s.columns)
            if (sameName(c.name, last.text)) return &c.type;
        return nullptr;
    };
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
        for (const Source& s : *scope) {
            if (n.size() == 2 && s.qualifier != n[0].text) continue;
            // A three-part name is checked against the table itself, not the qualifier. A subquery
            // source has no table name and so cannot match.
            if (n.size() == 3 && !(s.table.size() == 2 && s.table[0].text == n[0].text && s.table[1].text == n[1].text))
                continue;
            if (const std::string* t = find(s)) return *t;
        }
    }
    return {};
}

std::string TypeScope::typeOf(const Expr& e) {
    switch (e.kind) {
        case Expr::Kind::String: return kText;
        case Expr::Kind::Number: return kNumber;
        case Expr::Kind::Null: return {};
        // The parameter's name stands in for its type. classOf turns it into Unknown, so the
        // printer does not wrap a parameter in a number conversion.
        case Expr::Kind::Param: return ":" + upperAscii(e.text);
        case Expr::Kind::Star: return {};
        case Expr::Kind::Paren: return typeOf(*e.args[0]);
        // A scalar subquery has the type of its first column. It is typed on top of the current
        // scopes, so it can refer to the outer query's columns.
        case Expr::Kind::Subquery: {
            auto types = queryTypes(*e.query);
            return types.empty() ? std::string() : types[0];
        }
        case Expr::Kind::Column: {
            const Name& n = e.name;
            const Ident& last = n.back();
            if (n.size() == 1 && !last.quoted && last.text == "SYSDATE") return kDate;
            if (n.size() >= 2 && !last.quoted && (last.text == "NEXTVAL" || last.text == "CURRVAL")) return kNumber;
            const std::string full = joinName(n);
            // A catalogue object hides a column of the same name, as in Printer::column. If no
            // return type is recorded for it the answer is empty, and the columns are not
            // searched.
            if (auto it = catalogue_.objects.find(full); it != catalogue_.objects.end()) {
                auto t = catalogue_.functionTypes.find(full);
                return t == catalogue_.functionTypes.end() ? std::string() : t->second;
            }
            return columnType(n);
        }
        case Expr::Kind::Case: {
            // CASE [operand] (WHEN, THEN)* [ELSE]: the first result that is not NULL.
            std::size_t i = e.caseOperand ? 1 : 0;
            // The end leaves out the ELSE value. CASE X WHEN 1 THEN NULL ELSE 'a' END has four
            // arguments, so end is 3: the loop sees the NULL at index 2 and stops, and ELSE gives
            // VARCHAR2.
            const std::size_t end = e.args.size() - (e.caseElse ? 1 : 0);
            for (; i + 1 < end; i += 2)
                if (!isNull(*e.args[i + 1])) return typeOf(*e.args[i + 1]);
            if (e.caseElse && !isNull(*e.args.back())) return typeOf(*e.args.back());
            return {};
        }
        case Expr::Kind::Unary: return kNumber;
        case Expr::Kind::Binary: {
            const std::string& op = e.text;
            if (op == "||") return kText;
            if (op == "+" || op == "-") {
                // Two dates subtracted give a number of days, while a date plus or minus anything
                // else stays a date: SYSDATE - 1 is DATE, and so is SYSDATE - :P, whose right side
                // is Unknown.
                const TypeClass l = classOf(typeOf(*e.args[0])), r = classOf(typeOf(*e.args[1]));
                if (l == TypeClass::Date && r == TypeClass::Date && op == "-") return kNumber;
                if (l == TypeClass::Date || (r == TypeClass::Date && op == "+")) return kDate;
                return kNumber;
            }
            return kNumber;  // * / and conditions
        }
        case Expr::Kind::Call: {
            const std::string full = joinName(e.name);
            // Qualified or quoted names are catalogue functions, the same split as in
            // Printer::function; only a bare unquoted name goes on to the built-in ones below.
            if (e.name.size() > 1 || e.name[0].quoted) {
                auto t = catalogue_.functionTypes.find(full);
                return t == catalogue_.functionTypes.end() ? std::string() : t->second;
            }
            const std::string& f = e.name[0].text;
            const auto& a = e.args;
            auto firstNotNull = [&](std::size_t from, std::size_t step) -> std::string {
                for (std::size_t i = from; i < a.size(); i += step)
                    if (!isNull(*a[i])) return typeOf(*a[i]);
                return {};
            };
            // The first argument decides, and only NVL looks past a NULL there: NVL(NULL, 5) is
            // NUMBER.
            if (f == "NVL" || f == "NULLIF" || f == "GREATEST" || f == "LEAST" || f == "MIN" || f == "MAX")
                return a.empty() ? std::string() : (isNull(*a[0]) && f == "NVL" ? firstNotNull(1, 1) : typeOf(*a[0]));
            // The search starts at index 1 because the first argument is only tested and never
            // returned.
            if (f == "NVL2") return a.size() < 3 ? std::string() : firstNotNull(1, 1);
            if (f == "COALESCE") return firstNotNull(0, 1);
            if (f == "DECODE") {
                // The first result decides; a NULL first result makes it text.
                if (a.size() < 3 || isNull(*a[2])) return kText;
                return typeOf(*a[2]);
            }
            if (f == "COUNT" || f == "SUM" || f == "AVG" || f == "ABS" || f == "ROUND" || f == "LENGTH" || f == "INSTR")
                return kNumber;
            if (f == "UPPER" || f == "LOWER" || f == "RPAD" || f == "LPAD" || f == "TRIM" || f == "LTRIM" ||
                f == "RTRIM" || f == "SUBSTR")
                return kText;
            if (f == "TO_DATE") return kDate;
            return {};
        }
        case Expr::Kind::Exists:
        case Expr::Kind::InList:
        case Expr::Kind::InQuery:
        case Expr::Kind::Between:
        case Expr::Kind::IsNull:
        case Expr::Kind::Like: return kNumber;
    }
    return {};
}

// Items can be typed only while the core's own FROM scope is on the stack, hence the push before
// the loop and the pop after it. A star is expanded in FROM order, which keeps the columns in the
// order of the result.
std::vector<Catalogue::Column> TypeScope::coreColumns(const SelectCore& core) {
    push(core.from);
    std::vector<Catalogue::Column> out;
    for (const SelectItem& item : core.items) {
        const Expr& e = *item.expr;
        if (e.kind == Expr::Kind::Star) {
            for (const Source& s : scopes_.back())
                if (e.name.empty() || s.qualifier == e.name.back().text)
                    out.insert(out.end(), s.columns.begin(), s.columns.end());
            continue;
        }
        Catalogue::Column c;
        if (item.alias)
            c.name = item.alias->text;
        else if (e.kind == Expr::Kind::Column)
            c.name = e.name.back().text;
        // An empty type leaves the column open, so queryColumns can fill it from a later branch.
        c.type = isNull(e) ? std::string() : typeOf(e);
        out.push_back(std::move(c));
    }
    pop();
    return out;
}

// Branches are matched by position. SELECT NULL FROM A UNION SELECT 1 FROM B gives NUMBER, but a
// parameter in the first branch keeps its colon name, because that is not empty.
std::vector<Catalogue::Column> TypeScope::queryColumns(const Query& q) {
    std::vector<Catalogue::Column> out;
    for (const SelectCore& core : q.cores) {
        auto cols = coreColumns(core);
        if (out.empty()) {
            out = std::move(cols);
            continue;
        }
        // A compound query: the first branch names the columns; a column that
        // is NULL there takes its type from the first branch that has one.
        for (std::size_t i = 0; i < out.size() && i < cols.size(); ++i)
            if (out[i].type.empty()) out[i].type = cols[i].type;
    }
    return out;
}

std::vector<std::string> TypeScope::queryTypes(const Query& q) {
    std::vector<std::string> out;
    for (auto& c : queryColumns(q)) out.push_back(std::move(c.type));
    return out;
}

// Statements other than SELECT give an empty list. Otherwise the entries follow the select list,
// and an entry may be empty or a parameter's colon name, so callers must be ready for both.
std::vector<std::string> resultTypes(const Stmt& stmt, const Catalogue& catalogue) {
    if (stmt.kind != Stmt::Kind::Select || !stmt.query) return {};
    TypeScope scope(catalogue);
    return scope.queryTypes(*stmt.query);
}

}  // namespace korva::sql::detail
