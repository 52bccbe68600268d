// The plant's database on PostgreSQL: tables from the embedded engine's
// definitions, routines of pg_routines.cpp, rows copied from an embedded plant.

#include "korva/sql/ascii.h"
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/erp/install.h"
#include "korva/erp/pg_plant.h"
#include "korva/erp/schema.h"
#include "pg_parts.h"
#include "pg_role_key.h"
#include "role_password.h"
#include "schema_parts.h"
#include "sqlite_util.h"

namespace korva::erp {
namespace {

// A failure reported by the server or by a step of the plant's set-up. Inside inOneTransaction it
// is caught and thrown on as a plain runtime_error with the job's name in front; from calls
// outside a transaction it reaches the caller as it is.
class PgFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prefers the result's primary message, which comes without severity prefix or detail lines, and
// falls back to the connection's message when there is no result or it has no such field. The text
// is copied, so the caller may free the result afterwards, but not before.
std::string pgMessage(PGconn* conn, const PGresult* r) {
    const char* m = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string out = m ? m : PQerrorMessage(conn);
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    return out;
}

// PQexec takes several statements in one string, which the scripts here rely on; the server stops
// at the first that fails. Rows returned by a statement are accepted and dropped.
void pgExec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::string m = pgMessage(conn, r);
        PQclear(r);
        throw PgFailure(m);
    }
    PQclear(r);
}

// The first value of a query's result ("" for none or null); the result is
// freed on every path.
std::string firstValue(PGconn* conn, PGresult* r) {
    // A null result, which libpq returns when it could not even send the query, also has a failing
    // status, and PQclear accepts null.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::string m = pgMessage(conn, r);
        PQclear(r);
        throw PgFailure(m);
    }
    // NULL and "no row" both become "". The callers build on that: to_regclass gives NULL for a
    // missing object, and a setting that was never stored reads as empty.
    std::string out = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
}

std::string pgText(PGconn* conn, const std::string& sql) { return firstValue(conn, PQexec(conn, sql.c_str())); }

// Values travel apart from the statement as text, so they need no quoting; the server infers their
// types from where $1, $2 and so on are used.
std::string pgTextParams(PGconn* conn, const char* sql, std::initializer_list<const char*> values) {
    std::vector<const char*> v(values);
    return firstValue(conn,
                      PQexecParams(conn, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0));
}

// Unlike pgExec it takes a single statement, because the server does not accept several together
// with parameters.
void pgExecParams(PGconn* conn, const char* sql, std::initializer_list<const char*> values) {
    std::vector<const char*> v(values);
    PGresult* r = PQexecParams(conn, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::string m = pgMessage(conn, r);
        PQclear(r);
        throw PgFailure(m);
    }
    PQclear(r);
}

// Doubles any quote inside the name, so a"b becomes "a""b". Quoted names keep their case in
// PostgreSQL, so callers must pass the exact spelling. SQLite reads the same form, which lets
// copyTable use it on both sides.
std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// SQLite's table name for OWNER.NAME is OWNER__NAME; the engine's own
// tables (no owner) live in public.
std::string pgTableName(const std::string& sqliteName) {
    // The first double underscore separates owner and name: KORVA_PCP__MIX_CORTE becomes
    // "KORVA_PCP"."MIX_CORTE".
    auto p = sqliteName.find("__");
    if (p == std::string::npos) return "public." + quoteName(sqliteName);
    return quoteName(sqliteName.substr(0, p)) + "." + quoteName(sqliteName.substr(p + 2));
}

// The cast matters for bytes above 127, which may be negative as char and are then not allowed as
// an argument of isalpha. Digits do not start a word, so pgDefinition passes numbers through
// unquoted.
bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

