#pragma once
// Writes a parsed Oracle statement as SQL of the target engine: engine names
// for schema objects, engine functions for Oracle ones, numbered placeholders.

#include "ast.h"
#include "korva/sql/oracle_adapter.h"

namespace korva::sql::detail {

Statement printStatement(const Stmt& stmt, const Catalogue& catalogue, Dialect dialect);

}  // namespace korva::sql::detail
