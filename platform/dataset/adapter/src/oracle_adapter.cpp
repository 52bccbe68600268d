/*
 * Runs each statement through parsing, outer-join rewriting, printing and result typing, and
 * collects the results in source order. Translator puts a cache in front of this, keyed by the
 * exact SQL text, with ages_ holding the texts from most to least recently used.
 */
#include "korva/sql/oracle_adapter.h"

#include "lexer.h"
#include "outer_join.h"
#include "parser.h"
#include "printer.h"
#include "result_types.h"

#include <cstdio>

namespace korva::sql {

Translation translate(std::string_view oracleSql, const Catalogue& catalogue, Dialect dialect) {
    detail::Script script = detail::parseScript(oracleSql);
    Translation out;
    out.block = script.block;
    for (detail::Stmt& stmt : script.statements) {
        // Changes stmt in place, so it must come before printing: the printer then meets LEFT
        // joins instead of (+) marks.
        detail::rewriteOuterJoins(stmt);
        Statement printed = detail::printStatement(stmt, catalogue, dialect);
        printed.columnTypes = detail::resultTypes(stmt, catalogue);
        out.statements.push_back(std::move(printed));
    }
    return out;
}

std::vector<std::string> parameterNames(std::string_view oracleSql) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const detail::Token& t : detail::tokenize(oracleSql)) {
        if (t.type != detail::TokenType::Param) continue;
        // Names differing in case count as one, and the first spelling is kept: :id and :ID give
        // just id.
        if (seen.insert(detail::upperAscii(t.text)).second) names.push_back(t.text);
    }
    return names;
}

std::string engineName(std::string_view qualifiedUpperName, Dialect dialect) {
    std::string name = detail::upperAscii(qualifiedUpperName);
    if (dialect == Dialect::PostgreSQL) return name;
    // SQLite gets one flat name: app.users becomes APP__USERS.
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

std::string TranslationError::oracleMessage() const {
    char code[16];
    // Pads the code to five digits, so 900 gives ORA-00900.
    std::snprintf(code, sizeof code, "ORA-%05d: ", oracleCode_);
    if (oracleCode_ == 900) return std::string(code) + "invalid SQL statement: " + what();
    return std::string(code) + what();
}

// A capacity of 0 becomes 1, or the eviction loop would take the back of an empty list.
Translator::Translator(Catalogue catalogue, Dialect dialect, std::size_t capacity)
    : catalogue_(std::move(catalogue)), dialect_(dialect), capacity_(capacity ? capacity : 1) {}

void Translator::setCatalogue(Catalogue catalogue) {
    catalogue_ = std::move(catalogue);
    cache_.clear();
    ages_.clear();
}

const Translation& Translator::translate(std::string_view oracleSql) {
    auto it = cache_.find(oracleSql);
    if (it != cache_.end()) {
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.translation;
    }
    // Translating before evicting means that a failed translation costs no cached entry.
    Translation t = sql::translate(oracleSql, catalogue_, dialect_);
    while (cache_.size() >= capacity_) {
        cache_.erase(ages_.back());
        ages_.pop_back();
    }
    ages_.push_front(std::string(oracleSql));
    it = cache_.emplace(ages_.front(), Entry{std::move(t), ages_.begin()}).first;
    return it->second.translation;
}

}  // namespace korva::sql
