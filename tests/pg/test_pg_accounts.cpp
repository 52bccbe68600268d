// Accounts as a plant runs them on the server: the owner creates, copies and
// upgrades a plant; a station login holds only the plant's module role and
// may do what the module does and nothing else, in its own plant only.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console.h"
#include "demo_plant.h"
#include "korva/erp/pg_plant.h"
#include "pg_test_database.h"

using korva::testsupport::PgTestDatabase;

namespace {

// One server session of a login, with libpq's plain calls.
class Session {
public:
    explicit Session(const std::string& uri) : c_(PQconnectdb(uri.c_str())) {}
    ~Session() { PQfinish(c_); }
    bool connected() const { return PQstatus(c_) == CONNECTION_OK; }
    std::string error() const { return PQerrorMessage(c_); }
    PGconn* handle() const { return c_; }

    // "" when the statement ran; else its SQLSTATE.
    std::string run(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        const auto st = PQresultStatus(r);
        std::string state;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            state = s ? s : "?";
        }
        PQclear(r);
        return state;
    }
    // First value of the first row ("" for none or null); a failure fails the test.
    std::string value(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(c_);
        std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)
                              ? PQgetvalue(r, 0, 0)
                              : "";
        PQclear(r);
        return out;
    }

private:
    PGconn* c_;
};

constexpr const char* kDenied = "42501";

class PgStation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        plant = std::make_unique<PgTestDatabase>(true);
    }
    std::unique_ptr<PgTestDatabase> plant;
};

// What a workstation may not do, even with a console of its own on the
// module's login.
TEST_F(PgStation, IsRefusedWhatTheModuleNeverDoes) {
    Session station(plant->stationUri());
    ASSERT_TRUE(station.connected()) << station.error();
    ASSERT_EQ(station.run("INSERT INTO \"KORVA\".\"KORVA_SESSION\" (\"NAME\", \"C_VALUE\", \"N_VALUE\")"
                          " VALUES ('USUARIO', 'ADMIN', 1)"),
              "");
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case refused[] = {
        {"rewriting the history", "UPDATE \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\" SET \"USUARIO\" = 'OUTRO'"},
        {"deleting the history", "DELETE FROM \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\""},
        {"giving itself rights", "UPDATE \"KORVA\".\"USUARIO_DIREITO\" SET \"NO_INSERT\" = 0"},
        {"adding a rights row",
         "INSERT INTO \"KORVA\".\"USUARIO_DIREITO\" (\"USUARIO\", \"TELA\") VALUES ('NOVO', 'F_MIXCORTE')"},
        {"deleting rights rows", "DELETE FROM \"KORVA\".\"USUARIO_DIREITO\""},
        {"reading every session's rows", "SELECT * FROM \"KORVA\".\"KORVA_SESSION_ROWS\""},
        {"writing a session row of another key",
         "INSERT INTO \"KORVA\".\"KORVA_SESSION_ROWS\" (\"SESSION_KEY\", \"NAME\") VALUES ('1@1', 'USUARIO')"},
        {"reading the enabled roles", "SELECT * FROM public.\"KORVA_SESSION_ROLES\""},
        {"enabling the role by hand",
         "INSERT INTO public.\"KORVA_SESSION_ROLES\" VALUES (public.korva_session_key(), 'KORVA_USER')"},
        {"reading the role challenges", "SELECT * FROM public.\"KORVA_ROLE_CHALLENGES\""},
        {"moving the server's clock",
         "UPDATE public.\"KORVA_SERVER_SETTINGS\" SET \"VALUE\" = '5' WHERE \"NAME\" = 'CLOCK_OFFSET_DAYS'"},
        {"replacing the role password",
         "INSERT INTO public.\"KORVA_SERVER_SETTINGS\" VALUES ('KORVA_USER_PASSWORD_HASH', 'x')"},
        {"changing a product", "UPDATE \"KORVA_VEN\".\"PRODUTO\" SET \"DESCRICAO\" = 'X'"},
        {"changing the catalogue", "DELETE FROM public.\"KORVA_CATALOGUE\""},
        {"creating a table", "CREATE TABLE \"KORVA\".\"OUTRA\" (x int)"},
        {"moving a sequence", "SELECT setval('\"KORVA_PCP\".\"SQ_MIX_CORTE_HISTORICO\"', 1000000)"},
    };
    for (const Case& c : refused) EXPECT_EQ(station.run(c.sql), kDenied) << c.what;

    // What it reads is cut to its due: no verifier, no role by a setting,
    // no rows by a key of its choosing.
    EXPECT_EQ(station.value("SELECT count(*) FROM public.\"KORVA_SERVER_SETTINGS\" WHERE \"NAME\" = "
                            "'KORVA_USER_PASSWORD_HASH'"),
              "0");
    EXPECT_EQ(station.run("SET korva.role = 'KORVA_USER'"), "");
    EXPECT_EQ(station.value("SELECT \"KORVA\".\"SESSION_INFO\"('ROLE')"), "");
    Session other(plant->stationUri());
    ASSERT_TRUE(other.connected()) << other.error();
    const std::string otherKey = other.value("SELECT public.korva_session_key()");
    EXPECT_EQ(station.run("SET korva.session_key = '" + otherKey + "'"), "");
    EXPECT_NE(station.value("SELECT public.korva_session_key()"), otherKey);
    EXPECT_EQ(other.value("SELECT count(*) FROM \"KORVA\".\"KORVA_SESSION\""), "0");
    EXPECT_EQ(station.value("SELECT count(*) FROM \"KORVA\".\"KORVA_SESSION\""), "1");
}

