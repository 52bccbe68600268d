/*
 * Rewrites SQLite errors as messages that begin with an ORA- code. A text already in that form
 * passes straight through; otherwise the extended result code is tried first, then its low byte,
 * and last the wording of the engine's text. The helpers cut names out of that text, turn the
 * SCHEMA__TABLE spelling into dotted names, and look up a schema when a check constraint's name
 * carries none.
 */
#include "sqlite_errors.h"

#include "korva/sql/ascii.h"
#include <sqlite3.h>

#include <cctype>

namespace korva::dataset::sqlite_detail {
namespace {

// compare() clamps the length to what s holds, so a text shorter than the prefix is simply
// unequal.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Cuts at the first ": ", so "no such table: X" gives "X"; a text without one comes back whole.
std::string afterColon(const std::string& s) {
    auto p = s.find(": ");
    return p == std::string::npos ? s : s.substr(p + 2);
}

// KORVA_PCP__MIX_CORTE.DESCRICAO -> KORVA_PCP.MIX_CORTE.DESCRICAO
std::string oracleName(std::string s) {
    // Each pass shortens the text by one character, so the loop ends.
    for (std::size_t p; (p = s.find("__")) != std::string::npos;) s.replace(p, 2, ".");
    return s;
}

std::string firstWord(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size()) {  // skip blanks and comments
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            // Stops on the newline itself, which the next pass skips as a blank.
            i = sql.find('\n', i);
            if (i == std::string::npos) return {};
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i);
            if (i == std::string::npos) return {};
            i += 2;
        } else {
            break;
        }
    }
    std::string w;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) w += sql::upperAscii(sql[i++]);
    return w;
}

// The schema of the table that declares a named CHECK constraint.
std::string schemaOfConstraint(sqlite3* db, const std::string& constraint) {
    sqlite3_stmt* st = nullptr;
    std::string schema;
    // The name is searched for inside each table's stored CREATE text, ignoring ASCII case, and
    // the first row decides.
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND instr(upper(sql), upper(?1)) > 0",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, constraint.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            auto p = table.find("__");
            // A table name without "__" leaves the schema empty, and the caller then prints the
            // bare constraint name.
            if (p != std::string::npos) schema = table.substr(0, p);
        }
    }
    // Runs on both paths: finalizing the null statement left by a failed prepare does nothing.
    sqlite3_finalize(st);
    return schema;
}

}  // namespace

std::string oracleMessage(sqlite3* db, int code, const std::string& msg, const std::string& sql) {
    if (startsWith(msg, "ORA-")) return msg;  // raised by a server function in the server's form already
    // These cases need the extended code; a plain SQLITE_CONSTRAINT would match none of them and
    // fall through to the text tests.
    switch (code) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return "ORA-00001: unique constraint (" + oracleName(afterColon(msg)) + ") violated";
        case SQLITE_CONSTRAINT_NOTNULL: {
            std::string col = oracleName(afterColon(msg));
            std::string quoted = "\"";
            // Closes and reopens the quotes at each dot: A__B.C arrives as A.B.C and becomes
            // "A"."B"."C".
            for (char c : col) quoted += c == '.' ? std::string("\".\"") : std::string(1, c);
            return "ORA-01400: cannot insert NULL into (" + quoted + "\")";
        }
        case SQLITE_CONSTRAINT_CHECK: {
            std::string name = afterColon(msg);
            if (name.find("__") != std::string::npos)
                return "ORA-02290: check constraint (" + oracleName(name) + ") violated";
            std::string schema = schemaOfConstraint(db, name);
            return "ORA-02290: check constraint (" + (schema.empty() ? name : schema + "." + name) + ") violated";
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            // The verb picks the message: DELETE reports child records, any other word, even an
            // empty one, a missing parent.
            return firstWord(sql) == "DELETE" ? "ORA-02292: integrity constraint violated - child record found"
                                              : "ORA-02291: integrity constraint violated - parent key not found";
        default: break;
    }
    // The rest by their primary code: the engine reports a failed write as
    // SQLITE_IOERR_WRITE, a failed sync as SQLITE_IOERR_FSYNC, and so on.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
        case SQLITE_CANTOPEN: return "ORA-12154: could not open the database (" + msg + ")";
        case SQLITE_FULL: return "ORA-01653: the database file cannot grow: the disk is full (" + msg + ")";
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return "ORA-03113: end-of-file on communication channel (" + msg + ")";
        case SQLITE_IOERR:
            // Back to the full code, since the low byte is the same for every IO error.
            switch (code) {
                case SQLITE_IOERR_READ:
                case SQLITE_IOERR_SHORT_READ: return "ORA-01115: IO error reading from the database file (" + msg + ")";
                case SQLITE_IOERR_LOCK:
                case SQLITE_IOERR_RDLOCK:
                case SQLITE_IOERR_SHMLOCK:
                case SQLITE_IOERR_CHECKRESERVEDLOCK:
                    return "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired (" + msg +
                           ")";
                default: return "ORA-01114: IO error writing to the database file (" + msg + ")";
            }
        case SQLITE_READONLY: return "ORA-16000: database open for read-only access";
        default: break;
    }
    if (msg.find("too large (maximum depth") != std::string::npos ||
        msg.find("parser stack overflow") != std::string::npos)
        return "ORA-00900: invalid SQL statement: the statement nests brackets, operators or subqueries too deeply (" +
               msg + ")";
    // SQLite gives a missing table or column the general SQLITE_ERROR code, so the text has to
    // tell them apart.
    if (startsWith(msg, "no such table: "))
        return "ORA-00942: table or view does not exist (" + oracleName(afterColon(msg)) + ")";
    if (startsWith(msg, "no such column: ") || startsWith(msg, "no such function: "))
        return "ORA-00904: \"" + oracleName(afterColon(msg)) + "\": invalid identifier";
    if (msg.find("syntax error") != std::string::npos) return "ORA-00900: invalid SQL statement (" + msg + ")";
    return "ORA-00600: internal error in the embedded database: " + msg;
}

}  // namespace korva::dataset::sqlite_detail
