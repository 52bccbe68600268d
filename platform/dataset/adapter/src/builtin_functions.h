#pragma once
// How Oracle's built-in functions and its || operator are written on each
// engine. Functions the engine has with the same meaning pass through; the
// rest become engine functions of our own (sqlite_functions.h) or equivalent
// expressions; anything else is refused.

#include <string>
#include <vector>

#include "ast.h"
#include "korva/sql/oracle_adapter.h"

namespace korva::sql::detail {

// Refuses what the adapter does not translate, naming the construct.
[[noreturn]] void unsupported(const std::string& construct);

// Writes expressions for the functions here; implemented by the printer,
// which numbers parameters as it goes, so arguments are written strictly
// from left to right.
class ExprWriter {
public:
    virtual ~ExprWriter() = default;
    virtual std::string expr(const Expr& e) = 0;

    std::string list(const std::vector<ExprPtr>& items, std::size_t from = 0);
    std::string wrapped(const Expr& e);  // in parentheses unless it is one operand
};

bool isAtomic(const Expr& e);
bool isNullLiteral(const Expr& e);  // NULL or ''

// A call of a one-part function name: NVL(a, b), DECODE(...), SUBSTR(...).
std::string writeBuiltin(const Expr& call, Dialect dialect, ExprWriter& w);

// a || b || c
std::string writeConcat(const Expr& e, Dialect dialect, ExprWriter& w);

}  // namespace korva::sql::detail