// The history's key, time and user are the server's, whatever the client
// sends: no forged author or date, no key taken ahead of the sequence.
TEST_F(PgStation, HistoryRowsGetKeyTimeAndUserFromTheServer) {
    Session station(plant->stationUri());
    ASSERT_TRUE(station.connected()) << station.error();
    ASSERT_EQ(station.run("INSERT INTO \"KORVA\".\"KORVA_SESSION\" (\"NAME\", \"C_VALUE\", \"N_VALUE\")"
                          " VALUES ('USUARIO', 'OPERADOR', 1)"),
              "");
    const std::string insert =
        "INSERT INTO \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\" (\"ID_MIX_CORTE_HISTORICO\", \"ID_MIX_CORTE\", "
        "\"DATA_HORA\", \"USUARIO\", \"ITEM\", \"OPERACAO\", \"ALTERACAO\") VALUES (";
    ASSERT_EQ(station.run(insert + "999999, 3, '2001-01-01', 'ADMIN', 'M', 'A', 'forjada')"), "");
    ASSERT_EQ(station.run(insert + "nextval('\"KORVA_PCP\".\"SQ_MIX_CORTE_HISTORICO\"'), 3, LOCALTIMESTAMP, "
                                   "'ADMIN', 'M', 'A', 'seguinte')"),
              "");
    EXPECT_EQ(station.value("SELECT count(*) FROM \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\" WHERE "
                            "\"ALTERACAO\" IN ('forjada', 'seguinte') AND (\"ID_MIX_CORTE_HISTORICO\" = 999999"
                            " OR \"USUARIO\" <> 'OPERADOR' OR \"DATA_HORA\" < LOCALTIMESTAMP - INTERVAL '1 hour')"),
              "0");
    EXPECT_EQ(
        station.value("SELECT count(DISTINCT \"ID_MIX_CORTE_HISTORICO\") FROM \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\""
                      " WHERE \"ALTERACAO\" IN ('forjada', 'seguinte')"),
        "2");
}

// Rows of a session that ended go with the next session's rows.
TEST_F(PgStation, RowsOfEndedSessionsAreRemoved) {
    {
        Session gone(plant->stationUri());
        ASSERT_TRUE(gone.connected()) << gone.error();
        ASSERT_EQ(
            gone.run("INSERT INTO \"KORVA\".\"KORVA_SESSION\" (\"NAME\", \"C_VALUE\") VALUES ('TELA', 'F_MIXCORTE')"),
            "");
    }
    Session owner(plant->ownerUri());
    ASSERT_TRUE(owner.connected()) << owner.error();
    // The ended backend leaves the server's list a moment after its client.
    for (int i = 0; i < 50 && owner.value("SELECT count(*) FROM pg_stat_activity WHERE usename = 'korva_station'"
                                          " AND datname = current_database()") != "0";
         ++i)
        owner.run("SELECT pg_sleep(0.05)");
    Session next(plant->stationUri());
    ASSERT_TRUE(next.connected()) << next.error();
    ASSERT_EQ(next.run("INSERT INTO \"KORVA\".\"KORVA_SESSION\" (\"NAME\", \"C_VALUE\") VALUES ('TELA', 'F_MIXCORTE')"),
              "");
    EXPECT_EQ(owner.value("SELECT count(*) FROM \"KORVA\".\"KORVA_SESSION_ROWS\""), "1");
}

