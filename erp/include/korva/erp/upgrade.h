#pragma once
// Brings a plant created by an earlier version up to the schema of this one.
// Only what can be added without touching the plant's rows is added: the cut
// mixes' history table and its sequence, and the indexes a newer version
// declares (a title-sorted product search walks them instead of sorting the
// catalogue). Idempotent: a plant already up to date is left as it is.

#include <sqlite3.h>

#include <string>
#include <vector>

struct pg_conn;

namespace korva::erp {

// Each adds what is missing (nothing when anything fails, with
// std::runtime_error) and returns what it added ("index IX_...", "table
// KORVA_PCP.MIX_CORTE_HISTORICO"). On the embedded engine all in one
// transaction; on the server the plant's objects and rights and the indexes
// in one each. The server's plant may need the KORVA_USER role password to
// store its verifier anew (upgradePgPlantDatabase).
std::vector<std::string> upgradePlant(sqlite3* db);
std::vector<std::string> upgradePgPlant(pg_conn* conn, const std::string& rolePassword);

}  // namespace korva::erp