namespace detail {

// Rewrites one of the embedded engine's table definitions for PostgreSQL:
// names quoted in upper case, OWNER__NAME as "OWNER"."NAME", the engine's
// types as the server's, no case-blind collation (the routines compare in
// upper case instead).
std::string pgDefinition(const std::string& sqlite) {
    // Words that stay bare. Whatever is neither listed here nor a type handled below is quoted as
    // a name, so a definition that starts using another SQL keyword needs it added here, or the
    // server sees an identifier in its place.
    static const std::set<std::string> keywords{"CREATE", "TABLE",      "INDEX",   "UNIQUE",  "ON",         "PRIMARY",
                                                "KEY",    "NOT",        "NULL",    "DEFAULT", "CONSTRAINT", "CHECK",
                                                "IN",     "REFERENCES", "FOREIGN", "DELETE",  "CASCADE",    "AND",
                                                "OR",     "SET",        "UPDATE",  "NO",      "ACTION"};
    std::string out;
    std::size_t i = 0;
    const std::size_t n = sqlite.size();
    while (i < n) {
        const char c = sqlite[i];
        // A string literal is copied unchanged, otherwise the words inside it would be quoted or
        // translated. A doubled quote belongs to the text: in 'a''b' the scan steps over both
        // middle quotes and stops at the last.
        if (c == '\'') {
            std::size_t end = i + 1;
            while (end < n && !(sqlite[end] == '\'' && (end + 1 >= n || sqlite[end + 1] != '\'')))
                end += sqlite[end] == '\'' ? 2 : 1;
            out.append(sqlite, i, end + 1 - i);
            i = end + 1;
            continue;
        }
        // Blanks, punctuation and digits pass through one at a time.
        if (!isWordStart(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && isWordChar(sqlite[end])) ++end;
        std::string word = sqlite.substr(i, end - i);
        const std::string upper = korva::sql::upperAscii(word);
        i = end;
        // Drops the word together with the collation name that follows it.
        if (upper == "COLLATE") {  // COLLATE NOCASE
            while (i < n && std::isspace(static_cast<unsigned char>(sqlite[i]))) ++i;
            while (i < n && isWordChar(sqlite[i])) ++i;
            continue;
        }
        // Keywords and types are tested before names, so a column cannot share its name with one
        // of them. INTEGER becomes bigint because SQLite integers hold up to 64 bits, and DATE
        // keeps its time of day to the second.
        if (keywords.count(upper))
            out += upper;
        else if (upper == "TEXT")
            out += "text";
        else if (upper == "INTEGER" || upper == "INT")
            out += "bigint";
        else if (upper == "NUMBER")
            out += "numeric";
        else if (upper == "BLOB")
            out += "bytea";
        else if (upper == "REAL")
            out += "double precision";
        else if (upper == "DATE")
            out += "timestamp(0)";
        else if (upper == "IFNULL")
            out += "COALESCE";
        else if (upper.find("__") != std::string::npos)
            out += pgTableName(upper);
        else
            out += quoteName(upper);
    }
    return out;
}

}  // namespace detail

namespace {

// Meant for an empty database, inside a transaction: the sequences, unlike the schemas, are
// created without IF NOT EXISTS. Schemas come first because the tables and sequences are created
// in them.
void createPgSchema(PGconn* conn) {
    for (const char* schema : detail::kSchemas) pgExec(conn, "CREATE SCHEMA IF NOT EXISTS " + quoteName(schema));
    for (const char* part : detail::tableDefinitions()) pgExec(conn, detail::pgDefinition(part));
    pgExec(conn, detail::pgSessionKeyFunction());
    pgExec(conn, detail::pgSystemObjects());
    for (const char* sequence : detail::kSequences) {
        std::string s = sequence;
        auto dot = s.find('.');
        // Every sequence starts at 1 here; copyRows moves it on to the source's last value.
        pgExec(conn,
               "CREATE SEQUENCE " + quoteName(s.substr(0, dot)) + "." + quoteName(s.substr(dot + 1)) + " START 1");
    }
}

// Every right the module needs and no more, for the plant's own role. Run
// again by every upgrade: what a later version adds gets its rights too.
std::string moduleRightsSql(const std::string& role, const std::string& database) {
    const std::string r = quoteName(role);
    // The order counts: SELECT on all tables of the schemas is granted first and then taken back
    // for KORVA_SESSION_ROWS, which the blanket grant would otherwise include. PostgreSQL lets
    // PUBLIC connect to a new database, hence the REVOKE at the start. A grant on ALL TABLES or
    // ALL SEQUENCES covers only those that exist when it runs.
    return "REVOKE CONNECT ON DATABASE " + quoteName(database) + " FROM PUBLIC;\n" + "GRANT CONNECT ON DATABASE " +
           quoteName(database) + " TO " + r + ";\n" +
           "GRANT USAGE ON SCHEMA \"KORVA\", \"KORVA_PCP\", \"KORVA_VEN\", \"KORVA_FIS\", \"SYS\" TO " + r + ";\n" +
           "GRANT SELECT ON ALL TABLES IN SCHEMA \"KORVA\", \"KORVA_PCP\", \"KORVA_VEN\", \"KORVA_FIS\" TO " + r +
           ";\n" + "REVOKE ALL ON \"KORVA\".\"KORVA_SESSION_ROWS\" FROM " + r + ";\n" +
           // What the screens write: the mixes and their lists, the
           // framework's demo register, the accounting check's work tables.
           "GRANT INSERT, UPDATE, DELETE ON \"KORVA\".\"KORVA_SESSION\", \"KORVA\".\"TESTE_CADASTRO\","
           " \"KORVA_PCP\".\"MIX_CORTE\", \"KORVA_PCP\".\"MIX_CORTE_ORIGEM\", \"KORVA_PCP\".\"MIX_CORTE_DERIVADO\","
           " \"KORVA_FIS\".\"INCONSISTENCIA_CONTABILIZACAO\", \"KORVA_FIS\".\"INCONSISTENCIA_PENDENTE\" TO " +
           r + ";\n" +
           // The history is added to and read, never rewritten; so are the
           // cutting tests. The cuts' values are typed anew over the old.
           "GRANT INSERT ON \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\", \"KORVA_PCP\".\"MIX_CORTE_TESTE\","
           " \"KORVA_PCP\".\"MIX_CORTE_TESTE_PESO\" TO " + r + ";\n" +
           "GRANT INSERT, DELETE ON \"KORVA_PCP\".\"MIX_CORTE_VALOR\" TO " + r + ";\n" +
           "GRANT USAGE ON ALL SEQUENCES IN SCHEMA \"KORVA\", \"KORVA_PCP\" TO " + r + ";\n" +
           "GRANT SELECT ON public.\"DUAL\", public.\"KORVA_CATALOGUE\", public.\"KORVA_SERVER_SETTINGS\","
           " public.\"KORVA_SESSION_MINE\", public.\"KORVA_SESSION_ROLE_MINE\" TO " +
           r + ";\n";
}

// The plant's module role exists once per plant; the server's administrator
// creates it when this account may not.
void ensureModuleRole(PGconn* conn, const std::string& role) {
    // Roles belong to the whole server and not to one database, so the role may be there already
    // and is then used as it is.
    if (pgTextParams(conn, "SELECT count(*) FROM pg_roles WHERE rolname = $1", {role.c_str()}) != "0") return;
    // A superuser may create roles without having the createrole attribute, so either one will do.
    // The server writes true as "t".
    if (pgText(conn, "SELECT rolcreaterole OR rolsuper FROM pg_roles WHERE rolname = current_user") != "t")
        throw PgFailure("the plant's module role " + role +
                        " does not exist and this account may not create roles; as the server's administrator run "
                        "CREATE ROLE " +
                        quoteName(role) + " NOLOGIN; then run this again");
    // NOLOGIN makes it a role that accounts are granted, not one that can connect.
    pgExec(conn, "CREATE ROLE " + quoteName(role) + " NOLOGIN");
}

// A user and screen name one rights row whatever their case, as the look-up
// reads them.
void requireFoldedRightsKey(PGconn* conn) {
    // Lists every key held by more than one row once case is ignored: ana/Mix and ANA/MIX are both
    // ANA/MIX. Without such rows string_agg returns NULL, which arrives as "".
    const std::string twins = pgText(conn, R"SQL(
SELECT string_agg(k, ', ' ORDER BY k) FROM (
  SELECT upper("USUARIO") || '/' || upper("TELA") AS k FROM "KORVA"."USUARIO_DIREITO"
   GROUP BY 1 HAVING count(*) > 1) t
)SQL");
    // Checked before the index is created, so that the message names the rows to clean up instead
    // of only reporting that the index failed.
    if (!twins.empty())
        throw PgFailure("the rights table KORVA.USUARIO_DIREITO holds rows that differ only in case (" + twins +
                        "): keep one row of each and run this again");
    pgExec(conn,
           "CREATE UNIQUE INDEX IF NOT EXISTS \"UK_USUARIO_DIREITO_MAIUSCULAS\""
           " ON \"KORVA\".\"USUARIO_DIREITO\" (upper(\"USUARIO\"), upper(\"TELA\"))");
}

// What makes the plant one plant's, once its rows are in: the module role
// and its rights, the guarded routines, the server's triggers.
void securePlant(PGconn* conn, const std::string& role) {
    // The role must exist before anything is granted to it. The rights come last, because the
    // blanket grants reach only objects that are already there. Each step can be repeated, which
    // upgradePgPlantDatabase relies on.
    ensureModuleRole(conn, role);
    // Overwrites an earlier value, so a repeated run stores the same role again without a key
    // conflict.
    pgExecParams(conn,
                 "INSERT INTO public.\"KORVA_SERVER_SETTINGS\" (\"NAME\", \"VALUE\") VALUES ('MODULE_ROLE', $1)"
                 " ON CONFLICT (\"NAME\") DO UPDATE SET \"VALUE\" = EXCLUDED.\"VALUE\"",
                 {role.c_str()});
    pgExec(conn, detail::pgSessionKeyFunction());
    pgExec(conn, detail::pgGuardedObjects());
    requireFoldedRightsKey(conn);
    pgExec(conn, moduleRightsSql(role, PQdb(conn)));
}

// COPY's text form of one value of the embedded file.
void appendCopyValue(std::string& out, sqlite3_stmt* st, int col) {
    // Goes by the type of the value and not of the column, since SQLite lets each row hold a
    // different type in the same column.
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_NULL: out += "\\N"; return;
        case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(st, col)); return;
        case SQLITE_FLOAT: {
            char buf[40];
            // 17 significant digits are enough for a double to be read back as exactly the same
            // value.
            std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, col));
            out += buf;
            return;
        }
        case SQLITE_BLOB: {
            static const char* digits = "0123456789abcdef";
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, col));
            const int size = sqlite3_column_bytes(st, col);
            out += "\\\\x";
            for (int i = 0; i < size; ++i) {
                out += digits[p[i] >> 4];
                out += digits[p[i] & 15];
            }
            return;
        }
        default: {
            // The text is fetched before its size, so that sqlite3_column_bytes measures the UTF-8
            // form returned here.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            const int size = sqlite3_column_bytes(st, col);
            for (int i = 0; i < size; ++i) {
                // Tab and newline separate COPY's columns and rows, and the backslash starts its
                // escapes. Without this a value holding a tab would shift the columns after it,
                // and the literal text \N would arrive as NULL.
                switch (p[i]) {
                    case '\\': out += "\\\\"; break;
                    case '\t': out += "\\t"; break;
                    case '\n': out += "\\n"; break;
                    case '\r': out += "\\r"; break;
                    default: out += p[i];
                }
            }
        }
    }
}