// The rights table's key is the one the look-up folds to.
TEST_F(PgStation, RightsKeysAreUniqueWhateverTheirCase) {
    Session owner(plant->ownerUri());
    ASSERT_TRUE(owner.connected()) << owner.error();
    const std::string tela =
        owner.value("SELECT \"TELA\" FROM \"KORVA\".\"USUARIO_DIREITO\" WHERE \"USUARIO\" = 'CONSULTA' LIMIT 1");
    ASSERT_FALSE(tela.empty());
    EXPECT_EQ(
        owner.run("INSERT INTO \"KORVA\".\"USUARIO_DIREITO\" (\"USUARIO\", \"TELA\") VALUES ('consulta', lower('" +
                  tela + "'))"),
        "23505");
}

// Two plants on one server: a station of one can do nothing in the other.
TEST(PgTwoPlants, AStationReachesOnlyItsOwnPlant) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    PgTestDatabase a(false), b(false);
    for (const PgTestDatabase* p : {&a, &b}) {
        Session owner(p->ownerUri());
        ASSERT_TRUE(owner.connected()) << owner.error();
        korva::erp::createPgPlantDatabase(owner.handle(), {korva::testsupport::kRolePassword, false});
    }
    korva::testsupport::pgEnsureLogin("korva_station_a");
    korva::testsupport::pgAdminExec("GRANT " + korva::erp::modulePgRoleName(a.name()) + " TO korva_station_a");
    const auto server = *korva::testsupport::pgTestServer();
    Session own(korva::testsupport::pgUriFor(server, a.name(), "korva_station_a"));
    ASSERT_TRUE(own.connected()) << own.error();
    EXPECT_EQ(own.value("SELECT count(*) FROM \"KORVA\".\"USUARIO_DIREITO\""), "0");
    Session foreign(korva::testsupport::pgUriFor(server, b.name(), "korva_station_a"));
    EXPECT_FALSE(foreign.connected());
    EXPECT_NE(foreign.error().find("permission denied for database"), std::string::npos) << foreign.error();
    // Were CONNECT given back to everyone, plant A's role still holds nothing in B.
    Session ownerB(b.ownerUri());
    EXPECT_EQ(
        ownerB.value("SELECT count(*) FROM (SELECT has_table_privilege('" + korva::erp::modulePgRoleName(a.name()) +
                     "', c.oid, 'SELECT,INSERT,UPDATE,DELETE') p FROM pg_class c JOIN pg_namespace n ON n.oid = "
                     "c.relnamespace WHERE n.nspname LIKE 'KORVA%' AND c.relkind IN ('r', 'v')) t WHERE p"),
        "0");
    korva::testsupport::pgAdminExec("DROP ROLE korva_station_a");
}

// --copy moves a plant's own tables only: a file that names another table
// (here the server's role catalogue) is refused and leaves nothing behind.
TEST(PgCopyOwnTables, AFileNamingAnyOtherTableIsRefused) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    const auto file = korva::testsupport::freshDemoPlant("korva-copy-foreign");
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            c, "CREATE TABLE pg_catalog__pg_authid (rolname TEXT); INSERT INTO pg_catalog__pg_authid VALUES ('x')",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(c);
    PgTestDatabase target(false);
    ::setenv("KORVA_ROLE_PASSWORD", korva::testsupport::kRolePassword, 1);
    korva::tools::ConsoleOptions o;
    o.copyFrom = file.string();
    o.dbPath = target.ownerUri();
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(korva::tools::runConsole(o, in, out, err), 1);
    EXPECT_NE(err.str().find("pg_catalog__pg_authid"), std::string::npos) << err.str();
    Session owner(target.ownerUri());
    EXPECT_TRUE(korva::erp::isEmptyPgDatabase(owner.handle()));
    std::filesystem::remove_all(file.parent_path());
}

// --init as an owner that may not create roles, before the administrator
// made the plant's role: it says which statement to run, and leaves nothing.
TEST(PgInit, WithoutThePlantsRoleSaysWhatTheAdministratorRuns) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    PgTestDatabase target(false);
    const std::string role = korva::erp::modulePgRoleName(target.name());
    korva::testsupport::pgAdminExec("DROP ROLE " + role);
    ::setenv("KORVA_ROLE_PASSWORD", korva::testsupport::kRolePassword, 1);
    korva::tools::ConsoleOptions o;
    o.init = true;
    o.dbPath = target.ownerUri();
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(korva::tools::runConsole(o, in, out, err), 1);
    EXPECT_NE(err.str().find("CREATE ROLE \"" + role + "\" NOLOGIN"), std::string::npos) << err.str();
    Session owner(target.ownerUri());
    EXPECT_TRUE(korva::erp::isEmptyPgDatabase(owner.handle()));
    korva::testsupport::pgAdminExec("CREATE ROLE " + role + " NOLOGIN");
}

