#pragma once
#include <string>

struct sqlite3;

namespace korva::dataset::sqlite_detail {

// Turns an engine error into the server's own message form
// ("ORA-00001: unique constraint (...) violated"), which the ERP's message
// table knows how to explain to a user.
std::string oracleMessage(sqlite3* db, int extendedCode, const std::string& engineMessage,
                          const std::string& statementText);

}  // namespace korva::dataset::sqlite_detail