// Sends the buffer and empties it for further use; the connection must be in COPY mode. On failure
// the exception leaves the buffer as it was.
void putCopyData(PGconn* conn, std::string& buffer) {
    if (buffer.empty()) return;
    if (PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
        throw PgFailure(pgMessage(conn, nullptr));
    buffer.clear();
}

// Copies one table through a single COPY. The condition in skipWhere selects the rows that are
// copied, not those left out; an empty string copies them all. Columns are named in the COPY, so
// their order may differ between source and target.
void copyTable(sqlite3* source, PGconn* target, const std::string& table, const std::string& skipWhere) {
    std::vector<std::string> columns;
    {
        detail::Statement info(source, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
        info.bind(1, std::string_view(table));
        while (info.step()) columns.push_back(info.text(0));
    }
    std::string list, sourceList;
    for (const auto& c : columns) {
        // Quoted as the source spells it, and the server compares quoted names exactly, so the
        // source's columns must be in the upper case pgDefinition writes.
        list += (list.empty() ? "" : ", ") + quoteName(c);
        sourceList += (sourceList.empty() ? "" : ", ") + quoteName(c);
    }
    {
        PGresult* r = PQexec(target, ("COPY " + pgTableName(table) + " (" + list + ") FROM STDIN").c_str());
        // From here until the COPY ends the connection accepts nothing but copy data.
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        std::string why = ok ? "" : pgMessage(target, r);
        PQclear(r);
        if (!ok) throw PgFailure("copying " + table + ": " + why);
    }
    std::string buffer;
    // Reading the source or sending may fail in the middle of the COPY. The connection must then
    // be taken out of COPY mode before the exception goes on, so that the ROLLBACK in
    // inOneTransaction can run.
    try {
        std::string sql =
            "SELECT " + sourceList + " FROM " + quoteName(table) + (skipWhere.empty() ? "" : " WHERE " + skipWhere);
        detail::Statement rows(source, sql);
        while (rows.step()) {
            for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
                if (i) buffer += '\t';
                appendCopyValue(buffer, rows.handle(), i);
            }
            buffer += '\n';
            // Sends after each full mebibyte (1,048,576 bytes), always at the end of a row, so a
            // large table is never held in memory whole.
            if (buffer.size() > (1 << 20)) putCopyData(target, buffer);
        }
        putCopyData(target, buffer);
    } catch (const std::exception& e) {
        // A non-null message makes the server fail the COPY and discard the rows it has received.
        PQputCopyEnd(target, "copy abandoned");
        PQclear(PQgetResult(target));
        throw;
    }
    if (PQputCopyEnd(target, nullptr) != 1) throw PgFailure(pgMessage(target, nullptr));
    // PQputCopyEnd only ends the sending. Whether the rows were accepted, constraints included, is
    // known from this result, and the remaining results must be read up to null before the next
    // command.
    PGresult* r = PQgetResult(target);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = ok ? "" : pgMessage(target, r);
    PQclear(r);
    while ((r = PQgetResult(target))) PQclear(r);
    if (!ok) throw PgFailure("copying " + table + ": " + why);
}

// Works through the whole source: it lists the tables, refuses unknown ones before the first row
// is sent, copies the rest and then carries over the sequences. It expects the schema made by
// createPgSchema and an open transaction on the target.
void copyRows(sqlite3* source, PGconn* target) {
    std::vector<std::string> tables;
    {
        // sqlite_master does not list TEMP tables, so the session table of install.cpp stays out
        // without being named. KORVA_SEQUENCES is no table on the server; its values are applied
        // with setval below. The backslash makes the underscore in the pattern literal.
        detail::Statement list(
            source,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
            " AND name NOT IN ('DUAL', 'KORVA_SEQUENCES') ORDER BY name");
        while (list.step()) tables.push_back(list.text(0));
    }
    // Parents before children: the cut-mix lists refer to the mixes.
    std::stable_sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        auto rank = [](const std::string& t) {
            // Foreign keys are checked when each COPY ends, so the mixes must already be there.
            // The sort is stable and keeps the order by name within a rank.
            return t == "KORVA_PCP__MIX_CORTE_ORIGEM" || t == "KORVA_PCP__MIX_CORTE_DERIVADO" ? 1 : 0;
        };
        return rank(a) < rank(b);
    });
    // Only the plant's own tables, as this version creates them: a file that
    // names any other table (the server's catalogue, say) is refused whole.
    std::set<std::string> own;
    {
        // Builds the names in the embedded form, OWNER__NAME or the bare name for public, so that
        // they compare directly with the file's. Only ordinary tables owned by the connected
        // account count, which are the ones createPgSchema has just made.
        PGresult* r = PQexec(target, R"SQL(
SELECT CASE WHEN n.nspname = 'public' THEN '' ELSE n.nspname || '__' END || c.relname
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind = 'r' AND c.relowner = (SELECT oid FROM pg_roles WHERE rolname = current_user)
   AND (n.nspname IN ('KORVA', 'KORVA_PCP', 'KORVA_VEN', 'KORVA_FIS')
        OR (n.nspname = 'public' AND c.relname IN ('KORVA_CATALOGUE', 'KORVA_SERVER_SETTINGS')))
   AND c.relname <> 'KORVA_SESSION_ROWS'
)SQL");
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        for (int i = 0; ok && i < PQntuples(r); ++i) own.insert(PQgetvalue(r, i, 0));
        std::string why = ok ? "" : pgMessage(target, r);
        PQclear(r);
        if (!ok) throw PgFailure(why);
    }
    for (const auto& table : tables)
        if (!own.count(korva::sql::upperAscii(table)))
            throw PgFailure("the file holds the table " + table +
                            ", which is no table of a plant; only a plant's own tables are copied");
    for (const auto& table : tables) {
        // The role password's verifier and the module role belong to the target plant;
        // setPgRolePassword and securePlant write them after the copy.
        const std::string skip =
            table == "KORVA_SERVER_SETTINGS"
                ? std::string("NAME NOT IN ('") + detail::kRolePasswordSetting + "', 'MODULE_ROLE')"
                : "";
        copyTable(source, target, table, skip);
    }
    detail::Statement sequences(source, "SELECT NAME, LAST_VALUE FROM KORVA_SEQUENCES");
    while (sequences.step()) {
        std::string name = sequences.text(0);
        auto dot = name.find('.');
        // The cast to regclass folds unquoted names to lower case, so both parts are quoted to
        // find the upper-case sequence.
        const std::string regclass = quoteName(name.substr(0, dot)) + "." + quoteName(name.substr(dot + 1));
        const std::string value = std::to_string(sequences.int64(1));
        // A sequence that was never used is left at its start, as setval refuses 0 for a sequence
        // whose minimum is 1. Otherwise true marks the value as used: after 41 the next one is 42.
        if (sequences.int64(1) > 0)
            pgExecParams(target, "SELECT setval(CAST($1 AS regclass), CAST($2 AS bigint), true)",
                         {regclass.c_str(), value.c_str()});
    }
    // The session probe, as the embedded engine has it beside the catalogue.
    pgExec(target,
           "INSERT INTO public.\"KORVA_CATALOGUE\" (\"NAME\", \"KIND\") VALUES ('KORVA.SESSION_INFO', 'FUNCTION')"
           " ON CONFLICT DO NOTHING");
    // The tables have just been filled, and the planner would otherwise work without statistics
    // until the server gathers them itself.
    pgExec(target, "ANALYZE");
}

