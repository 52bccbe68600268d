#pragma once
// Rewrites the module's Oracle SQL into the dialect of the engine that runs it.
//
// The module keeps every statement exactly as the ERP's Oracle database expects
// it; this adapter is the one place that knows how the embedded engine differs.
// It works on tokens, never on raw text, so string literals and comments are
// carried through untouched.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korva::sql {

enum class Dialect { SQLite, PostgreSQL };

// What the server knows besides tables: schemas, stored functions and
// procedures (standalone or inside packages) and sequences. Names are upper
// case, fully qualified: "KORVA", "KORVA.PKG_KORVA.GET_EMPRESA",
// "KORVA.SET_NLS_PARAMETERS", "KORVA_PCP.SQ_MIX_CORTE".
struct Catalogue {
    enum class Kind { Function, Procedure, Sequence };
    std::set<std::string> schemas;
    std::map<std::string, Kind> objects;
};

// One engine statement. Placeholders are numbered ?1..?n on SQLite and
// $1..$n on PostgreSQL; params[i] is the upper-case Oracle name bound to
// placeholder i+1 (":1" gives "1", ":old_id" gives "OLD_ID"). A name used twice
// in the Oracle text keeps one number.
struct Statement {
    std::string text;
    std::vector<std::string> params;
};

struct Translation {
    std::vector<Statement> statements;  // more than one only for a block
    bool block = false;                 // BEGIN ... END; run all under one savepoint
};

// Raised for SQL the adapter does not understand; the message names the construct.
class TranslationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Translation translate(std::string_view oracleSql, const Catalogue& catalogue, Dialect dialect);

// Parameter names (":name") of an Oracle text, as written, in order of first
// appearance, duplicates removed (case-insensitive). Literals and comments are
// skipped.
std::vector<std::string> parameterNames(std::string_view oracleSql);

// Engine name of a schema-qualified object: KORVA_PCP.MIX_CORTE becomes
// KORVA_PCP__MIX_CORTE on SQLite (one file holds every schema) and stays as it
// is on PostgreSQL. Package members map the same way:
// KORVA.PKG_KORVA.GET_EMPRESA -> KORVA__PKG_KORVA__GET_EMPRESA.
std::string engineName(std::string_view qualifiedUpperName, Dialect dialect);

// translate() for one catalogue and dialect, remembering every text it has
// translated: the module prepares the same few statements over and over.
// Failed translations are not remembered; each call raises again. Not
// thread-safe: one per connection.
class Translator {
public:
    Translator(Catalogue catalogue, Dialect dialect);

    const Translation& translate(std::string_view oracleSql);

    const Catalogue& catalogue() const { return catalogue_; }
    Dialect dialect() const { return dialect_; }

private:
    Catalogue catalogue_;
    Dialect dialect_;
    std::map<std::string, Translation, std::less<>> cache_;
};

}  // namespace korva::sql
