#include "korva/erp/upgrade.h"

#include "korva/erp/pg_plant.h"
#include "korva/erp/schema.h"

#include <libpq-fe.h>

#include <cctype>
#include <set>
#include <sstream>
#include <stdexcept>

#include "pg_parts.h"
#include "schema_parts.h"
#include "sqlite_util.h"

namespace korva::erp {
namespace {

constexpr const char* kCutTestTables =
    "tables KORVA_PCP.MIX_CORTE_TESTE, KORVA_PCP.MIX_CORTE_TESTE_PESO, KORVA_PCP.MIX_CORTE_VALOR";

// An index the schema declares: its statement in the embedded engine's SQL,
// its name and its table as that engine names them (OWNER__TABLE).
struct DeclaredIndex {
    std::string statement, name, table;
};

// The statement's first words in upper case, up to its first parenthesis;
// comment lines skipped.
std::vector<std::string> words(const std::string& statement) {
    std::string text;
    std::istringstream lines(statement);
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(" \t") == std::string::npos ||
            line.compare(line.find_first_not_of(" \t"), 2, "--") != 0)
            text += line + "\n";
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (c == '(') break;  // the name and table come before the columns
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

std::vector<DeclaredIndex> declaredIndexes() {
    std::vector<DeclaredIndex> out;
    for (const char* part : detail::tableDefinitions()) {
        std::istringstream in(part);
        std::string statement;
        while (std::getline(in, statement, ';')) {
            const auto w = words(statement);
            // CREATE [UNIQUE] INDEX name ON table
            std::size_t i = 0;
            if (w.size() < 5 || w[i++] != "CREATE") continue;
            if (w[i] == "UNIQUE") ++i;
            if (i + 3 >= w.size() || w[i] != "INDEX" || w[i + 2] != "ON") continue;
            out.push_back({statement, w[i + 1], w[i + 3]});
        }
    }
    return out;
}

// The server schema of an embedded table name: OWNER__TABLE, or the
// engine's own tables in public.
std::string schemaOf(const std::string& table) {
    const auto owner = table.find("__");
    return owner == std::string::npos ? "public" : table.substr(0, owner);
}

// --- server -------------------------------------------------------------------

class PgResult {
public:
    PgResult(PGconn* conn, const std::string& sql, std::initializer_list<const char*> values = {}) {
        std::vector<const char*> v(values);
        result_ = PQexecParams(conn, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        const auto status = PQresultStatus(result_);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* primary = PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY);
            const std::string message = primary ? primary : PQerrorMessage(conn);
            PQclear(result_);
            throw std::runtime_error("Upgrading the plant failed: " + message);
        }
    }
    ~PgResult() { PQclear(result_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    int rows() const { return PQntuples(result_); }

private:
    PGresult* result_;
};

}  // namespace

std::vector<std::string> upgradePlant(sqlite3* db) {
    std::vector<std::string> added;
    std::set<std::string> tables;
    detail::exec(db, "BEGIN IMMEDIATE");
    try {
        if (upgradePlantDatabase(db)) added.push_back("table KORVA_PCP.MIX_CORTE_HISTORICO");
        if (detail::addCutTests(db)) added.push_back(kCutTestTables);
        for (const DeclaredIndex& index : declaredIndexes()) {
            detail::Statement known(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND upper(name) = ?");
            known.bind(1, index.name);
            if (known.step()) continue;
            detail::exec(db, index.statement.c_str());
            added.push_back("index " + index.name);
            tables.insert(index.table);
        }
        // The planner picks the new index by the table's statistics.
        for (const std::string& table : tables) detail::exec(db, ("ANALYZE " + table).c_str());
        detail::exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return added;
}

std::vector<std::string> upgradePgPlant(pg_conn* conn, const std::string& rolePassword) {
    std::set<std::string> tables;
    // The plant's objects and rights come in their own transaction, first:
    // each part is added whole or not at all, and a second run adds what the
    // first could not.
    // The cutting tests' tables come before the step that grants the plant's
    // module role its rights on every table the module uses.
    const bool cutTests = detail::addPgCutTests(conn);
    std::vector<std::string> added = upgradePgPlantDatabase(conn, rolePassword);
    if (cutTests) added.insert(added.begin(), kCutTestTables);
    PgResult begin(conn, "BEGIN");
    try {
        for (const DeclaredIndex& index : declaredIndexes()) {
            PgResult known(conn, "SELECT 1 FROM pg_indexes WHERE schemaname = $1 AND indexname = $2",
                           {schemaOf(index.table).c_str(), index.name.c_str()});
            if (known.rows() > 0) continue;
            PgResult create(conn, detail::pgDefinition(index.statement));
            added.push_back("index " + index.name);
            tables.insert(detail::pgDefinition(index.table));
        }
        for (const std::string& table : tables) PgResult analyse(conn, "ANALYZE " + table);
        PgResult commit(conn, "COMMIT");
    } catch (...) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
    return added;
}

}  // namespace korva::erp