void requireEmpty(PGconn* conn, const std::string& what) {
    if (!isEmptyPgDatabase(conn))
        throw std::runtime_error(what + ": the database " + std::string(PQdb(conn)) +
                                 " is not empty; a plant is only created in (or copied into) an empty database");
}

// Runs the whole job in one transaction; on failure nothing is left behind.
template <class Job>
void inOneTransaction(PGconn* conn, const std::string& what, Job job) {
    // PostgreSQL can roll back tables, roles and grants like rows, so this covers the schema as
    // well. The job must not begin or end a transaction itself.
    pgExec(conn, "BEGIN");
    try {
        job();
        // Inside the try because a COMMIT can fail too, and that must be reported like any other
        // failure.
        pgExec(conn, "COMMIT");
    } catch (const std::exception& e) {
        // The outcome is ignored so that the first error is the one reported, even when the
        // connection is gone and the ROLLBACK fails as well.
        PQclear(PQexec(conn, "ROLLBACK"));
        throw std::runtime_error(what + " failed: " + e.what());
    }
}

// A plant that exists only in memory, as the source for a new server plant. It owns its
// connection; SQLite refuses to close one with open statements, so these must be finished before
// it goes out of scope.
struct MemoryPlant {
    sqlite3* db = nullptr;
    MemoryPlant() {
        // The plant's triggers call the stored objects (online accounting of
        // a cut mix), which every connection opened after install() has.
        install();
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) throw std::runtime_error("no memory for the plant");
    }
    ~MemoryPlant() { sqlite3_close(db); }
};

}  // namespace

