#pragma once
// The embedded engine: one SQLite file per plant, in WAL mode, with foreign
// keys on and the Oracle dialect functions registered.

#include <memory>
#include <string>

#include "korva/dataset/driver.h"

struct sqlite3;

namespace korva::dataset {

// Opens the file; create=true allows a file that does not exist yet.
std::shared_ptr<Connection> openSqlite(const std::string& path, bool create = false);

// The engine handle behind a connection opened by openSqlite (null for other
// engines). For the server stand-in and for tests that look under the layer.
sqlite3* nativeHandle(Connection& connection);

// How many statements the connection prepared: tests use it to prove that a
// text was translated and prepared once.
std::size_t preparedStatementCount(Connection& connection);

// How many translated texts the connection keeps (bounded).
std::size_t translationsHeld(Connection& connection);

}  // namespace korva::dataset
