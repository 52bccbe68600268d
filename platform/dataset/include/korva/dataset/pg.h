#pragma once
// The multi-user server: PostgreSQL through libpq.
//
// Names: every name the adapter sends is quoted, unquoted Oracle names in
// upper case, so the server's objects carry upper-case names
// ("KORVA_PCP"."MIX_CORTE") and result columns come back named as on Oracle.
//
// Rows: a query is a server-side cursor read in pages, declared WITH HOLD.
// Outside the module's own transaction the driver opens a read transaction
// for it and commits it as soon as no list needs it: every open cursor read
// to its end, the module writes or starts its own transaction, or the program
// is about to wait for a person (Database::endReadTransactions). From then
// on the server holds the rows the cursor has still to hand out, as they were
// when the list was opened: a list read across commits, its own or other
// sessions', never skips or repeats a row; opened again it reads what they
// committed. A cursor declared inside the module's transaction is held by
// its commit; a rollback first reads it to its end, so the list keeps what
// it showed.
//
// Transactions: inside the module's transaction every statement, the pages
// of lists included, runs under a savepoint, so a failure undoes only
// itself. A commit is believed only when the server says COMMIT; a
// transaction the server gave up, or lost with the connection, refuses to
// commit and waits for the caller's rollback.
//
// Losing the server: TCP keepalives and a statement timeout bound every wait.
// After a lost connection the next action connects again (outside a
// transaction), sends the session settings and runs the reconnect handler;
// a list that was being read says it must be read again.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korva/dataset/driver.h"

struct pg_conn;

namespace korva::dataset {

// Whether a SERVER NAME designates a PostgreSQL server: a postgresql:// or
// postgres:// URI, or libpq keywords ("host=... dbname=...").
bool isPostgresServerName(const std::string& serverName);

// The libpq keywords for a SERVER NAME: the address's own; client_encoding
// UTF8; sslmode=require for a server reached over the network when the
// address names no mode; TCP keepalives and tcp_user_timeout. An address
// that is not valid or carries a password is refused with a message that
// never repeats it.
std::vector<std::pair<std::string, std::string>> pgConnectionKeywords(const std::string& serverName);

// Connects from a database's parameter list: SERVER NAME (URI or keywords),
// USER NAME and PASSWORD (passed to libpq apart from any text that could be
// shown), LOCK TIMEOUT (seconds a statement waits for a row another session
// holds: 10 when absent, 0.1 to 3600), STATEMENT TIMEOUT (seconds any
// statement may run: 300 when absent, 1 to 86400) and ROWSET SIZE (rows of
// the first page, 20). A setting out of its bounds or not a number is an
// error naming it. The session settings the adapter relies on are pinned
// (standard_conforming_strings, DateStyle, search_path, extra_float_digits,
// client_encoding), whatever the server's defaults.
std::shared_ptr<Connection> openPostgres(const std::vector<std::string>& params);

// The libpq handle behind a connection opened by openPostgres (null for other
// engines): for the server stand-in, the copy tool and tests.
pg_conn* nativePgHandle(Connection& connection);

// Reloads the names the adapter must know (schemas, stored routines,
// sequences) after the stand-in created them on this connection.
void reloadPgCatalogue(Connection& connection);

// What the connection did: cursors declared, pages fetched, reconnections.
struct PgCursorCounts {
    std::size_t declared = 0;
    std::size_t pages = 0;
    std::size_t reconnected = 0;
};
PgCursorCounts pgCursorCounts(Connection& connection);

}  // namespace korva::dataset
