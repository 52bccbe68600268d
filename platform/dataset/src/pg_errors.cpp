/*
 * Turns a failed libpq result, or a connection that failed without one, into an error text with an
 * ORA number. The message, SQLSTATE and object names are read from the result, and oracleMessage()
 * then works down a chain of tests on the SQLSTATE in which the first match returns. Order
 * matters: lost connections come first, single codes come before the test for the whole "42"
 * class, and the last line takes what is left. Where one SQLSTATE covers two cases, the message
 * text or the SQL statement decides.
 */
#include "pg_errors.h"

#include "korva/sql/ascii.h"
#include <libpq-fe.h>

#include <cctype>

namespace korva::dataset::pg_detail {
namespace {

std::string field(const PGresult* r, int code) {
    // A null result and a field the server did not send both come back as "", so callers need only
    // test for empty().
    const char* v = r ? PQresultErrorField(r, code) : nullptr;
    return v ? v : "";
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Gives the first run of letters in upper case: "  (select 1)" yields "SELECT", and text without
// letters yields "".
std::string firstWord(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && !std::isalpha(static_cast<unsigned char>(sql[i]))) ++i;
    std::string w;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) w += sql::upperAscii(sql[i++]);
    return w;
}

// The name between the first pair of double quotes of a server message.
std::string quotedName(const std::string& msg) {
    auto a = msg.find('"');
    // When the opening quote is missing, b takes npos from a, so the one test below covers both
    // quotes.
    auto b = a == std::string::npos ? a : msg.find('"', a + 1);
    return b == std::string::npos ? std::string() : msg.substr(a + 1, b - a - 1);
}

std::string qualified(const std::string& schema, const std::string& name) {
    // ("app", "PK_T") gives app.PK_T, while ("public", "PK_T") gives just PK_T.
    return schema.empty() || schema == "public" ? name : schema + "." + name;
}

std::string firstLine(std::string s) {
    auto nl = s.find('\n');
    if (nl != std::string::npos) s.resize(nl);
    return s;
}

}  // namespace

std::string sqlState(const pg_result* result) { return field(result, PG_DIAG_SQLSTATE); }

