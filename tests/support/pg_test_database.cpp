#include "pg_test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "demo_plant.h"
#include "korva/erp/pg_plant.h"

namespace korva::testsupport {
namespace {

void ensureAccounts() {
    static const bool done = [] {
        pgEnsureLogin(kPgOwner);
        pgEnsureLogin(kPgStation);
        return true;
    }();
    (void)done;
}

// The plant's module role, made by the administrator as a plant's
// administrator does; the station holds it.
std::string makeModuleRole(const std::string& database) {
    const std::string role = korva::erp::modulePgRoleName(database);
    pgAdminExec("DROP ROLE IF EXISTS " + role);
    pgAdminExec("CREATE ROLE " + role + " NOLOGIN");
    pgAdminExec("GRANT " + role + " TO " + kPgStation);
    return role;
}

void dropRole(const std::string& role) {
    try {
        pgAdminExec("DROP ROLE IF EXISTS " + role);
    } catch (...) {}
}

// Kept for the whole run (never destroyed): the handler that drops the
// template runs at exit, after ordinary statics are gone.
const std::string& demoTemplate() {
    static const std::string* name = [] {
        ensureAccounts();
        auto* n = new std::string("korva_demo_" + std::to_string(getpid()));
        pgAdminExec("DROP DATABASE IF EXISTS " + *n);
        pgAdminExec("CREATE DATABASE " + *n + " OWNER " + kPgOwner + " TEMPLATE template0 ENCODING 'UTF8'");
        makeModuleRole(*n);
        PGconn* c = PQconnectdb(pgUriFor(*pgTestServer(), *n, kPgOwner).c_str());
        try {
            if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
            korva::erp::createPgPlantDatabase(c, {kRolePassword, true});
        } catch (...) {
            PQfinish(c);
            throw;
        }
        PQfinish(c);
        std::atexit([] {
            try {
                pgAdminExec("DROP DATABASE IF EXISTS " + demoTemplate() + " WITH (FORCE)");
            } catch (...) {}
            dropRole(korva::erp::modulePgRoleName(demoTemplate()));
        });
        return n;
    }();
    return *name;
}

}  // namespace

void pgAdminExec(const std::string& sql) {
    const auto server = pgTestServer();
    if (!server) throw std::runtime_error("no test server (KORVA_PG_TEST_URI)");
    PGconn* c = PQconnectdb(server->c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::string m = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test server: " + m);
    }
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string m = ok ? "" : PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error(sql + ": " + m);
}

void pgEnsureLogin(const std::string& login) {
    // Test programs start side by side and race for the login.
    pgAdminExec("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '" + login +
                "') THEN BEGIN CREATE ROLE " + login +
                " LOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END; END IF; END $$");
}

std::optional<std::string> pgTestServer() {
    const char* uri = std::getenv("KORVA_PG_TEST_URI");
    if (!uri || !*uri) return std::nullopt;
    return std::string(uri);
}

bool pgEngineSelected() {
    const char* e = std::getenv("KORVA_TEST_ENGINE");
    return e && std::string(e) == "postgresql";
}

namespace {
// A program run for the server with no server to run on skips as a whole,
// before any fixture starts: a fixture that went on after its base's skip
// would fail on the missing server instead.
class ServerRequired : public ::testing::Environment {
public:
    void SetUp() override {
        if (pgEngineSelected() && !pgTestServer()) GTEST_SKIP() << kNoTestServerSkip;
    }
};
[[maybe_unused]] ::testing::Environment* const serverRequired =
    ::testing::AddGlobalTestEnvironment(new ServerRequired);
}  // namespace

std::string pgUriFor(const std::string& server, const std::string& database, const std::string& user) {
    // postgresql:///postgres?host=...&user=... : replace the path's database
    // name and the user.
    auto scheme = server.find("://");
    auto slash = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash == std::string::npos) return server + "/" + database + (user.empty() ? "" : "?user=" + user);
    auto query = server.find('?', slash);
    std::string params = query == std::string::npos ? "" : server.substr(query + 1);
    if (!user.empty()) {
        std::string kept;
        std::size_t start = 0;
        while (start <= params.size() && !params.empty()) {
            auto end = params.find('&', start);
            const std::string item = params.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!item.empty() && item.rfind("user=", 0) != 0) kept += (kept.empty() ? "" : "&") + item;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        params = kept + (kept.empty() ? "" : "&") + "user=" + user;
    }
    return server.substr(0, slash + 1) + database + (params.empty() ? "" : "?" + params);
}

PgTestDatabase::PgTestDatabase(bool demoPlant) {
    static std::atomic<int> counter{0};
    ensureAccounts();
    name_ = "korva_t_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    const std::string source = demoPlant ? demoTemplate() : std::string("template0");
    pgAdminExec("DROP DATABASE IF EXISTS " + name_);
    pgAdminExec("CREATE DATABASE " + name_ + " OWNER " + kPgOwner + " TEMPLATE " + source + " ENCODING 'UTF8'");
    // A copy of the demo plant keeps the demo plant's role; an empty
    // database gets its own for the plant a test makes in it.
    if (!demoPlant) role_ = makeModuleRole(name_);
    ownerUri_ = pgUriFor(*pgTestServer(), name_, kPgOwner);
    stationUri_ = pgUriFor(*pgTestServer(), name_, kPgStation);
    uri_ = demoPlant ? stationUri_ : ownerUri_;
}

PgTestDatabase::~PgTestDatabase() {
    try {
        pgAdminExec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {}
    if (!role_.empty()) dropRole(role_);
}

}  // namespace korva::testsupport
