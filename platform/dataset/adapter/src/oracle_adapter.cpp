#include "korva/sql/oracle_adapter.h"

#include "lexer.h"
#include "outer_join.h"
#include "parser.h"
#include "printer.h"

namespace korva::sql {

Translation translate(std::string_view oracleSql, const Catalogue& catalogue, Dialect dialect) {
    detail::Script script = detail::parseScript(oracleSql);
    Translation out;
    out.block = script.block;
    for (detail::Stmt& stmt : script.statements) {
        detail::rewriteOuterJoins(stmt);
        out.statements.push_back(detail::printStatement(stmt, catalogue, dialect));
    }
    return out;
}

std::vector<std::string> parameterNames(std::string_view oracleSql) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const detail::Token& t : detail::tokenize(oracleSql)) {
        if (t.type != detail::TokenType::Param) continue;
        if (seen.insert(detail::upperAscii(t.text)).second) names.push_back(t.text);
    }
    return names;
}

std::string engineName(std::string_view qualifiedUpperName, Dialect dialect) {
    std::string name = detail::upperAscii(qualifiedUpperName);
    if (dialect == Dialect::PostgreSQL) return name;
    std::string out;
    out.reserve(name.size() + 4);
    for (char c : name) {
        if (c == '.') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

Translator::Translator(Catalogue catalogue, Dialect dialect) : catalogue_(std::move(catalogue)), dialect_(dialect) {}

const Translation& Translator::translate(std::string_view oracleSql) {
    auto it = cache_.find(oracleSql);
    if (it == cache_.end())
        it = cache_.emplace(std::string(oracleSql), sql::translate(oracleSql, catalogue_, dialect_)).first;
    return it->second;
}

}  // namespace korva::sql
