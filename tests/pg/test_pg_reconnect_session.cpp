// A host's connection lost and back by itself: the library sets the host's
// session up again (its rows and the module role), so the rights, the
// history's user and the settings read on stay those of this session.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "korva/korva_plugin.h"
#include "korva/session/library_database.h"
#include "demo_plant.h"
#include "host_access.h"
#include "pg_test_database.h"

namespace {

using korva::dataset::Query;

std::vector<std::string> sessionOf(korva::dataset::Database& db) {
    std::vector<std::string> out;
    Query q(db.name());
    q.setSql("select name, c_value from korva.korva_session order by n_value");
    q.open();
    for (; !q.eof(); q.next()) out.push_back(q.field(0).asString() + "=" + q.field(1).asString());
    q.setSql("select korva.session_info('ROLE') from dual");
    q.open();
    out.push_back("ROLE=" + q.field(0).asString());
    return out;
}

// With or without the module role enabled by the session before the loss:
// the same comes back.
class PgReconnect : public ::testing::TestWithParam<bool> {};

TEST_P(PgReconnect, TheHostsSessionRowsAndItsRoleComeBackWithTheConnection) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    const bool comPapel = GetParam();
    korva::testsupport::PgTestDatabase plant(true);
    char err[512] = "";
    korva_db* handle = korva_db_open(plant.uri().c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    korva::testsupport::signIn(handle, "OPERADOR", "F_MixCorte");
    {
        korva::session::DeploymentSettings settings;
        settings.serverName = plant.uri();
        korva::session::LibraryDatabase library(settings,
                                                [] { return std::string(korva::testsupport::kRolePassword); });
        auto& db = library.Database1();
        db.attach(handle);
        if (comPapel) library.Database1AfterConnect(db);
        library.keepSessionForReconnect();
        const std::vector<std::string> before = sessionOf(db);
        EXPECT_EQ(before, (std::vector<std::string>{"USUARIO=OPERADOR", "TELA=F_MixCorte",
                                                    comPapel ? "ROLE=KORVA_USER" : "ROLE="}));

        const int pid = PQbackendPID(korva::dataset::nativePgHandle(db.connection()));
        korva::testsupport::pgAdminExec("DO $$ BEGIN PERFORM pg_terminate_backend(" + std::to_string(pid) +
                                        "); END $$");
        try {
            sessionOf(db);  // may be the action that finds the connection lost
        } catch (const korva::dataset::DatabaseError&) {}
        EXPECT_EQ(sessionOf(db), before);
        EXPECT_EQ(korva::dataset::pgCursorCounts(db.connection()).reconnected, 1u);
        db.detach();
    }
    korva_db_close(handle);
}

INSTANTIATE_TEST_SUITE_P(Papel, PgReconnect, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ComOPapel" : "SemOPapel"; });

}  // namespace
