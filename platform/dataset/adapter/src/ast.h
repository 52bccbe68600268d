#pragma once
// Syntax tree of the Oracle statements the module sends. Only what the
// rewriter needs to know is kept; the printer turns it into engine SQL.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva::sql::detail {

// An identifier: unquoted ones are already folded to upper case, quoted ones
// keep their case.
struct Ident {
    std::string text;
    bool quoted = false;
};

using Name = std::vector<Ident>;  // dotted name: OWNER.TABLE.COLUMN

std::string joinName(const Name& name);  // "A.B.C", for catalogue look-ups and messages

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

struct Expr {
    enum class Kind {
        String,  // text: the literal with its quotes
        Number,  // text: as written
        Null,
        Param,     // text: name as written
        Column,    // name; outerJoin when marked with (+)
        Star,      // name: qualifier, empty for a bare *
        Call,      // name(args); star for COUNT(*), distinct for COUNT(DISTINCT x)
        Case,      // args: [operand] (when, then)* [else]
        Unary,     // text: "-", "+" or "NOT"; args[0]
        Binary,    // text: operator (AND, OR, =, <>, +, ||, LIKE ...); args[0], args[1]
        Paren,     // args[0]
        Subquery,  // query
        Exists,    // query
        InList,    // args[0] IN (args[1..])
        InQuery,   // args[0] IN (query)
        Between,   // args[0] BETWEEN args[1] AND args[2]
        IsNull,    // args[0] IS [NOT] NULL
        Like,      // args[0] LIKE args[1] [ESCAPE args[2]]
    };
    Kind kind;
    std::string text;
    Name name;
    std::vector<ExprPtr> args;
    QueryPtr query;
    bool negated = false;      // NOT IN, NOT LIKE, IS NOT NULL, NOT BETWEEN
    bool outerJoin = false;    // column(+)
    bool hasParens = false;    // Call written with parentheses
    bool star = false;         // COUNT(*)
    bool distinct = false;     // COUNT(DISTINCT x)
    bool caseOperand = false;  // CASE x WHEN ...
    bool caseElse = false;

    explicit Expr(Kind k) : kind(k) {}
};

struct SelectItem {
    ExprPtr expr;
    std::optional<Ident> alias;
};

struct TableRef {
    enum class Join { Comma, Inner, Cross, Left, Right, Full };
    Join join = Join::Comma;  // how it joins what stands before it
    Name table;               // empty for a subquery
    QueryPtr subquery;
    std::optional<Ident> alias;
    ExprPtr on;
};

struct SelectCore {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    bool explicitAsc = false;
    std::string nulls;  // "", "FIRST" or "LAST"
};

struct Query {
    std::vector<SelectCore> cores;
    std::vector<std::string> setOps;  // between cores: UNION, UNION ALL, INTERSECT, MINUS
    std::vector<OrderItem> orderBy;
};

struct Assignment {
    Name column;
    ExprPtr value;
};

struct Stmt {
    enum class Kind { Select, Insert, Update, Delete, Call };
    Kind kind = Kind::Select;
    QueryPtr query;                // Select; Insert ... SELECT
    Name table;                    // Insert, Update, Delete; Call: the procedure
    std::optional<Ident> alias;    // Update, Delete
    std::vector<Ident> columns;    // Insert
    std::vector<ExprPtr> values;   // Insert ... VALUES; Call arguments
    std::vector<Assignment> sets;  // Update
    ExprPtr where;                 // Update, Delete
};

struct Script {
    std::vector<Stmt> statements;
    bool block = false;
};

}  // namespace korva::sql::detail