std::string oracleMessage(const pg_result* result, const pg_conn* conn, const std::string& sql) {
    std::string msg = field(result, PG_DIAG_MESSAGE_PRIMARY);
    // Without a primary message, as when the connection failed before any result, the connection's
    // own text is used. libpq may spread it over several lines, hence the cut to the first.
    if (msg.empty()) msg = firstLine(conn ? PQerrorMessage(const_cast<PGconn*>(conn)) : "");
    while (!msg.empty() && std::isspace(static_cast<unsigned char>(msg.back()))) msg.pop_back();
    const std::string state = sqlState(result);
    if (startsWith(msg, "ORA-")) return msg;  // raised by a stored routine in the server's form already

    const std::string schema = field(result, PG_DIAG_SCHEMA_NAME);
    const std::string table = field(result, PG_DIAG_TABLE_NAME);
    const std::string column = field(result, PG_DIAG_COLUMN_NAME);
    const std::string constraint = field(result, PG_DIAG_CONSTRAINT_NAME);

    // An empty state means the server sent no diagnostics, which is treated as a lost connection.
    // A bad connection also wins over whatever state the result carries, so this test must stay
    // ahead of the others.
    if (state.empty() || startsWith(state, "08") || state == "57P01" || state == "57P02" || state == "57P03" ||
        (conn && PQstatus(const_cast<PGconn*>(conn)) == CONNECTION_BAD))
        return "ORA-03113: end-of-file on communication channel (" + (msg.empty() ? "connection lost" : msg) + ")";
    if (state == "23505") return "ORA-00001: unique constraint (" + qualified(schema, constraint) + ") violated";
    if (state == "23502") {
        std::string out = "ORA-01400: cannot insert NULL into (";
        if (!schema.empty() && schema != "public") out += "\"" + schema + "\".";
        return out + "\"" + table + "\".\"" + column + "\")";
    }
    if (state == "23514") return "ORA-02290: check constraint (" + qualified(schema, constraint) + ") violated";
    if (state == "23503") {
        // The server reports the referencing table in both cases; what the
        // statement did tells which side is missing.
        const std::string verb = firstWord(sql);
        // An UPDATE can break the key from either side. Changing a referenced parent key gives
        // "update or delete on table ...", so a child was found; changing the child's own column
        // gives "insert or update on table ...", so the parent is missing.
        const bool childFound = verb == "DELETE" || (verb == "UPDATE" && startsWith(msg, "update or delete"));
        return childFound ? "ORA-02292: integrity constraint (" + qualified(schema, constraint) +
                                ") violated - child record found"
                          : "ORA-02291: integrity constraint (" + qualified(schema, constraint) +
                                ") violated - parent key not found";
    }
    if (state == "55P03" || state == "57014")
        return "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
    if (state == "40P01") return "ORA-00060: deadlock detected while waiting for resource";
    if (state == "40001") return "ORA-08177: can't serialize access for this transaction";
    if (state == "42P01") {
        std::string name = quotedName(msg);
        // nextval('"S"."Q"') names a relation that does not exist: a sequence.
        if (sql.find("NEXTVAL('") != std::string::npos) {
            std::string bare;
            for (char c : name)
                if (c != '"') bare += c;
            return "ORA-02289: sequence does not exist (" + bare + ")";
        }
        return "ORA-00942: table or view does not exist (" + name + ")";
    }
    if (state == "42703") {
        // column "X" does not exist / column P.X does not exist
        std::string name = quotedName(msg);
        // 7 is the length of "column ". In "column P.X does not exist" the search finds position
        // 10, so 10 - 7 = 3 characters are taken: P.X.
        if (name.empty() && startsWith(msg, "column ")) name = msg.substr(7, msg.find(" does not exist") - 7);
        std::string bare;
        for (char c : name)
            if (c != '"') bare += c;
        return "ORA-00904: \"" + bare + "\": invalid identifier";
    }
    // 42883 covers operators as well as functions; operators must be picked out before the next
    // test takes the rest.
    if (state == "42883" && startsWith(msg, "operator does not exist"))
        return "ORA-00932: inconsistent datatypes (" + msg + ")";
    if (state == "42883") {
        // From "function foo(integer) does not exist" the cut at the parenthesis leaves "function
        // foo", and the part after the last space is foo.
        auto paren = msg.find('(');
        std::string name = msg.substr(0, paren);
        auto sp = name.rfind(' ');
        if (sp != std::string::npos) name = name.substr(sp + 1);
        std::string bare;
        for (char c : name)
            if (c != '"') bare += c;
        return "ORA-00904: \"" + bare + "\": invalid identifier";
    }
    if (state == "42804") return "ORA-00932: inconsistent datatypes (" + msg + ")";
    if (state == "22P02" || state == "22018") return "ORA-01722: invalid number (" + msg + ")";
    if (state == "22001") return "ORA-12899: value too large for column (" + msg + ")";
    if (state == "22003") return "ORA-01438: value larger than specified precision allowed for this column";
    if (state == "22012") return "ORA-01476: divisor is equal to zero";
    if (state == "22007" || state == "22008") return "ORA-01843: not a valid date (" + msg + ")";
    if (state == "25P02")
        return "ORA-02067: transaction or savepoint rollback required (an earlier statement of this transaction failed)";
    if (state == "25006") return "ORA-16000: database open for read-only access";
    if (state == "42501") return "ORA-01031: insufficient privileges (" + msg + ")";
    if (state == "28P01" || state == "28000") return "ORA-01017: invalid username/password; logon denied";
    // Catches the remaining codes of class 42, so tests for single 42 codes have to stand above
    // it.
    if (startsWith(state, "42")) return "ORA-00900: invalid SQL statement (" + msg + ")";
    // The state is kept in the text, since nothing else in it identifies an unmapped error.
    return "ORA-00600: internal error in the database server: " + state + " " + msg;
}

}  // namespace korva::dataset::pg_detail
