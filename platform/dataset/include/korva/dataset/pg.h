#pragma once
// The multi-user server: PostgreSQL through libpq.
//
// Names: every name the adapter sends is quoted, unquoted Oracle names in
// upper case, so the server's objects carry upper-case names
// ("KORVA_PCP"."MIX_CORTE") and result columns come back named as on Oracle.
//
// Rows: a query is a server-side cursor read in pages. A cursor lives in a
// transaction; outside the module's own transaction the driver opens a read
// transaction for it and ends it as soon as no cursor needs it (every open
// cursor read to its end, or the module writes or starts its own transaction).
// A cursor whose transaction ended is declared again at its next page and
// moved past the rows it already handed out, so a list stays open across the
// editors' commits and then reads what they committed.

#include <memory>
#include <string>
#include <vector>

#include "korva/dataset/driver.h"

struct pg_conn;

namespace korva::dataset {

// Whether a SERVER NAME designates a PostgreSQL server: a postgresql:// or
// postgres:// URI, or libpq keywords ("host=... dbname=...").
bool isPostgresServerName(const std::string& serverName);

// Connects from a database's parameter list: SERVER NAME (URI or keywords),
// USER NAME and PASSWORD (passed to libpq apart from any text that could be
// shown), LOCK TIMEOUT (seconds a statement waits for a row another session
// holds, 10 when absent) and ROWSET SIZE (rows of the first page, 20).
std::shared_ptr<Connection> openPostgres(const std::vector<std::string>& params);

// The libpq handle behind a connection opened by openPostgres (null for other
// engines): for the server stand-in, the copy tool and tests.
pg_conn* nativePgHandle(Connection& connection);

// Reloads the names the adapter must know (schemas, stored routines,
// sequences) after the stand-in created them on this connection.
void reloadPgCatalogue(Connection& connection);

// How many server-side cursors the connection declared, and how many of them
// again after their transaction ended: tests prove with them that a list
// survives a commit by re-reading.
struct PgCursorCounts {
    std::size_t declared = 0;
    std::size_t redeclared = 0;
};
PgCursorCounts pgCursorCounts(Connection& connection);

}  // namespace korva::dataset