// Any table, view, sequence or function outside the system schemas counts as content, even one
// that has nothing to do with a plant. to_regclass returns NULL for a missing table where a plain
// reference would raise an error.
bool isEmptyPgDatabase(pg_conn* conn) {
    // Asked at every start of a library that may create its plant. A plant's
    // catalogue answers at once; otherwise the first object found answers,
    // rather than a count over the whole system catalogue, whose first
    // reading on a new server session is slow.
    if (pgText(conn, "SELECT to_regclass('public.\"KORVA_CATALOGUE\"') IS NOT NULL") == "t") return false;
    const std::string n = pgText(conn, R"SQL(
SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
                          WHERE s.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast')
                            AND s.nspname NOT LIKE 'pg_temp%' AND s.nspname NOT LIKE 'pg_toast_temp%')
              OR EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace s ON s.oid = p.pronamespace
                          WHERE s.nspname NOT IN ('pg_catalog', 'information_schema'))
            THEN 1 ELSE 0 END
)SQL");
    return n == "0";
}

std::string modulePgRoleName(const std::string& database) {
    // The prefix has 11 characters and PostgreSQL keeps 63 bytes of a name, which leaves 52 for
    // the database. Longer names would be cut by the server, and two plants could then end up with
    // the same role.
    const std::string role = "korva_user_" + database;
    if (role.size() > 63)
        throw std::runtime_error("The database name " + database +
                                 " is too long to name its module role after it (at most 52 characters)");
    return role;
}

