#pragma once
// The type of each result column of a query, worked out from the statement
// the way the server does it, never from the rows it returns: a column of a
// table has its declared type; NVL takes its first argument's type, DECODE
// its first result's, CASE and COALESCE the first result that is not NULL;
// || gives text, arithmetic a number (a date plus a number stays a date).

#include <string>
#include <vector>

#include "ast.h"
#include "korva/sql/oracle_adapter.h"

namespace korva::sql::detail {

enum class TypeClass { Unknown, Text, Number, Date, Binary };

// How a declared type ("VARCHAR2", "INT", "NUMBER(5,2)", "DATE") is used.
TypeClass classOf(const std::string& declaredType);

// One declared type per result column; empty for statements that return none.
std::vector<std::string> resultTypes(const Stmt& stmt, const Catalogue& catalogue);

// The columns a FROM item offers and their types, for name resolution and for
// the comparisons the printer has to make type-exact.
class TypeScope {
public:
    explicit TypeScope(const Catalogue& catalogue) : catalogue_(catalogue) {}

    void push(const std::vector<TableRef>& from);
    void pushTable(const Name& table, const std::optional<Ident>& alias);
    void pop() { scopes_.pop_back(); }

    std::string typeOf(const Expr& e);                    // "" when unknown
    std::vector<std::string> queryTypes(const Query& q);  // one per result column
    std::vector<Catalogue::Column> queryColumns(const Query& q);

    // Engine-stored name of a table, or null when the catalogue lists no
    // tables or none with that name.
    const std::vector<Catalogue::Column>* tableColumns(const Name& table) const;

private:
    struct Source {
        std::string qualifier;  // alias, or the table's own name
        Name table;             // empty for a subquery
        std::vector<Catalogue::Column> columns;
    };

    std::string columnType(const Name& name);
    std::vector<Catalogue::Column> coreColumns(const SelectCore& core);

    const Catalogue& catalogue_;
    std::vector<std::vector<Source>> scopes_;
};

}  // namespace korva::sql::detail
