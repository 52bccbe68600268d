/*
 * Turns the tokens of one Oracle statement or BEGIN ... END block into a Script by recursive
 * descent. The Parser constructor tokenizes the whole text, then script() walks the tokens with
 * one forward cursor, pos_. A grammar rule starts at the current token and leaves the cursor on
 * the first token it did not use, so its caller decides what may follow. Choices rest on lookahead
 * through at(n), since nothing rewinds the cursor. Operator precedence is the call chain from
 * expression() down to primary(), which brackets and subqueries re-enter. A parse problem throws
 * TranslationError, so no partial tree is returned.
 */
#include "parser.h"

#include <array>
#include <set>

#include "korva/sql/oracle_adapter.h"
#include "lexer.h"
#include "utf8_text.h"

namespace korva::sql::detail {

// Drops the quoted flag, so "a.b" as one quoted part and a.b as two parts give the same text. In
// this parser the result goes into error messages alone; an empty name gives an empty string.
std::string joinName(const Name& name) {
    std::string out;
    for (const Ident& part : name) {
        if (!out.empty()) out += '.';
        out += part.text;
    }
    return out;
}

namespace {

// Words that end an expression or a table reference, so they are never taken
// for an alias.
const std::set<std::string, std::less<>>& reservedWords() {
    // Entries must be upper case, because isReserved() folds the token before the lookup. A word
    // added here can no longer be an unquoted name anywhere identifier() is used. Words left out,
    // such as SAMPLE, OVER or KEEP, would pass as an alias, so the rules test for them before they
    // read one.
    static const std::set<std::string, std::less<>> words = {
        "ALL",      "AND",     "AS",        "ASC",       "BETWEEN", "BY",     "CASE",  "CONNECT", "CROSS", "DESC",
        "DISTINCT", "ELSE",    "END",       "ESCAPE",    "EXISTS",  "FETCH",  "FOR",   "FROM",    "FULL",  "GROUP",
        "HAVING",   "IN",      "INNER",     "INTERSECT", "INTO",    "IS",     "JOIN",  "LEFT",    "LIKE",  "MINUS",
        "MODEL",    "NATURAL", "NOT",       "NULL",      "NULLS",   "OFFSET", "ON",    "OR",      "ORDER", "OUTER",
        "PIVOT",    "PRIOR",   "RETURNING", "RIGHT",     "SELECT",  "SET",    "START", "THEN",    "UNION", "UNPIVOT",
        "USING",    "VALUES",  "WHEN",      "WHERE",     "WITH",    "WINDOW",
    };
    return words;
}

// Operators chained at one level (a AND b AND c ...) deepen the tree too;
// the engine refuses expression trees deeper than this.
constexpr int kMaxDepth = 1000;

// Good for one script() call, since the cursor is not reset. Rules share state through pos_ and
// the two nesting counters.
class Parser {
public:
    explicit Parser(std::string_view sql) : tokens_(tokenize(sql)) {}

    // Empty input gives a Script with no statements rather than an error. A block needs a
    // semicolon after each statement, while for a single statement it is optional.
    Script script() {
        Script out;
        if (at().type == TokenType::End) return out;
        if (at().isWord("DECLARE")) unsupported("PL/SQL DECLARE section");
        if (at().isWord("BEGIN")) {
            out.block = true;
            advance();
            while (!at().isWord("END")) {
                // Without this test a missing END would reach dottedName() and be reported as a
                // missing name.
                if (at().type == TokenType::End) fail("Missing END of the PL/SQL block");
                // Stray semicolons are skipped, so a block may be empty or hold ";;".
                if (at().isSymbol(";")) {
                    advance();
                    continue;
                }
                out.statements.push_back(blockStatement());
                expectSymbol(";");
            }
            advance();
            // Any one word after END is taken as the label and is not compared with anything.
            if (at().type == TokenType::Word && !at().isWord("END")) advance();  // END label
            acceptSymbol(";");
            if (at().type != TokenType::End) fail("Unexpected text after END of the PL/SQL block");
            return out;
        }
        out.statements.push_back(statement());
        acceptSymbol(";");
        if (at().type != TokenType::End) {
            // query() consumes the set operators between selects, but it reads ORDER BY last and
            // then stops. "SELECT ... ORDER BY a UNION SELECT ..." therefore leaves UNION here,
            // and it gets a message that names the cause.
            if (at().isWord("UNION") || at().isWord("MINUS") || at().isWord("INTERSECT"))
                unsupported(upperAscii(at().text) + " after ORDER BY");
            fail("Unexpected '" + at().text + "' after the end of the statement");
        }
        return out;
    }

private:
    // Not changed after construction, so a Token reference obtained from at() stays valid when the
    // cursor moves. Several rules hold one across advance().
    std::vector<Token> tokens_;
    // Stays a valid index into tokens_: advance() stops at the last token.
    std::size_t pos_ = 0;
    // Goes up once per recursive entry, so it follows the depth of the call stack and is held to
    // kMaxNesting.
    int nesting_ = 0;  // brackets, NOT, signs and subqueries open around the current token
    // Follows the height of the tree and is held to kMaxDepth. A long chain such as a OR b OR c is
    // parsed by a loop and leaves nesting_ alone, yet it builds a left-deep tree that later
    // recursive passes must descend.
    int depth_ = 0;    // the same plus operators chained on the way