// Returns "" when no role is stored, which is how upgradePgPlantDatabase recognises a plant from
// before each had its own.
std::string pgModuleRole(pg_conn* conn) {
    return pgText(conn, "SELECT \"VALUE\" FROM public.\"KORVA_SERVER_SETTINGS\" WHERE \"NAME\" = 'MODULE_ROLE'");
}

// Builds the plant with the embedded engine first and copies it over, so schema and demo rows come
// from the same code for both engines. Password, emptiness and the length of the role's name are
// checked before anything is built or written.
void createPgPlantDatabase(pg_conn* conn, const CreateOptions& options) {
    const std::string what = std::string("Creating the plant database ") + PQdb(conn);
    if (options.rolePassword.empty())
        throw std::runtime_error(what + ": the KORVA_USER role password is a deployment setting and must be given");
    requireEmpty(conn, what);
    const std::string role = modulePgRoleName(PQdb(conn));
    MemoryPlant plant;
    detail::exec(plant.db, "BEGIN");
    createSchema(plant.db);
    if (options.demoData) loadDemoData(plant.db);
    detail::exec(plant.db, "COMMIT");
    inOneTransaction(conn, what, [&] {
        createPgSchema(conn);
        copyRows(plant.db, conn);
        // Must follow copyRows, which leaves this setting out.
        setPgRolePassword(conn, options.rolePassword);
        securePlant(conn, role);
    });
}

