#pragma once
// Rewrites the module's Oracle SQL into the dialect of the engine that runs it.
//
// The module keeps every statement exactly as the ERP's Oracle database expects
// it; this adapter is the one place that knows how the embedded engine differs.
// It works on tokens, never on raw text, so string literals and comments are
// carried through untouched.

#include <list>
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
//
// tables: the engine's tables by their stored names ("KORVA_PCP__MIX_CORTE" on
// SQLite), each with its columns and declared types in table order. Result
// columns take their types from them; a quoted name that matches a table only
// without regard to case is refused as the server refuses it. Empty: names are
// not checked and only expressions are typed.
// functionTypes: the declared result type of stored functions ("NUMBER",
// "VARCHAR2"), by the fully qualified name.
struct Catalogue {
    enum class Kind { Function, Procedure, Sequence };
    struct Column {
        std::string name;
        std::string type;
    };
    std::set<std::string> schemas;
    std::map<std::string, Kind> objects;
    std::map<std::string, std::vector<Column>> tables;
    std::map<std::string, std::string> functionTypes;
};

// One engine statement. Placeholders are numbered ?1..?n on SQLite and
// $1..$n on PostgreSQL; params[i] is the upper-case Oracle name bound to
// placeholder i+1 (":1" gives "1", ":old_id" gives "OLD_ID"). A name used twice
// in the Oracle text keeps one number.
//
// columnTypes: for a query, the type of each result column as the statement
// fixes it, by Oracle's rules (NVL takes its first argument's type, DECODE its
// first result's, || gives text, arithmetic a number), written as a declared
// type ("VARCHAR2", "NUMBER", "DATE", or a table column's declaration). A
// column that is one bare parameter is ":NAME": its bound value decides. ""
// when the statement does not say (a NULL alone).
struct Statement {
    std::string text;
    std::vector<std::string> params;
    std::vector<std::string> columnTypes;
};

struct Translation {
    std::vector<Statement> statements;  // more than one only for a block
    bool block = false;                 // BEGIN ... END; run all under one savepoint
};

// Raised for SQL the adapter does not understand or refuses; the message names
// the construct. oracleCode is the server's error number for the same fault
// (900 "invalid SQL statement" unless a more precise one applies, as 942 for a
// table that does not exist).
class TranslationError : public std::runtime_error {
public:
    explicit TranslationError(const std::string& message, int oracleCode = 900)
        : std::runtime_error(message), oracleCode_(oracleCode) {}
    int oracleCode() const { return oracleCode_; }
    // "ORA-00900: invalid SQL statement: <message>", in the server's form.
    std::string oracleMessage() const;

private:
    int oracleCode_;
};

// Deepest nesting of brackets, operators and subqueries a statement may have.
inline constexpr int kMaxNesting = 200;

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

// translate() for one catalogue and dialect, remembering the texts it has
// translated: the module prepares the same few statements over and over.
// At most `capacity` texts are kept (the least recently used goes first):
// every search word makes a text of its own. Failed translations are not
// remembered; each call raises again. Not thread-safe: one per connection.
class Translator {
public:
    static constexpr std::size_t kDefaultCapacity = 256;
    Translator(Catalogue catalogue, Dialect dialect, std::size_t capacity = kDefaultCapacity);

    const Translation& translate(std::string_view oracleSql);

    const Catalogue& catalogue() const { return catalogue_; }
    void setCatalogue(Catalogue catalogue);  // forgets every translation
    Dialect dialect() const { return dialect_; }
    std::size_t size() const { return cache_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Entry {
        Translation translation;
        std::list<std::string>::iterator age;
    };
    Catalogue catalogue_;
    Dialect dialect_;
    std::size_t capacity_;
    std::map<std::string, Entry, std::less<>> cache_;
    std::list<std::string> ages_;  // most recently used first
};

}  // namespace korva::sql
