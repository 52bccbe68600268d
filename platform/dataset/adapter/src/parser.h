#pragma once
// Reads Oracle SQL (one statement, or an anonymous block of statements and
// procedure calls) into a syntax tree. Whatever it does not know raises
// TranslationError naming the construct, so nothing half-understood reaches
// the engine.

#include <string_view>

#include "ast.h"

namespace korva::sql::detail {

Script parseScript(std::string_view sql);

}  // namespace korva::sql::detail
