#pragma once
// PostgreSQL errors in the server's message form the module expects
// ("ORA-nnnnn: ..."), so that the error texts and the error dialog work the
// same on both engines.

#include <string>

struct pg_result;
struct pg_conn;

namespace korva::dataset::pg_detail {

// result may be null (the connection failed before a result existed).
// sql is the statement as sent, used to tell a missing sequence from a
// missing table and a deleted parent from a missing one.
std::string oracleMessage(const pg_result* result, const pg_conn* conn, const std::string& sql);

// SQLSTATE of a failed result ("" when none).
std::string sqlState(const pg_result* result);

}  // namespace korva::dataset::pg_detail