// A plant made when every plant of a server shared the role KORVA_USER (with
// an older, weaker password hash and the history written by the client) is
// brought to its own role by --upgrade; the shared role keeps nothing there
// and the plant's stations run the module.
TEST(PgUpgrade, APlantOfTheSharedRoleGetsItsOwn) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    PgTestDatabase plant(false);
    const std::string role = korva::erp::modulePgRoleName(plant.name());
    korva::testsupport::pgAdminExec(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KORVA_USER') THEN BEGIN"
        " CREATE ROLE \"KORVA_USER\" NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END;"
        " END IF; END $$");
    {
        Session owner(plant.ownerUri());
        ASSERT_TRUE(owner.connected()) << owner.error();
        korva::erp::createPgPlantDatabase(owner.handle(), {korva::testsupport::kRolePassword, true});
        const std::string old =
            "DELETE FROM public.\"KORVA_SERVER_SETTINGS\" WHERE \"NAME\" = 'MODULE_ROLE';"
            "UPDATE public.\"KORVA_SERVER_SETTINGS\" SET \"VALUE\" = public.crypt('" +
            std::string(korva::testsupport::kRolePassword) +
            "', public.gen_salt('bf', 8)) WHERE \"NAME\" = 'KORVA_USER_PASSWORD_HASH';"
            "DROP TRIGGER \"TG_MIX_CORTE_HISTORICO_SERVIDOR\" ON \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\";"
            "DROP INDEX \"KORVA\".\"UK_USUARIO_DIREITO_MAIUSCULAS\";"
            "REVOKE ALL ON ALL TABLES IN SCHEMA \"KORVA\", \"KORVA_PCP\", \"KORVA_VEN\", \"KORVA_FIS\", public FROM " +
            role + ";GRANT CONNECT ON DATABASE " + plant.name() +
            " TO PUBLIC;"
            "GRANT USAGE ON SCHEMA \"KORVA\", \"KORVA_PCP\", \"KORVA_VEN\", \"KORVA_FIS\", \"SYS\" TO \"KORVA_USER\";"
            "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"KORVA\", \"KORVA_PCP\", \"KORVA_VEN\", "
            "\"KORVA_FIS\" TO \"KORVA_USER\";";
        ASSERT_EQ(owner.run(old), "");
    }
    ::setenv("KORVA_ROLE_PASSWORD", korva::testsupport::kRolePassword, 1);
    korva::tools::ConsoleOptions o;
    o.upgrade = true;
    o.dbPath = plant.ownerUri();
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(korva::tools::runConsole(o, in, out, err), 0) << err.str();
    for (const std::string& said : {role, std::string("verifier"), std::string("UK_USUARIO_DIREITO_MAIUSCULAS")})
        EXPECT_NE(out.str().find(said), std::string::npos) << out.str();

    Session owner(plant.ownerUri());
    EXPECT_EQ(owner.value("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                          " WHERE n.nspname LIKE 'KORVA%' AND has_table_privilege('KORVA_USER', c.oid,"
                          " 'SELECT,INSERT,UPDATE,DELETE')"),
              "0");
    EXPECT_EQ(owner.value("SELECT has_database_privilege('KORVA_USER', current_database(), 'CONNECT')"), "f");
    Session station(plant.stationUri());
    ASSERT_TRUE(station.connected()) << station.error();
    korva::erp::enablePgModuleRole(station.handle(), korva::testsupport::kRolePassword);
    EXPECT_EQ(station.value("SELECT \"KORVA\".\"SESSION_INFO\"('ROLE')"), "KORVA_USER");
    EXPECT_EQ(station.run("DELETE FROM \"KORVA_PCP\".\"MIX_CORTE\" WHERE \"ID_MIX_CORTE\" = 3"), "");
    EXPECT_EQ(station.run("UPDATE \"KORVA\".\"USUARIO_DIREITO\" SET \"NO_INSERT\" = 0"), kDenied);
    // Up to date now: a second run adds nothing.
    std::ostringstream again, err2;
    ASSERT_EQ(korva::tools::runConsole(o, in, again, err2), 0) << err2.str();
    EXPECT_EQ(again.str().find(role), std::string::npos) << again.str();
}

}  // namespace
