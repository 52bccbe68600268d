#pragma once
// Pieces of the PostgreSQL stand-in.

#include <string>

namespace korva::erp::detail {

// Engine tables (DUAL, catalogue, settings), the session table and every
// stored routine, as one script; schemas exist already.
const char* pgSystemObjects();

// What keeps a workstation to its own session and rights: the session's
// enabled role, its password challenge, the session rows' sweep, the rights
// and history routines. Idempotent: run after the rows of a new plant are in,
// and again by every upgrade.
const char* pgGuardedObjects();

// public.korva_session_key(), the key of the session table's rows; created
// before the session table, and replaced in older plants by the upgrade.
const char* pgSessionKeyFunction();

// One table definition of the embedded engine written for PostgreSQL.
std::string pgDefinition(const std::string& sqliteDefinition);

}  // namespace korva::erp::detail
