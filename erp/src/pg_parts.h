#pragma once
// Pieces of the PostgreSQL stand-in.

#include <string>

namespace korva::erp::detail {

// Engine tables (DUAL, catalogue, settings), the session table and every
// stored routine, as one script; schemas exist already.
const char* pgSystemObjects();

// public.korva_session_key(), the key of the session table's rows; created
// before the session table, and replaced in older plants by the upgrade.
const char* pgSessionKeyFunction();

// One table definition of the embedded engine written for PostgreSQL.
std::string pgDefinition(const std::string& sqliteDefinition);

}  // namespace korva::erp::detail
