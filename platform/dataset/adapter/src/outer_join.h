#pragma once
// Turns Oracle's "(+)" outer-join marks in a comma join into LEFT JOINs.

#include "ast.h"

namespace korva::sql::detail {

// Rewrites every SELECT of the query, subqueries included. The outer-joined
// tables move behind the tables their conditions name, with those conditions
// as their ON clause; the other tables are joined in their written order.
// Throws TranslationError for marks it cannot place (inside OR, on two tables
// in one condition, on a table not in the FROM list, outside WHERE).
void rewriteOuterJoins(Query& query);
void rewriteOuterJoins(Stmt& stmt);

}  // namespace korva::sql::detail