    [[noreturn]] void tooDeep() const {
        fail("The statement nests brackets, operators or subqueries too deeply (at most " +
             std::to_string(kMaxNesting) + " levels)");
    }

    // Parsing recurses once per level: a limit keeps hostile text from
    // exhausting the stack, here and in every pass over the tree.
    class Nest {
    public:
        // With recursion false only depth_ is charged, which suits the precedence levels that loop
        // over operators. A bracketed expression costs one nesting_ (from expression()) and five
        // depth_: expression, orExpr, andExpr, additive and multiplicative. The old depth is saved
        // before chain() raises it, so the destructor can restore it.
        explicit Nest(Parser& p, bool recursion = true) : p_(p), depth_(p.depth_), recursion_(recursion) {
            if (recursion_ && ++p_.nesting_ > kMaxNesting) p_.tooDeep();
            chain();
        }
        // Restoring the saved depth undoes every chain() call of this level at once, so siblings
        // such as two select items do not add up. nesting_ rose by one at most, so one decrement
        // is enough.
        ~Nest() {
            if (recursion_) --p_.nesting_;
            p_.depth_ = depth_;
        }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        // Called once per operator in a chain. In the WHERE of a top-level SELECT over plain
        // columns, query, expression and orExpr use 3 levels and the last operand needs 3 more, so
        // 994 ORs reach exactly 1000 and pass, and one more throws.
        void chain() {
            if (++p_.depth_ > kMaxDepth) p_.tooDeep();
        }

    private:
        Parser& p_;
        int depth_;
        bool recursion_;
    };

