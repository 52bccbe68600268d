// The cutting tests and the cuts' values kept per mix: their tables, and adding them to a plant
// made before them, on either engine. Kept apart so that the plant's other
// upgrade steps and this one change independently.

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

#include "pg_parts.h"
#include "schema_parts.h"
#include "sqlite_util.h"

namespace korva::erp::detail {
namespace {

// Written once in the embedded engine's form and used for both engines; addPgCutTests passes it
// through pgDefinition first. Deleting a mix removes its tests and its values by cascade, and
// deleting a test removes its weights. SEQUENCIAL_PRODUTO carries no foreign key in either table,
// which is what lets MIX_CORTE_VALOR use key 0 for the entry's cost.
constexpr const char* kCutTests = R"SQL(
-- A cutting test of a mix: an entry (a carcass, a quarter) cut and every
-- derived product weighed. Weights in grams. PESO_PERDA_GRAMAS is null when
-- the loss was not weighed.
CREATE TABLE KORVA_PCP__MIX_CORTE_TESTE (
  ID_MIX_CORTE_TESTE INT NOT NULL,
  ID_MIX_CORTE INT NOT NULL,
  DATA_HORA DATE NOT NULL,
  USUARIO TEXT,
  LOTE TEXT,
  PESO_ENTRADA_GRAMAS INTEGER NOT NULL
    CONSTRAINT CK_MIX_CORTE_TESTE_ENTRADA CHECK (PESO_ENTRADA_GRAMAS > 0),
  PESO_PERDA_GRAMAS INTEGER
    CONSTRAINT CK_MIX_CORTE_TESTE_PERDA CHECK (PESO_PERDA_GRAMAS >= 0),
  CONSTRAINT PK_MIX_CORTE_TESTE PRIMARY KEY (ID_MIX_CORTE_TESTE),
  CONSTRAINT FK_MIX_CORTE_TESTE_MIX FOREIGN KEY (ID_MIX_CORTE)
    REFERENCES KORVA_PCP__MIX_CORTE (ID_MIX_CORTE) ON DELETE CASCADE
);
CREATE INDEX IX_MIX_CORTE_TESTE_MIX ON KORVA_PCP__MIX_CORTE_TESTE (ID_MIX_CORTE, ID_MIX_CORTE_TESTE);
CREATE TABLE KORVA_PCP__MIX_CORTE_TESTE_PESO (
  ID_MIX_CORTE_TESTE INT NOT NULL,
  SEQUENCIAL_PRODUTO INTEGER NOT NULL,
  PESO_GRAMAS INTEGER NOT NULL
    CONSTRAINT CK_MIX_CORTE_TESTE_PESO CHECK (PESO_GRAMAS >= 0),
  CONSTRAINT PK_MIX_CORTE_TESTE_PESO PRIMARY KEY (ID_MIX_CORTE_TESTE, SEQUENCIAL_PRODUTO),
  CONSTRAINT FK_MIX_CORTE_TESTE_PESO_TESTE FOREIGN KEY (ID_MIX_CORTE_TESTE)
    REFERENCES KORVA_PCP__MIX_CORTE_TESTE (ID_MIX_CORTE_TESTE) ON DELETE CASCADE
);
-- The cuts' value kept per mix, typed where the plant keeps no price table:
-- cents per kg; SEQUENCIAL_PRODUTO 0 holds the entry's cost.
CREATE TABLE KORVA_PCP__MIX_CORTE_VALOR (
  ID_MIX_CORTE INT NOT NULL,
  SEQUENCIAL_PRODUTO INTEGER NOT NULL,
  CENTAVOS_KG INTEGER NOT NULL
    CONSTRAINT CK_MIX_CORTE_VALOR CHECK (CENTAVOS_KG >= 0),
  CONSTRAINT PK_MIX_CORTE_VALOR PRIMARY KEY (ID_MIX_CORTE, SEQUENCIAL_PRODUTO),
  CONSTRAINT FK_MIX_CORTE_VALOR_MIX FOREIGN KEY (ID_MIX_CORTE)
    REFERENCES KORVA_PCP__MIX_CORTE (ID_MIX_CORTE) ON DELETE CASCADE
);
)SQL";

// addPgCutTests spells the same name out in its SQL, so a change here has to be repeated there.
constexpr const char* kSequence = "KORVA_PCP.SQ_MIX_CORTE_TESTE";

void pgRun(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // The field points into the result, so the text is copied into a string before PQclear
        // frees it.
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        const std::string message = primary ? primary : PQerrorMessage(conn);
        PQclear(r);
        throw std::runtime_error("Adding the cutting tests failed: " + message);
    }
    PQclear(r);
}

}  // namespace

const char* cutTestDefinition() { return kCutTests; }

// Returns true when it added the tables. The test table alone stands for all three, so they have
// to be created together. No transaction is opened here; the caller's is what makes the steps one
// unit.
bool addCutTests(sqlite3* db) {
    Statement has(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'KORVA_PCP__MIX_CORTE_TESTE'");
    if (has.step()) return false;
    exec(db, kCutTests);
    // OR IGNORE passes over a row that would break a constraint, so a name already registered does
    // not stop the upgrade.
    Statement catalogue(db, "INSERT OR IGNORE INTO KORVA_CATALOGUE (NAME, KIND) VALUES (?1, 'SEQUENCE')");
    catalogue.bind(1, kSequence).run();
    Statement sequence(db, "INSERT OR IGNORE INTO KORVA_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES (?1, 0, 1)");
    sequence.bind(1, kSequence).run();
    return true;
}

// Runs in a transaction of its own, so the connection must not be inside one: PostgreSQL only
// warns about a nested BEGIN, and the COMMIT here would end the caller's work.
bool addPgCutTests(pg_conn* conn) {
    pgRun(conn, "BEGIN");
    try {
        // to_regclass yields null for a missing table where a direct query would raise an error
        // and abort the transaction. The inner quotes keep the upper-case names from being folded
        // to lower case.
        PGresult* r = PQexec(conn, "SELECT to_regclass('\"KORVA_PCP\".\"MIX_CORTE_TESTE\"') IS NOT NULL");
        const bool has =
            PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && std::string(PQgetvalue(r, 0, 0)) == "t";
        PQclear(r);
        if (has) {
            pgRun(conn, "COMMIT");
            return false;
        }
        pgRun(conn, pgDefinition(kCutTests));
        // The plant's module role gets its rights on them with the rest of
        // the plant's, in the upgrade step that follows this one.
        pgRun(conn, R"SQL(
CREATE SEQUENCE IF NOT EXISTS "KORVA_PCP"."SQ_MIX_CORTE_TESTE" START 1;
INSERT INTO public."KORVA_CATALOGUE" ("NAME", "KIND") VALUES ('KORVA_PCP.SQ_MIX_CORTE_TESTE', 'SEQUENCE')
  ON CONFLICT DO NOTHING;
)SQL");
        pgRun(conn, "COMMIT");
    } catch (...) {
        // The outcome of the ROLLBACK is not checked, so that the first error is the one the
        // caller sees.
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
    return true;
}

}  // namespace korva::erp::detail
