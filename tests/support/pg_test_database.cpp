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

void adminExec(const std::string& sql) {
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

// Kept for the whole run (never destroyed): the handler that drops the
// template runs at exit, after ordinary statics are gone.
const std::string& demoTemplate() {
    static const std::string* name = [] {
        auto* n = new std::string("korva_demo_" + std::to_string(getpid()));
        adminExec("DROP DATABASE IF EXISTS " + *n);
        adminExec("CREATE DATABASE " + *n + " TEMPLATE template0 ENCODING 'UTF8'");
        PGconn* c = PQconnectdb(pgUriFor(*pgTestServer(), *n).c_str());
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
                adminExec("DROP DATABASE IF EXISTS " + demoTemplate() + " WITH (FORCE)");
            } catch (...) {}
        });
        return n;
    }();
    return *name;
}

}  // namespace

std::optional<std::string> pgTestServer() {
    const char* uri = std::getenv("KORVA_PG_TEST_URI");
    if (!uri || !*uri) return std::nullopt;
    return std::string(uri);
}

bool pgEngineSelected() {
    const char* e = std::getenv("KORVA_TEST_ENGINE");
    return e && std::string(e) == "postgresql";
}

std::string pgUriFor(const std::string& server, const std::string& database) {
    // postgresql:///postgres?host=... : replace the path's database name.
    auto scheme = server.find("://");
    auto slash = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    auto query = server.find('?', slash);
    if (slash == std::string::npos) return server + "/" + database;
    return server.substr(0, slash + 1) + database + (query == std::string::npos ? "" : server.substr(query));
}

PgTestDatabase::PgTestDatabase(bool demoPlant) {
    static std::atomic<int> counter{0};
    name_ = "korva_t_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    adminExec("DROP DATABASE IF EXISTS " + name_);
    adminExec("CREATE DATABASE " + name_ + " TEMPLATE " + (demoPlant ? demoTemplate() : std::string("template0")) +
              " ENCODING 'UTF8'");
    uri_ = pgUriFor(*pgTestServer(), name_);
}

PgTestDatabase::~PgTestDatabase() {
    try {
        adminExec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {}
}

}  // namespace korva::testsupport
