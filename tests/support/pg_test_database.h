#pragma once
// Databases on the throwaway PostgreSQL server that the test command starts
// (scripts/pg-test-cluster.sh exports its address as KORVA_PG_TEST_URI).

#include <optional>
#include <string>

namespace korva::testsupport {

// The server's address, or nothing when no test server runs (the tests that
// need one then skip).
std::optional<std::string> pgTestServer();

// Whether this test program runs against PostgreSQL: KORVA_TEST_ENGINE is
// "postgresql" (the test command registers such programs a second time).
bool pgEngineSelected();

// A new, empty database for the running test, dropped when it goes.
class PgTestDatabase {
public:
    // demoPlant: a copy of the demo plant (built once per program) instead of
    // an empty database.
    explicit PgTestDatabase(bool demoPlant);
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const std::string& uri() const { return uri_; }
    const std::string& name() const { return name_; }

private:
    std::string name_, uri_;
};

// The URI of the server with another database in it.
std::string pgUriFor(const std::string& server, const std::string& database);

}  // namespace korva::testsupport
