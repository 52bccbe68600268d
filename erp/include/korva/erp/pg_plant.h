#pragma once
// The plant's ERP database on the multi-user server (PostgreSQL).
//
// The same schemas, tables, constraints, indexes, sequences, error texts and
// demo data as the embedded file: the tables are built from the embedded
// engine's definitions and the rows are copied from a plant built the
// embedded way, so the two never drift apart. Oracle's schemas are the
// server's schemas and every name is upper case ("KORVA_PCP"."MIX_CORTE");
// packages have no counterpart, so KORVA.PKG_KORVA.GET_EMPRESA is the
// function "KORVA"."PKG_KORVA__GET_EMPRESA". Per-session state (company, NLS,
// role, the session rows of KORVA.KORVA_SESSION) belongs to the server
// session. The KORVA_USER password is checked against a salted bcrypt hash.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "korva/erp/plant_database.h"

struct pg_conn;

namespace korva::erp {

// Whether the database holds no table, view, sequence or routine of its own
// (what a plant may be created in or copied into).
bool isEmptyPgDatabase(pg_conn* conn);

// Creates the stand-in in an empty database, in one transaction: schema,
// stored routines, role password and, if asked, the demo data. Throws
// std::runtime_error (nothing is left behind) when the database is not empty
// or anything fails. The connecting user must be allowed to create schemas
// and the pgcrypto extension (the database owner is).
void createPgPlantDatabase(pg_conn* conn, const CreateOptions& options);

// Moves a plant's embedded file into an empty database, in one transaction:
// schema and routines as above, then every row of every table, then the
// sequences where the file left them. The role password is set anew (the
// file's hash is of another kind). Refuses a database that is not empty.
void copyPlantToPg(sqlite3* source, pg_conn* target, const std::string& rolePassword);

// The server role of the plant's workstations: korva_user_<database>, made
// by --init and --copy (or by the server's administrator beforehand when the
// owner may not create roles), kept in the setting MODULE_ROLE. Every plant
// of a server has its own; the module still names it KORVA_USER.
std::string modulePgRoleName(const std::string& database);
// The module role of the plant at conn (empty for a plant of an earlier kind).
std::string pgModuleRole(pg_conn* conn);

// Brings a plant made by an earlier version up to this one, in one
// transaction, and says what it added: the history table, the plant's own
// module role with its rights (a plant of the shared KORVA_USER role), the
// role password's verifier (stored anew from rolePassword when it is of an
// earlier kind), the guarded session routines and the server's triggers.
std::vector<std::string> upgradePgPlantDatabase(pg_conn* conn, const std::string& rolePassword);

// Stores the verifier of the KORVA_USER role password (bcrypt, cost 12); the
// clear text never reaches the server.
void setPgRolePassword(pg_conn* conn, const std::string& password);

// Enables the module role in this server session by answering the server's
// challenge with the role password: no statement carries the clear text.
// Throws on a wrong password (ORA-01979) or a login without the plant's
// role (ORA-01924).
void enablePgModuleRole(pg_conn* conn, const std::string& password);
void setPgServerClockOffset(pg_conn* conn, double days);

}  // namespace korva::erp
