#pragma once
// Databases on the throwaway PostgreSQL server that the test command starts
// (scripts/pg-test-cluster.sh exports its address as KORVA_PG_TEST_URI).
//
// Accounts as a plant has them: the server's administrator (the address's
// user) creates the databases and the plants' module roles; the owner login
// creates, copies and upgrades a plant; the station login holds only the
// plant's module role and is what the module runs as.

#include <optional>
#include <string>

namespace korva::testsupport {

inline constexpr const char* kPgOwner = "korva_owner";
inline constexpr const char* kPgStation = "korva_station";

// What a program run for the server prints when there is no server: all its
// cases are skipped (the test registration marks the run skipped on it).
inline constexpr const char* kNoTestServerSkip = "postgresql run skipped: no test server (KORVA_PG_TEST_URI)";

// The server's address, or nothing when no test server runs (the tests that
// need one then skip).
std::optional<std::string> pgTestServer();

// Whether this test program runs against PostgreSQL: KORVA_TEST_ENGINE is
// "postgresql" (the test command registers such programs a second time).
bool pgEngineSelected();

// Runs statements as the server's administrator; a failure throws.
void pgAdminExec(const std::string& sql);

// A new database for the running test, owned by the owner login, dropped when
// it goes. Its module role exists (the administrator made it) and the station
// login holds it.
class PgTestDatabase {
public:
    // demoPlant: a copy of the demo plant (built once per program) instead of
    // an empty database.
    explicit PgTestDatabase(bool demoPlant);
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    // The station's address for a plant; the owner's for an empty database
    // (which only the owner fills).
    const std::string& uri() const { return uri_; }
    const std::string& ownerUri() const { return ownerUri_; }
    const std::string& stationUri() const { return stationUri_; }
    const std::string& name() const { return name_; }

private:
    std::string name_, uri_, ownerUri_, stationUri_, role_;
};

// The URI of the server with another database in it, as the given login
// (the address's own when empty).
std::string pgUriFor(const std::string& server, const std::string& database, const std::string& user = "");

// Creates a login (no rights of its own) unless it exists.
void pgEnsureLogin(const std::string& login);

}  // namespace korva::testsupport