    // Looking past the end yields the last token, so rules can test at(1) or at(2) without a
    // bounds check. The token list must not be empty.
    const Token& at(std::size_t ahead = 0) const {
        const std::size_t i = pos_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    void advance() {
        if (pos_ + 1 < tokens_.size()) ++pos_;
    }
    // The accept functions move the cursor only on a match, so a false result lets the caller try
    // the next alternative. The expect functions throw instead.
    bool acceptWord(std::string_view kw) {
        if (!at().isWord(kw)) return false;
        advance();
        return true;
    }
    bool acceptSymbol(std::string_view s) {
        if (!at().isSymbol(s)) return false;
        advance();
        return true;
    }
    void expectWord(std::string_view kw) {
        if (!acceptWord(kw)) fail("Expected " + std::string(kw) + " but found " + describe(at()));
    }
    void expectSymbol(std::string_view s) {
        if (!acceptSymbol(s)) fail("Expected '" + std::string(s) + "' but found " + describe(at()));
    }

    // The end token is described in words, and a parameter gets its colon back because its text is
    // stored without it.
    static std::string describe(const Token& t) {
        if (t.type == TokenType::End) return "the end of the statement";
        if (t.type == TokenType::Param) return "':" + t.text + "'";
        if (t.type == TokenType::QuotedIdent) return "'\"" + t.text + "\"'";
        return "'" + t.text + "'";
    }

    // The position is that of the current token, counted from 1, so offset 0 prints as position 1.
    // Call it before advancing past the token at fault, or the message points too far right.
    [[noreturn]] void fail(const std::string& what) const {
        throw TranslationError(what + " (position " + std::to_string(at().offset + 1) + ")");
    }
    [[noreturn]] void unsupported(const std::string& construct) const {
        throw TranslationError("Unsupported Oracle construct: " + construct + " (position " +
                               std::to_string(at().offset + 1) + ")");
    }

    // Quoted identifiers are not reserved: "ORDER" in quotes is a usable name, ORDER without them
    // is not.
    bool isReserved(const Token& t) const {
        return t.type == TokenType::Word && reservedWords().count(upperAscii(t.text)) > 0;
    }

    bool atIdentifier() const {
        return at().type == TokenType::QuotedIdent || (at().type == TokenType::Word && !isReserved(at()));
    }

    // Unquoted names are folded to upper case as Oracle does, while quoted ones keep their
    // spelling. So emp and "EMP" end up with the same text and differ in the quoted flag.
    Ident identifier() {
        const Token& t = at();
        if (t.type == TokenType::QuotedIdent) {
            Ident id{t.text, true};
            advance();
            return id;
        }
        if (t.type == TokenType::Word && !isReserved(t)) {
            Ident id{utf8::toUpper(t.text), false};
            advance();
            return id;
        }
        fail("Expected a name but found " + describe(t));
    }

    // A dot is consumed only if a word or quoted name follows, so in "t.*" the dot and star are
    // left for selectItem(). A reserved word after the dot passes this test and is then refused by
    // identifier().
    Name dottedName() {
        Name name;
        name.push_back(identifier());
        while (at().isSymbol(".") && (at(1).type == TokenType::Word || at(1).type == TokenType::QuotedIdent)) {
            advance();
            name.push_back(identifier());
        }
        return name;
    }

    // After AS a name is required; without AS it is taken only if the next token can be one.
    // Callers that pass false leave AS unread, so "UPDATE t AS x" fails at the SET check.
    std::optional<Ident> optionalAlias(bool allowAs) {
        if (allowAs && acceptWord("AS")) return identifier();
        if (atIdentifier()) return identifier();
        return std::nullopt;
    }

    // ---- statements -------------------------------------------------------

    Stmt blockStatement() {
        // Reads one statement up to its semicolon, which script() consumes. Whatever is neither
        // DML nor a known PL/SQL keyword is tried as a procedure call.
        const Token& t = at();
        if (t.isWord("SELECT")) unsupported("SELECT inside a PL/SQL block");
        if (t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE")) return statement();
        if (t.type == TokenType::Word) {
            // Must be checked before dottedName(): words such as IF or RETURN are not in
            // reservedWords() and would be read as procedure names.
            static const std::array<std::string_view, 21> plsql = {
                "IF",      "LOOP",   "FOR",  "WHILE", "DECLARE", "BEGIN",    "NULL",
                "RAISE",   "RETURN", "EXIT", "GOTO",  "COMMIT",  "ROLLBACK", "SAVEPOINT",
                "EXECUTE", "CASE",   "OPEN", "FETCH", "CLOSE",   "MERGE",    "EXCEPTION"};
            const std::string word = upperAscii(t.text);
            for (std::string_view kw : plsql)
                if (word == kw) unsupported("PL/SQL " + word);
        }
        Stmt call;
        call.kind = Stmt::Kind::Call;
        call.table = dottedName();
        if (at().isSymbol(":=")) unsupported("PL/SQL assignment to " + joinName(call.table));
        // The brackets are optional, so "p;" and "p();" give the same call with no values.
        if (acceptSymbol("(")) {
            if (!acceptSymbol(")")) {
                do {
                    if (at().type == TokenType::Word && at(1).isSymbol("=") && at(2).isSymbol(">"))
                        unsupported("named argument in call of " + joinName(call.table));
                    call.values.push_back(expression());
                } while (acceptSymbol(","));
                expectSymbol(")");
            }
        }
        // Catches forms that merely start like a call, such as a declaration "x NUMBER;", where a
        // second word follows the name.
        if (!at().isSymbol(";")) unsupported("PL/SQL statement beginning with " + joinName(call.table));
        return call;
    }

    // Dispatches on the first word without consuming it, since each rule checks its own keyword.
    // The leading words refused here get a message that names them.
    Stmt statement() {
        const Token& t = at();
        if (t.isWord("SELECT")) {
            Stmt s;
            s.kind = Stmt::Kind::Select;
            s.query = query();
            return s;
        }
        if (t.isWord("INSERT")) return insertStatement();
        if (t.isWord("UPDATE")) return updateStatement();
        if (t.isWord("DELETE")) return deleteStatement();
        if (t.isWord("WITH")) unsupported("WITH clause");
        if (t.isSymbol("(")) unsupported("parenthesised query at statement level");
        if (t.type == TokenType::Word) unsupported("statement " + upperAscii(t.text));
        fail("Expected a statement but found " + describe(t));
    }

    Stmt insertStatement() {
        expectWord("INSERT");
        if (at().isWord("ALL") || at().isWord("FIRST")) unsupported("multi-table INSERT");
        expectWord("INTO");
        Stmt s;
        s.kind = Stmt::Kind::Insert;
        s.table = dottedName();
        // VALUES and SELECT are reserved, so an identifier at this place can only be an alias.
        if (atIdentifier()) unsupported("table alias in INSERT");
        // "(SELECT" does not open a column list. It is left in place and ends in the "Expected
        // VALUES or SELECT" error below. Without a column list, columns stays empty.
        if (at().isSymbol("(") && !at(1).isWord("SELECT")) {
            advance();
            do {
                Name col = dottedName();
                if (col.size() != 1) unsupported("qualified column " + joinName(col) + " in INSERT");
                s.columns.push_back(col.front());
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        if (acceptWord("VALUES")) {
            expectSymbol("(");
            do {
                s.values.push_back(expression());
            } while (acceptSymbol(","));
            expectSymbol(")");
        } else if (at().isWord("SELECT")) {
            s.query = query();
        } else {
            fail("Expected VALUES or SELECT but found " + describe(at()));
        }
        if (at().isWord("RETURNING")) unsupported("RETURNING clause");
        return s;
    }

    Stmt updateStatement() {
        expectWord("UPDATE");
        Stmt s;
        s.kind = Stmt::Kind::Update;
        s.table = dottedName();
        // SET is reserved, so in "UPDATE t SET ..." it is not mistaken for the alias.
        s.alias = optionalAlias(false);
        expectWord("SET");
        do {
            if (at().isSymbol("(")) unsupported("UPDATE SET (column list) = (subquery)");
            Assignment a;
            a.column = dottedName();
            // This takes the assignment sign before expression() runs, which would otherwise read
            // "a = 1" as a comparison.
            expectSymbol("=");
            a.value = expression();
            s.sets.push_back(std::move(a));
        } while (acceptSymbol(","));
        if (acceptWord("WHERE")) s.where = expression();
        if (at().isWord("RETURNING")) unsupported("RETURNING clause");
        return s;
    }

    Stmt deleteStatement() {
        expectWord("DELETE");
        // FROM is optional in Oracle's DELETE, so the result of the test is ignored.
        acceptWord("FROM");
        Stmt s;
        s.kind = Stmt::Kind::Delete;
        s.table = dottedName();
        s.alias = optionalAlias(false);
        if (acceptWord("WHERE")) s.where = expression();
        if (at().isWord("RETURNING")) unsupported("RETURNING clause");
        return s;
    }

    // ---- queries ----------------------------------------------------------

    QueryPtr query() {
        Nest nest(*this);
        auto q = std::make_unique<Query>();
        q->cores.push_back(selectCore());
        for (;;) {
            std::string op;
            if (acceptWord("UNION")) {
                op = acceptWord("ALL") ? "UNION ALL" : "UNION";
            } else if (acceptWord("MINUS")) {
                op = "MINUS";
            } else if (acceptWord("INTERSECT")) {
                op = "INTERSECT";
            } else {
                break;
            }
            if (at().isSymbol("(")) unsupported("parenthesised query in " + op);
            q->setOps.push_back(op);
            q->cores.push_back(selectCore());
        }
        if (acceptWord("ORDER")) {
            if (at().isWord("SIBLINGS")) unsupported("ORDER SIBLINGS BY");
            expectWord("BY");
            do {
                OrderItem item;
                item.expr = expression();
                if (acceptWord("DESC")) {
                    item.desc = true;
                } else if (acceptWord("ASC")) {
                    // Records that ASC was written out, which differs from an item with no
                    // direction at all.
                    item.explicitAsc = true;
                }
                if (acceptWord("NULLS")) {
                    if (acceptWord("FIRST")) {
                        item.nulls = "FIRST";
                    } else {
                        expectWord("LAST");
                        item.nulls = "LAST";
                    }
                }
                q->orderBy.push_back(std::move(item));
            } while (acceptSymbol(","));
        }
        if (at().isWord("FOR")) unsupported("FOR UPDATE");
        if (at().isWord("OFFSET") || at().isWord("FETCH")) unsupported("row limiting clause");
        return q;
    }

    // FROM is mandatory. Tables land in one flat list in written order, each holding the kind of
    // join that attaches it; the first counts as Comma. JOIN, ON, WHERE and the other clause words
    // are reserved, which stops a table alias from swallowing them.
    SelectCore selectCore() {
        expectWord("SELECT");
        SelectCore core;
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) {
            core.distinct = true;
        } else {
            acceptWord("ALL");
        }
        do {
            core.items.push_back(selectItem());
        } while (acceptSymbol(","));
        if (at().isWord("INTO")) unsupported("SELECT INTO");
        expectWord("FROM");
        core.from.push_back(tableRef(TableRef::Join::Comma));
        for (;;) {
            if (acceptSymbol(",")) {
                core.from.push_back(tableRef(TableRef::Join::Comma));
                continue;
            }
            // Set on every path that reaches the JOIN check: the branches either assign it, throw
            // or leave the loop.
            TableRef::Join join;
            if (at().isWord("JOIN") || at().isWord("INNER")) {
                acceptWord("INNER");
                join = TableRef::Join::Inner;
            } else if (at().isWord("CROSS")) {
                advance();
                join = TableRef::Join::Cross;
            } else if (at().isWord("LEFT") || at().isWord("RIGHT") || at().isWord("FULL")) {
                join = at().isWord("LEFT")    ? TableRef::Join::Left
                       : at().isWord("RIGHT") ? TableRef::Join::Right
                                              : TableRef::Join::Full;
                advance();
                acceptWord("OUTER");
            } else if (at().isWord("NATURAL")) {
                unsupported("NATURAL JOIN");
            } else {
                break;
            }
            expectWord("JOIN");
            // The join condition is read right after its table, so "a JOIN b ON ... JOIN c ON ..."
            // works, while "a JOIN b JOIN c ON ... ON ..." fails at the first missing ON. CROSS
            // JOIN takes no condition and leaves on unset.
            TableRef ref = tableRef(join);
            if (join != TableRef::Join::Cross) {
                if (at().isWord("USING")) unsupported("JOIN ... USING");
                expectWord("ON");
                ref.on = expression();
            }
            core.from.push_back(std::move(ref));
        }
        if (acceptWord("WHERE")) core.where = expression();
        if (at().isWord("START") || at().isWord("CONNECT")) unsupported("hierarchical query (CONNECT BY)");
        if (acceptWord("GROUP")) {
            expectWord("BY");
            do {
                core.groupBy.push_back(expression());
            } while (acceptSymbol(","));
        }
        if (acceptWord("HAVING")) core.having = expression();
        if (at().isWord("MODEL") || at().isWord("PIVOT") || at().isWord("UNPIVOT") || at().isWord("WINDOW"))
            unsupported(upperAscii(at().text) + " clause");
        return core;
    }

    SelectItem selectItem() {
        SelectItem item;
        if (acceptSymbol("*")) {
            item.expr = std::make_unique<Expr>(Expr::Kind::Star);
            return item;
        }
        // qualifier.*
        if ((at().type == TokenType::Word || at().type == TokenType::QuotedIdent) && !isReserved(at())) {
            // Finds a qualified star before anything is consumed. For "s.t.*", k steps from 1 to
            // 3, where a dot and a star follow, so it is a star item. For "t.col", k also becomes
            // 3, but no dot follows and the item is parsed as an expression.
            std::size_t k = 1;
            while (at(k).isSymbol(".") &&
                   (at(k + 1).type == TokenType::Word || at(k + 1).type == TokenType::QuotedIdent))
                k += 2;
            if (at(k).isSymbol(".") && at(k + 1).isSymbol("*")) {
                auto star = std::make_unique<Expr>(Expr::Kind::Star);
                star->name = dottedName();
                expectSymbol(".");
                expectSymbol("*");
                item.expr = std::move(star);
                return item;
            }
        }
        item.expr = expression();
        item.alias = optionalAlias(true);
        return item;
    }

    TableRef tableRef(TableRef::Join join) {
        TableRef ref;
        ref.join = join;
        if (acceptSymbol("(")) {
            if (!at().isWord("SELECT")) unsupported("parenthesised join");
            ref.subquery = query();
            expectSymbol(")");
        } else {
            // TABLE and LATERAL are not reserved, so without these two tests they would be taken
            // as table names.
            if (at().isWord("TABLE") && at(1).isSymbol("(")) unsupported("TABLE() collection expression");
            if (at().isWord("LATERAL")) unsupported("LATERAL");
            ref.table = dottedName();
        }
        // These tests must come before the alias is read, or SAMPLE and PARTITION would become the
        // alias of the table.
        if (at().isWord("SAMPLE")) unsupported("SAMPLE clause");
        if (at().isWord("PARTITION")) unsupported("PARTITION clause");
        ref.alias = optionalAlias(true);
        return ref;
    }

    // ---- expressions ------------------------------------------------------

    static ExprPtr make(Expr::Kind kind) { return std::make_unique<Expr>(kind); }

    // The left operand is args[0] and the right one args[1]. The looping callers pass their result
    // so far as the left one, so 10 - 3 - 2 becomes (10 - 3) - 2, which is 5.
    static ExprPtr binary(std::string op, ExprPtr l, ExprPtr r) {
        auto e = make(Expr::Kind::Binary);
        e->text = std::move(op);
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }

    // Entry point for a full expression. Each bracket, argument or CASE part comes back through
    // here, so this is where their recursion is counted.
    ExprPtr expression() {
        Nest nest(*this);
        return orExpr();
    }

    ExprPtr orExpr() {
        Nest level(*this, false);
        ExprPtr left = andExpr();
        while (acceptWord("OR")) {
            level.chain();
            left = binary("OR", std::move(left), andExpr());
        }
        return left;
    }

    ExprPtr andExpr() {
        Nest level(*this, false);
        ExprPtr left = notExpr();
        while (acceptWord("AND")) {
            level.chain();
            left = binary("AND", std::move(left), notExpr());
        }
        return left;
    }

    // NOT binds looser than a comparison, so NOT a = b means NOT (a = b). A repeated NOT recurses,
    // hence the counted Nest.
    ExprPtr notExpr() {
        if (acceptWord("NOT")) {
            Nest nest(*this);
            auto e = make(Expr::Kind::Unary);
            e->text = "NOT";
            e->args.push_back(notExpr());
            return e;
        }
        return comparison();
    }

    // Takes at most one comparison, so in "a = b = c" the second sign is left over and the caller
    // rejects it. Operands come from additive(), which stops before AND and OR.
    ExprPtr comparison() {
        ExprPtr left = additive();
        static constexpr std::string_view ops[] = {"=", "<>", "!=", "^=", "<=", ">=", "<", ">"};
        for (std::string_view op : ops) {
            if (at().isSymbol(op)) {
                advance();
                if (at().isWord("ANY") || at().isWord("SOME") || at().isWord("ALL"))
                    unsupported("comparison with " + upperAscii(at().text));
                std::string norm(op);
                // The three spellings of "not equal" become one, so later passes need to know only
                // <>.
                if (norm == "!=" || norm == "^=") norm = "<>";
                return binary(norm, std::move(left), additive());
            }
        }
        if (acceptWord("IS")) {
            auto e = make(Expr::Kind::IsNull);
            e->negated = acceptWord("NOT");
            if (!acceptWord("NULL")) unsupported("IS " + std::string(e->negated ? "NOT " : "") + upperAscii(at().text));
            e->args.push_back(std::move(left));
            return e;
        }
        bool negated = false;
        // NOT is consumed only when LIKE, IN or BETWEEN follows it; the choice is made by
        // lookahead because the cursor cannot go back.
        if (at().isWord("NOT") && (at(1).isWord("LIKE") || at(1).isWord("IN") || at(1).isWord("BETWEEN"))) {
            advance();
            negated = true;
        }
        if (acceptWord("LIKE")) {
            auto e = make(Expr::Kind::Like);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            // A third argument is present only when ESCAPE was written; args[0] is the value and
            // args[1] the pattern.
            if (acceptWord("ESCAPE")) e->args.push_back(additive());
            return e;
        }
        if (acceptWord("IN")) {
            expectSymbol("(");
            // Both forms keep the tested value in args[0]. A list adds its members behind it, so x
            // IN (1, 2) has three arguments, while a subquery goes into query.
            ExprPtr e;
            if (at().isWord("SELECT")) {
                e = make(Expr::Kind::InQuery);
                e->query = query();
                e->args.push_back(std::move(left));
            } else {
                e = make(Expr::Kind::InList);
                e->args.push_back(std::move(left));
                do {
                    e->args.push_back(additive());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            e->negated = negated;
            return e;
        }
        if (acceptWord("BETWEEN")) {
            auto e = make(Expr::Kind::Between);
            e->negated = negated;
            e->args.push_back(std::move(left));
            // The bounds must come from additive(), which leaves AND alone. In "a BETWEEN 1 AND 2
            // AND b = 3" the first AND is taken here and the second goes back to andExpr().
            e->args.push_back(additive());
            expectWord("AND");
            e->args.push_back(additive());
            return e;
        }
        if (at().type == TokenType::Word) {
            const std::string w = upperAscii(at().text);
            if (w == "LIKEC" || w == "LIKE2" || w == "LIKE4" || w == "MEMBER" || w == "SUBMULTISET") unsupported(w);
        }
        return left;
    }

    // || shares this level with + and -, as in Oracle, and grouping runs from the left: 'a' || 1 +
    // 2 becomes ('a' || 1) + 2.
    ExprPtr additive() {
        Nest level(*this, false);
        ExprPtr left = multiplicative();
        for (;;) {
            if (at().isSymbol("+") || at().isSymbol("-") || at().isSymbol("||")) {
                level.chain();
                // The operator text is copied before advance(), after which at() refers to the
                // next token.
                std::string op = at().text;
                advance();
                left = binary(std::move(op), std::move(left), multiplicative());
            } else {
                return left;
            }
        }
    }

    ExprPtr multiplicative() {
        Nest level(*this, false);
        ExprPtr left = unary();
        for (;;) {
            if (at().isSymbol("*") || at().isSymbol("/")) {
                level.chain();
                std::string op = at().text;
                advance();
                left = binary(std::move(op), std::move(left), unary());
            } else if (at().isWord("MOD") || at().isWord("REM")) {
                unsupported(upperAscii(at().text) + " operator");
            } else {
                return left;
            }
        }
    }

    // A sign binds tighter than * and /, so -a * b is (-a) * b. A negative number is a Unary node
    // over a Number.
    ExprPtr unary() {
        if (at().isSymbol("-") || at().isSymbol("+")) {
            Nest nest(*this);
            auto e = make(Expr::Kind::Unary);
            e->text = at().text;
            advance();
            e->args.push_back(unary());
            return e;
        }
        if (at().isWord("PRIOR")) unsupported("PRIOR");
        return primary();
    }

    ExprPtr primary() {
        // Still the current token in the checks further down, because an accept call that fails
        // consumes nothing and one that succeeds leads to a return.
        const Token& t = at();
        switch (t.type) {
            case TokenType::String: {
                auto e = make(Expr::Kind::String);
                e->text = t.text;
                advance();
                return e;
            }
            case TokenType::Number: {
                auto e = make(Expr::Kind::Number);
                e->text = t.text;
                advance();
                return e;
            }
            case TokenType::Param: {
                auto e = make(Expr::Kind::Param);
                e->text = t.text;
                advance();
                return e;
            }
            case TokenType::End: fail("Unexpected end of the statement");
            default: break;
        }
        if (acceptSymbol("(")) {
            if (at().isWord("SELECT")) {
                auto e = make(Expr::Kind::Subquery);
                e->query = query();
                expectSymbol(")");
                return e;
            }
            // Brackets stay in the tree as a node of their own, so the written grouping is not
            // lost.
            auto e = make(Expr::Kind::Paren);
            e->args.push_back(expression());
            if (at().isSymbol(",")) unsupported("row value (a, b)");
            expectSymbol(")");
            return e;
        }
        if (acceptWord("NULL")) return make(Expr::Kind::Null);
        if (acceptWord("CASE")) return caseExpr();
        if (acceptWord("EXISTS")) {
            auto e = make(Expr::Kind::Exists);
            expectSymbol("(");
            e->query = query();
            expectSymbol(")");
            return e;
        }
        if (t.type == TokenType::Word) {
            const std::string w = upperAscii(t.text);
            // DATE and TIMESTAMP are refused only in front of a string, so they still work as
            // column names. INTERVAL without quotes is refused in every case.
            if ((w == "DATE" || w == "TIMESTAMP") && at(1).type == TokenType::String) unsupported(w + " literal");
            if (w == "INTERVAL") unsupported("INTERVAL literal");
            if (w == "CAST" || w == "EXTRACT" || w == "TREAT" || w == "CURSOR" || w == "MULTISET")
                if (at(1).isSymbol("(")) unsupported(w);
        }
        if (t.type == TokenType::Symbol && t.text == "*") unsupported("* outside the select list");
        if (!atIdentifier()) fail("Unexpected " + describe(t));

        Name name = dottedName();
        // Must come before the call branch, which would read "t.id(+)" as a call and fail on a
        // plus sign without an operand. The mark is only recorded on the column here.
        if (at().isSymbol("(") && at(1).isSymbol("+") && at(2).isSymbol(")")) {
            advance();
            advance();
            advance();
            auto e = make(Expr::Kind::Column);
            e->name = std::move(name);
            e->outerJoin = true;
            return e;
        }
        if (acceptSymbol("(")) {
            auto e = make(Expr::Kind::Call);
            e->name = std::move(name);
            e->hasParens = true;
            // For f(*) the arguments stay empty and star is set; f() leaves both untouched. ALL is
            // the default and is dropped.
            if (acceptSymbol("*")) {
                e->star = true;
            } else if (!at().isSymbol(")")) {
                if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) {
                    e->distinct = true;
                } else {
                    acceptWord("ALL");
                }
                do {
                    if (at().type == TokenType::Word && at(1).isSymbol("=") && at(2).isSymbol(">"))
                        unsupported("named argument in call of " + joinName(e->name));
                    e->args.push_back(expression());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            // OVER, KEEP and WITHIN are not reserved, so without these tests a select item could
            // take them as its alias.
            if (at().isWord("OVER")) unsupported("analytic function " + joinName(e->name) + " OVER");
            if (at().isWord("KEEP")) unsupported("KEEP clause of " + joinName(e->name));
            if (at().isWord("WITHIN")) unsupported("WITHIN GROUP clause of " + joinName(e->name));
            return e;
        }
        // A name without brackets becomes a Column even where Oracle means a function, such as
        // SYSDATE, since the syntax alone cannot tell them apart.
        auto e = make(Expr::Kind::Column);
        e->name = std::move(name);
        return e;
    }

    // Packs all parts into args in written order: the operand if caseOperand is set, then WHEN and
    // THEN pairs, then the ELSE value if caseElse is set. CASE x WHEN 1 THEN 'a' ELSE 'b' END
    // gives x, 1, 'a', 'b'. Readers need both flags to find where the pairs begin and end.
    ExprPtr caseExpr() {
        auto e = make(Expr::Kind::Case);
        if (!at().isWord("WHEN")) {
            e->caseOperand = true;
            e->args.push_back(expression());
        }
        // Guarantees at least one WHEN and THEN pair, with or without an operand.
        if (!at().isWord("WHEN")) fail("Expected WHEN in CASE but found " + describe(at()));
        while (acceptWord("WHEN")) {
            e->args.push_back(expression());
            expectWord("THEN");
            e->args.push_back(expression());
        }
        if (acceptWord("ELSE")) {
            e->caseElse = true;
            e->args.push_back(expression());
        }
        expectWord("END");
        return e;
    }
};

}  // namespace

// The Parser lives for this call alone, so no state carries over from one text to the next.
Script parseScript(std::string_view sql) { return Parser(sql).script(); }

}  // namespace korva::sql::detail
