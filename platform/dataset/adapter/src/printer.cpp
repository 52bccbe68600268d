#include "printer.h"

#include <sqlite3.h>

#include <initializer_list>
#include <map>
#include <variant>

#include "builtin_functions.h"
#include "lexer.h"
#include "result_types.h"

namespace korva::sql::detail {
namespace {

// The server's longest name, in bytes.
constexpr std::size_t kMaxNameBytes = 128;

// Checks a name before it is written into engine text in any form.
void checkName(std::string_view text) {
    if (text.empty()) throw TranslationError("Empty name");
    if (text.size() > kMaxNameBytes)
        throw TranslationError("identifier is too long: " + std::string(text.substr(0, 30)) + "...", 972);
    for (char c : text)
        if (c == '\0' || c == '\n' || c == '\r') throw TranslationError("Name with a control character");
}

bool plainWord(std::string_view text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || u >= 0x80))
            return false;
    }
    return true;
}

// The one routine through which a name reaches the engine's text: checked,
// and in double quotes (inner quotes doubled) unless it is a plain word that
// is no keyword of the engine.
std::string engineIdent(std::string_view text, bool quoted, bool sqlite) {
    checkName(text);
    bool quote = quoted || !plainWord(text);
    if (!quote && sqlite && sqlite3_keyword_check(text.data(), static_cast<int>(text.size())) != 0) quote = true;
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A name handed to an engine function as text (the sequence of NEXTVAL):
// checked like any name and written as a string literal.
std::string nameLiteral(std::string_view text) {
    checkName(text);
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

const char* const kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};

bool isComparison(const std::string& op) {
    for (const char* c : kComparisons)
        if (op == c) return true;
    return false;
}

class Printer : public ExprWriter {
public:
    Printer(const Catalogue& catalogue, Dialect dialect)
        : catalogue_(catalogue), dialect_(dialect), types_(catalogue) {}

    Statement statement(const Stmt& s) {
        Statement out;
        switch (s.kind) {
            case Stmt::Kind::Select: out.text = query(*s.query); break;
            case Stmt::Kind::Insert: out.text = insert(s); break;
            case Stmt::Kind::Update: out.text = update(s); break;
            case Stmt::Kind::Delete: out.text = remove(s); break;
            case Stmt::Kind::Call: out.text = call(s); break;
        }
        out.params = params_;
        return out;
    }

private:
    struct ScopeTable {
        const Name* table;  // null for a subquery
        const std::optional<Ident>* alias;
    };

    const Catalogue& catalogue_;
    Dialect dialect_;
    std::map<std::string, int> paramIndex_;
    std::vector<std::string> params_;
    int subqueryAliases_ = 0;
    std::vector<std::vector<ScopeTable>> scopes_;
    TypeScope types_;  // the same scopes, for the types of names

    bool sqlite() const { return dialect_ == Dialect::SQLite; }

    // PostgreSQL folds unquoted names to lower case, Oracle to upper: there
    // every name goes out quoted, unquoted ones already in upper case, so the
    // server's objects and result columns are named as on Oracle.
    std::string ident(const Ident& id) const { return engineIdent(id.text, id.quoted || !sqlite(), sqlite()); }

    // A schema object's engine name: one name on SQLite, dotted parts elsewhere.
    std::string objectName(const Name& name) const {
        if (sqlite()) {
            std::string joined;
            for (const Ident& part : name) {
                checkName(part.text);
                joined += (joined.empty() ? "" : "__") + engineName(part.text, dialect_);
            }
            return engineIdent(joined, false, true);
        }
        // PostgreSQL has no packages: OWNER.PACKAGE.NAME is "OWNER"."PACKAGE__NAME".
        std::string out = ident(Ident{upperAscii(name[0].text), false});
        std::string rest;
        for (std::size_t i = 1; i < name.size(); ++i) rest += (i > 1 ? "__" : "") + upperAscii(name[i].text);
        if (!rest.empty()) out += "." + ident(Ident{rest, false});
        return out;
    }

    bool isSchema(const Ident& id) const { return catalogue_.schemas.count(id.text) > 0; }

    std::optional<Catalogue::Kind> catalogueKind(const Name& name) const {
        const auto it = catalogue_.objects.find(joinName(name));
        if (it == catalogue_.objects.end()) return std::nullopt;
        return it->second;
    }

    // SCHEMA.TABLE as the engine knows it.
    std::string tableName(const Name& name) const {
        if (name.size() == 2 && !name[0].quoted && !name[1].quoted && name[0].text == "SYS" && name[1].text == "DUAL")
            return sqlite() ? "DUAL" : "\"DUAL\"";
        checkQuotedTable(name);
        if (name.size() == 2 && isSchema(name[0])) {
            if (sqlite()) {
                std::string stored = name[0].text + "__" + name[1].text;
                if (!name[0].quoted && !name[1].quoted) stored = engineName(joinName(name), dialect_);
                return ident(Ident{stored, name[0].quoted || name[1].quoted});
            }
            return ident(name[0]) + "." + ident(name[1]);
        }
        if (name.size() > 2) unsupported("table name " + joinName(name));
        std::string out;
        for (const Ident& part : name) {
            if (!out.empty()) out += '.';
            out += ident(part);
        }
        return out;
    }

    // A quoted name keeps its case on the server: "mix_corte" is not MIX_CORTE.
    // The engine compares names without regard to case, so the catalogue
    // decides.
    void checkQuotedTable(const Name& name) const {
        if (!sqlite() || catalogue_.tables.empty()) return;
        bool quoted = false;
        for (const Ident& part : name) quoted = quoted || part.quoted;
        if (!quoted || types_.tableColumns(name)) return;
        std::string shown;
        for (const Ident& part : name)
            shown += (shown.empty() ? "" : ".") + (part.quoted ? "\"" + part.text + "\"" : part.text);
        throw TranslationError("table or view does not exist (" + shown + ")", 942);
    }

    // A column qualifier as written in Oracle: an alias, a table name, or on
    // SQLite the bare name of a schema table listed without alias, which there
    // has to be written with its engine name.
    std::string qualifier(const Ident& q) const {
        if (!sqlite()) return ident(q);
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            for (const ScopeTable& t : *scope) {
                if (*t.alias) {
                    if ((*t.alias)->text == q.text) return ident(q);
                    continue;
                }
                if (!t.table || t.table->empty()) continue;
                if (t.table->back().text == q.text) return tableName(*t.table);
            }
        }
        return ident(q);
    }

    bool schemaTableInScope(const Ident& schema, const Ident& table) const {
        for (const auto& scope : scopes_)
            for (const ScopeTable& t : scope)
                if (!*t.alias && t.table && t.table->size() == 2 && (*t.table)[0].text == schema.text &&
                    (*t.table)[1].text == table.text)
                    return true;
        return false;
    }

    std::string param(const std::string& name) {
        const std::string key = upperAscii(name);
        auto it = paramIndex_.find(key);
        if (it == paramIndex_.end()) {
            params_.push_back(key);
            it = paramIndex_.emplace(key, static_cast<int>(params_.size())).first;
        }
        return (sqlite() ? "?" : "$") + std::to_string(it->second);
    }

    // ---- statements -------------------------------------------------------

    std::string insert(const Stmt& s) {
        std::string out = "INSERT INTO " + tableName(s.table);
        if (!s.columns.empty()) {
            out += " (";
            for (std::size_t i = 0; i < s.columns.size(); ++i) out += (i ? ", " : "") + ident(s.columns[i]);
            out += ")";
        }
        if (s.query) return out + " " + query(*s.query);
        return out + " VALUES (" + list(s.values) + ")";
    }

    std::string update(const Stmt& s) {
        scopes_.push_back({ScopeTable{&s.table, &s.alias}});
        types_.pushTable(s.table, s.alias);
        std::string out = "UPDATE " + tableName(s.table);
        if (s.alias) out += " AS " + ident(*s.alias);
        out += " SET ";
        for (std::size_t i = 0; i < s.sets.size(); ++i) {
            const Name& col = s.sets[i].column;
            if (col.size() > 1) {
                const Ident& q = col[col.size() - 2];
                const bool own = col.size() == 2 &&
                                 ((s.alias && s.alias->text == q.text) || (!s.alias && s.table.back().text == q.text));
                if (!own) unsupported("column " + joinName(col) + " in UPDATE SET");
            }
            out += (i ? ", " : "") + ident(col.back()) + " = " + expr(*s.sets[i].value);
        }
        if (s.where) out += " WHERE " + expr(*s.where);
        scopes_.pop_back();
        types_.pop();
        return out;
    }

    std::string remove(const Stmt& s) {
        scopes_.push_back({ScopeTable{&s.table, &s.alias}});
        types_.pushTable(s.table, s.alias);
        std::string out = "DELETE FROM " + tableName(s.table);
        if (s.alias) out += " AS " + ident(*s.alias);
        if (s.where) out += " WHERE " + expr(*s.where);
        scopes_.pop_back();
        types_.pop();
        return out;
    }

    std::string call(const Stmt& s) {
        const std::string name = joinName(s.table);
        const auto kind = catalogueKind(s.table);
        if (kind && *kind != Catalogue::Kind::Procedure)
            unsupported((*kind == Catalogue::Kind::Function ? "function " : "sequence ") + name +
                        " called as a procedure");
        if (!kind && !(s.table.size() >= 2 && isSchema(s.table[0]))) unsupported("unknown procedure " + name);
        return "SELECT " + objectName(s.table) + "(" + list(s.values) + ")";
    }

    // ---- queries ----------------------------------------------------------

    // UNORDERED: the rows go to a query that orders them itself, so this
    // query's own ORDER BY cannot show (Oracle keeps no order through a
    // subquery in FROM unless ROWNUM reads it, and ROWNUM is refused).
    // PostgreSQL keeps a subquery that sorts as a separate step, and then
    // sorts the whole of it again for the outer order instead of walking an
    // index: a search dialog's title click over a catalogue of a million
    // products. SQLite drops such an ORDER BY itself.
    std::string query(const Query& q, bool unordered = false) {
        static const std::vector<OrderItem> none;
        const std::vector<OrderItem>& order = unordered && !sqlite() && !anyParam(q.orderBy) ? none : q.orderBy;
        std::string out;
        const bool compound = q.cores.size() > 1;
        for (std::size_t i = 0; i < q.cores.size(); ++i) {
            if (i > 0) {
                const std::string& op = q.setOps[i - 1];
                out += " " + (op == "MINUS" ? std::string("EXCEPT") : op) + " ";
            }
            out += core(q.cores[i], compound ? nullptr : &order, !q.orderBy.empty());
        }
        if (compound) out += orderBy(order);
        return out;
    }

    // Whether a parameter stands in the ordering: dropping it would leave a
    // value with no place to go.
    static bool anyParam(const std::vector<OrderItem>& items) {
        for (const OrderItem& item : items)
            if (hasParam(*item.expr)) return true;
        return false;
    }
    static bool hasParam(const Expr& e) {
        if (e.kind == Expr::Kind::Param || e.query) return true;  // a subquery: kept as written
        for (const ExprPtr& arg : e.args)
            if (arg && hasParam(*arg)) return true;
        return false;
    }

    std::string orderBy(const std::vector<OrderItem>& items) {
        if (items.empty()) return {};
        std::string out = " ORDER BY ";
        for (std::size_t i = 0; i < items.size(); ++i) {
            const OrderItem& item = items[i];
            if (i) out += ", ";
            out += expr(*item.expr);
            if (item.desc) {
                out += " DESC";
            } else if (item.explicitAsc) {
                out += " ASC";
            }
            if (!item.nulls.empty()) {
                out += " NULLS " + item.nulls;
            } else if (sqlite()) {
                // Oracle sorts nulls as the highest value; SQLite as the lowest.
                out += item.desc ? " NULLS FIRST" : " NULLS LAST";
            }
        }
        return out;
    }

    std::string core(const SelectCore& c, const std::vector<OrderItem>* order, bool ordered = false) {
        std::vector<ScopeTable> scope;
        for (const TableRef& ref : c.from) scope.push_back(ScopeTable{ref.subquery ? nullptr : &ref.table, &ref.alias});
        scopes_.push_back(std::move(scope));
        types_.push(c.from);

        std::string out = c.distinct ? "SELECT DISTINCT " : "SELECT ";
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (i) out += ", ";
            out += selectItem(c.items[i]);
        }

        std::string from;
        for (std::size_t i = 0; i < c.from.size(); ++i) {
            const TableRef& ref = c.from[i];
            if (i > 0) {
                switch (ref.join) {
                    case TableRef::Join::Comma: from += ", "; break;
                    case TableRef::Join::Cross: from += sqlite() ? " JOIN " : " CROSS JOIN "; break;
                    case TableRef::Join::Inner: from += " JOIN "; break;
                    case TableRef::Join::Left: from += " LEFT JOIN "; break;
                    case TableRef::Join::Right: from += " RIGHT JOIN "; break;
                    case TableRef::Join::Full: from += " FULL JOIN "; break;
                }
            }
            if (ref.subquery) {
                from += "(" + query(*ref.subquery, ordered) + ")";
                if (ref.alias) {
                    from += " " + ident(*ref.alias);
                } else if (!sqlite()) {
                    // PostgreSQL insists on a name for every subquery in FROM.
                    from += " AS KORVA_SUBQ" + std::to_string(++subqueryAliases_);
                }
            } else {
                from += tableName(ref.table);
                if (ref.alias) from += " " + ident(*ref.alias);
            }
            if (ref.on) from += " ON " + expr(*ref.on);
        }

        out += " FROM " + from;
        if (c.where) out += " WHERE " + expr(*c.where);
        if (!c.groupBy.empty()) out += " GROUP BY " + list(c.groupBy);
        if (c.having) out += " HAVING " + expr(*c.having);
        if (order) out += orderBy(*order);
        scopes_.pop_back();
        types_.pop();
        return out;
    }

    std::string selectItem(const SelectItem& item) {
        const Expr& e = *item.expr;
        if (e.kind == Expr::Kind::Star) {
            if (e.name.empty()) return "*";
            if (e.name.size() > 1) unsupported("qualified star " + joinName(e.name) + ".*");
            return qualifier(e.name[0]) + ".*";
        }
        bool plainColumn = false;
        std::string text = e.kind == Expr::Kind::Column ? column(e, &plainColumn) : expr(e);
        if (item.alias) return text + " AS " + ident(*item.alias);
        // SQLite would name the column as the table declares it; Oracle names
        // it in upper case (or as quoted). Say so explicitly.
        if (plainColumn && sqlite()) return text + " AS " + ident(e.name.back());
        return text;
    }

    // ---- expressions ------------------------------------------------------

    // Parameters are numbered as they are printed, so the pieces of one
    // expression must be printed strictly from left to right.
    using Piece = std::variant<const Expr*, std::string>;
    std::string sequence(std::initializer_list<Piece> pieces) {
        std::string out;
        for (const Piece& p : pieces) {
            if (const auto* e = std::get_if<const Expr*>(&p)) {
                out += expr(**e);
            } else {
                out += std::get<std::string>(p);
            }
        }
        return out;
    }

    std::string expr(const Expr& e) override {
        switch (e.kind) {
            case Expr::Kind::String:
                // Oracle stores and compares the empty string as NULL.
                return e.text == "''" ? "NULL" : e.text;
            case Expr::Kind::Number: return e.text;
            case Expr::Kind::Null: return "NULL";
            case Expr::Kind::Param: return param(e.text);
            case Expr::Kind::Column: return column(e, nullptr);
            case Expr::Kind::Star: unsupported("* outside the select list");
            case Expr::Kind::Call: return function(e);
            case Expr::Kind::Case: {
                std::string out = "CASE";
                std::size_t i = 0;
                if (e.caseOperand) out += " " + expr(*e.args[i++]);
                const std::size_t end = e.args.size() - (e.caseElse ? 1 : 0);
                for (; i < end; i += 2) {
                    out += " WHEN " + expr(*e.args[i]);
                    out += " THEN " + expr(*e.args[i + 1]);
                }
                if (e.caseElse) out += " ELSE " + expr(*e.args.back());
                return out + " END";
            }
            case Expr::Kind::Unary: {
                const std::string operand = expr(*e.args[0]);
                if (e.text == "NOT") return "NOT " + operand;
                // "- -1" must not turn into a comment.
                return e.text + (operand.starts_with("-") || operand.starts_with("+") ? " " : "") + operand;
            }
            case Expr::Kind::Binary:
                if (e.text == "||") return writeConcat(e, dialect_, *this);
                if (e.text == "/") {
                    // Oracle divides numbers exactly (the engines would cut
                    // an integer quotient: 1/2 = 0) and refuses a zero divisor
                    // (SQLite would give NULL).
                    if (sqlite()) return sequence({"KORVA_DIVIDE(", e.args[0].get(), ", ", e.args[1].get(), ")"});
                    return sequence({"CAST(", e.args[0].get(), " AS NUMERIC) / ", e.args[1].get()});
                }
                if (isComparison(e.text)) {
                    const bool leftText = textAgainstNumber(*e.args[0], *e.args[1]);
                    const bool rightText = !leftText && textAgainstNumber(*e.args[1], *e.args[0]);
                    std::string out = leftText ? toNumber(*e.args[0]) : expr(*e.args[0]);
                    out += " " + e.text + " ";
                    return out + (rightText ? toNumber(*e.args[1]) : expr(*e.args[1]));
                }
                return sequence({e.args[0].get(), " " + e.text + " ", e.args[1].get()});
            case Expr::Kind::Paren: return "(" + expr(*e.args[0]) + ")";
            case Expr::Kind::Subquery: return "(" + query(*e.query) + ")";
            case Expr::Kind::Exists: return "EXISTS (" + query(*e.query) + ")";
            case Expr::Kind::InList: {
                bool subjectText = false;
                for (std::size_t i = 1; i < e.args.size() && !subjectText; ++i)
                    subjectText = textAgainstNumber(*e.args[0], *e.args[i]);
                std::string out =
                    (subjectText ? toNumber(*e.args[0]) : expr(*e.args[0])) + (e.negated ? " NOT IN (" : " IN (");
                for (std::size_t i = 1; i < e.args.size(); ++i) {
                    if (i > 1) out += ", ";
                    out += textAgainstNumber(*e.args[i], *e.args[0]) ? toNumber(*e.args[i]) : expr(*e.args[i]);
                }
                return out + ")";
            }
            case Expr::Kind::InQuery: {
                std::string out = expr(*e.args[0]) + (e.negated ? " NOT IN (" : " IN (");
                return out + query(*e.query) + ")";
            }
            case Expr::Kind::Between: {
                auto side = [&](const Expr& x) {
                    const bool text = textAgainstNumber(x, *e.args[0]) ||
                                      (&x == e.args[0].get() &&
                                       (textAgainstNumber(x, *e.args[1]) || textAgainstNumber(x, *e.args[2])));
                    return text ? toNumber(x) : expr(x);
                };
                std::string out = side(*e.args[0]) + (e.negated ? " NOT BETWEEN " : " BETWEEN ");
                out += side(*e.args[1]);
                return out + " AND " + side(*e.args[2]);
            }
            case Expr::Kind::IsNull: return expr(*e.args[0]) + (e.negated ? " IS NOT NULL" : " IS NULL");
            case Expr::Kind::Like: {
                std::string out = sequence({e.args[0].get(), e.negated ? " NOT LIKE " : " LIKE ", e.args[1].get()});
                if (e.args.size() > 2) out += " ESCAPE " + expr(*e.args[2]);
                return out;
            }
        }
        unsupported("expression");
    }

    std::string column(const Expr& e, bool* plain) {
        const Name& n = e.name;
        const std::string full = joinName(n);
        if (e.outerJoin) unsupported("(+) outer-join mark outside a WHERE condition on " + full);
        const Ident& last = n.back();
        if (n.size() == 1 && !last.quoted) {
            if (last.text == "SYSDATE") return sqlite() ? "KORVA_SYSDATE()" : "\"KORVA_SYSDATE\"()";
            if (last.text == "ROWNUM" || last.text == "LEVEL" || last.text == "SYSTIMESTAMP" || last.text == "USER" ||
                last.text == "UID" || last.text == "ROWIDTOCHAR")
                unsupported(last.text);
        }
        if (n.size() >= 2 && !last.quoted && (last.text == "NEXTVAL" || last.text == "CURRVAL")) {
            if (last.text == "CURRVAL") unsupported("CURRVAL of sequence " + joinName(Name(n.begin(), n.end() - 1)));
            const std::string sequence = joinName(Name(n.begin(), n.end() - 1));
            if (sqlite()) return "KORVA_NEXTVAL(" + nameLiteral(sequence) + ")";
            std::string regclass;
            for (std::size_t i = 0; i + 1 < n.size(); ++i)
                regclass += (i ? "." : "") + engineIdent(upperAscii(n[i].text), true, false);
            return "NEXTVAL(" + nameLiteral(regclass) + ")";
        }
        if (const auto kind = catalogueKind(n)) {
            if (*kind == Catalogue::Kind::Function) return objectName(n) + "()";
            unsupported((*kind == Catalogue::Kind::Procedure ? "procedure " : "sequence ") + full + " used as a value");
        }
        if (plain) *plain = true;
        // Oracle's row address: the server's is the system column ctid.
        if (!sqlite() && !last.quoted && last.text == "ROWID" && n.size() <= 2)
            return n.size() == 2 ? qualifier(n[0]) + ".ctid" : std::string("ctid");
        switch (n.size()) {
            case 1: return ident(last);
            case 2: return qualifier(n[0]) + "." + ident(last);
            case 3:
                if (isSchema(n[0]) && schemaTableInScope(n[0], n[1]))
                    return tableName(Name{n[0], n[1]}) + "." + ident(last);
                break;
            default: break;
        }
        throw TranslationError("Unknown name " + full +
                               ": neither a function of the catalogue nor a column of a schema table");
    }

    std::string function(const Expr& e) {
        const std::string full = joinName(e.name);
        if (e.name.size() > 1 || e.name[0].quoted) {
            const auto kind = catalogueKind(e.name);
            if (!kind) throw TranslationError("Unknown function " + full);
            if (*kind != Catalogue::Kind::Function)
                unsupported((*kind == Catalogue::Kind::Procedure ? "procedure " : "sequence ") + full +
                            " used as a function");
            if (e.star || e.distinct) unsupported("* or DISTINCT in call of " + full);
            return objectName(e.name) + "(" + list(e.args) + ")";
        }
        return writeBuiltin(e, dialect_, *this);
    }

    // Oracle compares text with a number by turning the text into a number,
    // and refuses text that is none (ORA-01722); the engine would order every
    // number before any text instead. A column stays as it is: its stored
    // values are compared as the engine stores them, and its index still serves.
    bool textAgainstNumber(const Expr& text, const Expr& number) {
        if (!sqlite() || text.kind == Expr::Kind::Column) return false;
        return classOf(types_.typeOf(text)) == TypeClass::Text && classOf(types_.typeOf(number)) == TypeClass::Number;
    }

    std::string toNumber(const Expr& e) { return "KORVA_TO_NUMBER(" + expr(e) + ")"; }
};

}  // namespace

Statement printStatement(const Stmt& stmt, const Catalogue& catalogue, Dialect dialect) {
    return Printer(catalogue, dialect).statement(stmt);
}

}  // namespace korva::sql::detail
