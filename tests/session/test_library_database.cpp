/*
 * Tests the library when it opens its own connection instead of adopting a host's handle. The
 * fixture rebuilds the library with chosen parameters and a role password, and the first helper
 * call that needs the database then makes it connect. The tests check what follows from that
 * connect: the enabled role, the default company, the error for a wrong password or login, and
 * what the server logs. Two of the tests need a database server and are skipped without one.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <libpq-fe.h>

#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/session/helpers.h"
#include "plant_fixture.h"

using namespace korva::session;

class OwnConnection : public PlantTest {
protected:
    // The library connecting by itself with its design-time parameters, as it
    // does when no host handle was adopted.
    void useOwnConnection(const std::string& defaultCompany, const std::string& rolePassword = kRolePassword) {
        // The old library goes first, so that two never exist at the same time.
        library.reset();
        auto s = settings();
        // The password is captured by value because the library asks for it later, when this
        // function has returned.
        library = std::make_unique<LibraryDatabase>(s, [rolePassword] { return rolePassword; });
        // This is a copy, so the change takes effect only through setParams, which must come
        // before the first connect.
        auto params = library->Database1().params();
        for (auto& p : params)
            if (p.rfind("DEFAULT COMPANY=", 0) == 0) p = "DEFAULT COMPANY=" + defaultCompany;
        library->Database1().setParams(params);
    }
};

TEST_F(OwnConnection, AfterConnectEnablesTheRoleAndSetsTheDefaultCompany) {
    useOwnConnection("2");
    EXPECT_EQ(RetornaEmpresa().toInt(), 2);
    EXPECT_TRUE(library->Database1().connected());
    EXPECT_FALSE(library->Database1().attached());
}

TEST_F(OwnConnection, ANonNumericDefaultCompanyGivesCompanyOne) {
    // The text stands where a number belongs; the connect must still succeed and fall back to
    // company 1.
    useOwnConnection("abc");
    EXPECT_EQ(RetornaEmpresa().toInt(), 1);
}

TEST_F(OwnConnection, AWrongRolePasswordStopsTheConnectWithoutShowingThePassword) {
    useOwnConnection("1", "WRONGPASSWORD");
    try {
        RetornaEmpresa();
        FAIL();
    } catch (const korva::dataset::DatabaseError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("ORA-01979"), std::string::npos);
        // The message may end up on a screen or in a log, so it must name the error without the
        // password that was tried.
        EXPECT_EQ(m.find("WRONGPASSWORD"), std::string::npos);
    }
    // A refused role must not leave a half-ready connection that later calls would take for a good
    // one.
    EXPECT_FALSE(library->Database1().connected());
}

TEST_F(OwnConnection, DesignTimeParametersCarryTheDeploymentSettings) {
    auto params = LibraryDatabase::designTimeParams(settings());
    // The count and both ends are fixed here, so adding or moving a parameter means changing this
    // test too.
    EXPECT_EQ(params.size(), 21u);
    EXPECT_EQ(params.front(), "SERVER NAME=" + file.string());
    EXPECT_EQ(params.back(), "DEFAULT COMPANY=1");
}

// The role is the session's once the password was checked, and only then;
// on the server no statement the server may log carries the password.
TEST_F(OwnConnection, TheRoleIsEnabledByThePasswordAndNeverLogged) {
    if (!server) GTEST_SKIP() << "the embedded engine's role check is tests/erp's";
    const char* logDir = std::getenv("KORVA_PG_TEST_DIR");
    // PostgreSQL applies this setting to sessions that start afterwards, so it has to come before
    // the library connects.
    korva::testsupport::pgAdminExec("ALTER DATABASE " + server->name() + " SET log_statement = 'all'");
    useOwnConnection("1");
    korva::dataset::Query q("Data_Base");
    q.setSql("select korva.session_info('ROLE') papel from dual");
    q.open();
    EXPECT_EQ(q.fieldByName("PAPEL").asString(), "KORVA_USER");
    q.close();
    if (!logDir) return;
    std::ifstream log(std::string(logDir) + "/server.log");
    if (!log) GTEST_SKIP() << "the server's log is not readable here";
    std::stringstream text;
    text << log.rdbuf();
    // Shows that statements were really logged; without this, a missing password in the log would
    // prove nothing.
    EXPECT_NE(text.str().find("KORVA_ROLE_ANSWER"), std::string::npos) << "statement logging was not on";
    EXPECT_EQ(text.str().find(kRolePassword), std::string::npos);
}

// A login without the plant's module role is refused, whatever the
// password: at once when it may not even read the plant's catalogue, by the
// role check when it may.
TEST_F(OwnConnection, ALoginWithoutThePlantsRoleIsRefused) {
    if (!server) GTEST_SKIP() << "accounts exist on the server only";
    struct Case {
        const char* login;
        const char* grants;  // as the owner
        // Part of the expected message; it tells a refusal at the catalogue from one at the role
        // check.
        const char* error;
    };
    const Case cases[] = {
        {"korva_stranger", "", "ORA-01031"},
        {"korva_reader",
         "GRANT SELECT ON public.\"KORVA_CATALOGUE\" TO korva_reader; GRANT USAGE ON SCHEMA \"SYS\" TO korva_reader",
         "ORA-01924"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        korva::testsupport::pgEnsureLogin(c.login);
        // The login may enter the database, so the refusal has to come from the plant's own checks
        // and not from a missing CONNECT right.
        korva::testsupport::pgAdminExec("GRANT CONNECT ON DATABASE " + server->name() + " TO " + c.login);
        if (*c.grants) {
            PGconn* owner = PQconnectdb(server->ownerUri().c_str());
            PQclear(PQexec(owner, c.grants));
            PQfinish(owner);
        }
        // settings() takes the server name from file, so the new address must be in place before
        // useOwnConnection builds the library.
        file = korva::testsupport::pgUriFor(*korva::testsupport::pgTestServer(), server->name(), c.login);
        useOwnConnection("1");
        try {
            RetornaEmpresa();
            // Unlike FAIL, this does not leave the test, so the remaining case still runs.
            ADD_FAILURE() << "connected";
        } catch (const korva::dataset::DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}