// Only reads the source. That connection must not be in a transaction already, because SQLite does
// not nest BEGIN.
void copyPlantToPg(sqlite3* source, pg_conn* target, const std::string& rolePassword) {
    const std::string what = std::string("Copying the plant into ") + PQdb(target);
    if (rolePassword.empty())
        throw std::runtime_error(what + ": the KORVA_USER role password is a deployment setting and must be given");
    requireEmpty(target, what);
    const std::string role = modulePgRoleName(PQdb(target));
    detail::exec(source, "BEGIN");  // one consistent view of the file
    try {
        inOneTransaction(target, what, [&] {
            createPgSchema(target);
            copyRows(source, target);
            setPgRolePassword(target, rolePassword);
            securePlant(target, role);
        });
    } catch (...) {
        // Ends the read transaction and so releases the file; its result is ignored to let the
        // original exception through.
        sqlite3_exec(source, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    detail::exec(source, "COMMIT");
}

// Brings an existing plant up to date and returns a line for each thing added, or an empty list if
// nothing was missing. Routines and rights are renewed in any case. Everything is one transaction,
// so a failed upgrade leaves the plant as it was.
std::vector<std::string> upgradePgPlantDatabase(pg_conn* conn, const std::string& rolePassword) {
    std::vector<std::string> added;
    inOneTransaction(conn, std::string("Upgrading the plant database ") + PQdb(conn), [&] {
        // Only a missing table is created; an existing history keeps its rows.
        if (pgText(conn, "SELECT to_regclass('\"KORVA_PCP\".\"MIX_CORTE_HISTORICO\"')").empty()) {
            pgExec(conn, detail::pgDefinition(detail::cutMixHistoryDefinition()));
            pgExec(conn, R"SQL(
CREATE SEQUENCE IF NOT EXISTS "KORVA_PCP"."SQ_MIX_CORTE_HISTORICO" START 1;
INSERT INTO public."KORVA_CATALOGUE" ("NAME", "KIND") VALUES ('KORVA_PCP.SQ_MIX_CORTE_HISTORICO', 'SEQUENCE')
  ON CONFLICT DO NOTHING;
)SQL");
            added.push_back("table KORVA_PCP.MIX_CORTE_HISTORICO");
        }
        std::string role = pgModuleRole(conn);
        if (role.empty()) {
            // A plant of the time when every plant of a server shared the
            // role KORVA_USER: it gets its own, and the shared one loses
            // every right here.
            role = modulePgRoleName(PQdb(conn));
            pgExec(conn, R"SQL(
DO $$ BEGIN
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KORVA_USER') THEN
    REVOKE ALL ON ALL TABLES IN SCHEMA "KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS", public FROM "KORVA_USER";
    REVOKE ALL ON ALL SEQUENCES IN SCHEMA "KORVA", "KORVA_PCP", public FROM "KORVA_USER";
    REVOKE ALL ON SCHEMA "KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS", "SYS" FROM "KORVA_USER";
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM "KORVA_USER"', current_database());
  END IF;
END $$;
)SQL");
            added.push_back("the plant's own module role " + role +
                            " in place of KORVA_USER (grant it to the plant's workstation accounts)");
        }
        const std::string verifier = pgText(
            conn, "SELECT \"VALUE\" FROM public.\"KORVA_SERVER_SETTINGS\" WHERE \"NAME\" = 'KORVA_USER_PASSWORD_HASH'");
        // Tests whether the value starts with the prefix. A missing verifier reads as "" and is
        // treated like an old one; a current verifier is kept, and rolePassword is then not used.
        if (verifier.rfind("scram-bcrypt:", 0) != 0) {
            if (rolePassword.empty())
                throw PgFailure(
                    "the KORVA_USER role password is kept in an earlier form; give the role password of the deployment "
                    "settings (ROLE PASSWORD or KORVA_ROLE_PASSWORD) so that it is stored anew");
            setPgRolePassword(conn, rolePassword);
            added.push_back("the KORVA_USER role password's verifier (bcrypt, cost 12, checked by challenge)");
        }
        // Asked before securePlant runs, which creates the index; afterwards it would exist in
        // every case and the report would never mention it.
        if (pgText(conn, "SELECT to_regclass('\"KORVA\".\"UK_USUARIO_DIREITO_MAIUSCULAS\"')").empty())
            added.push_back("index UK_USUARIO_DIREITO_MAIUSCULAS");
        if (pgText(conn, "SELECT to_regclass('public.\"KORVA_SESSION_ROLES\"')").empty())
            added.push_back("session roles and history rows kept by the server");
        // Runs last, so that its grants also cover the history table and sequence created above.
        securePlant(conn, role);
    });
    return added;
}

// Replaces any earlier password. It opens no transaction of its own, so inside inOneTransaction it
// is undone together with the rest.
void setPgRolePassword(pg_conn* conn, const std::string& password) {
    if (password.empty()) throw std::invalid_argument("The KORVA_USER role password must not be empty");
    // Only the verifier travels: the statement may be logged by the server.
    const std::string verifier = detail::pgRoleVerifier(password);
    pgExecParams(conn,
                 "INSERT INTO public.\"KORVA_SERVER_SETTINGS\" (\"NAME\", \"VALUE\") VALUES ($1, $2)"
                 " ON CONFLICT (\"NAME\") DO UPDATE SET \"VALUE\" = EXCLUDED.\"VALUE\"",
                 {detail::kRolePasswordSetting, verifier.c_str()});
}

// Proves knowledge of the password without sending it: the server issues a challenge, the answer
// is computed here from password and challenge, and the server checks it. Both calls must use the
// same connection. The value the second call returns is not read, so a refusal shows only if the
// server raises an error.
void enablePgModuleRole(pg_conn* conn, const std::string& password) {
    const std::string challenge = pgTextParams(conn, "SELECT \"SYS\".\"KORVA_ROLE_CHALLENGE\"($1)", {"KORVA_USER"});
    const std::string answer = detail::pgRoleAnswer(password, challenge);
    pgExecParams(conn, "SELECT \"SYS\".\"KORVA_ROLE_ANSWER\"($1, $2)", {"KORVA_USER", answer.c_str()});
}

void setPgServerClockOffset(pg_conn* conn, double days) {
    char buf[40];
    // 17 significant digits carry the double over exactly; 0.1 is sent as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", days);
    pgExecParams(conn,
                 "INSERT INTO public.\"KORVA_SERVER_SETTINGS\" (\"NAME\", \"VALUE\") VALUES ('CLOCK_OFFSET_DAYS', $1)"
                 " ON CONFLICT (\"NAME\") DO UPDATE SET \"VALUE\" = EXCLUDED.\"VALUE\"",
                 {buf});
}

}  // namespace korva::erp
