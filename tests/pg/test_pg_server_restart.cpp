// A server stopped and started again under a running module, on a cluster of
// the test's own (the shared test server keeps serving the other tests).

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/dataset/update_sql.h"
#include "korva/widgets/application.h"
#include "gui_support.h"
#include "pg_session.h"
#include "pg_test_database.h"

using korva::Variant;
using korva::dataset::DatabaseError;
using korva::testsupport::PgSession;

namespace {

const std::string kScript = std::string(KORVA_SOURCE_DIR) + "/scripts/pg-test-cluster.sh";

// A cluster of its own, removed when the test ends.
struct OwnCluster {
    OwnCluster() {
        FILE* out = ::popen((kScript + " start").c_str(), "r");
        char line[1024];
        while (out && std::fgets(line, sizeof line, out)) {
            std::string l(line);
            auto value = [&](const char* name) {
                const std::string prefix = std::string("export ") + name + "='";
                return l.rfind(prefix, 0) == 0 ? l.substr(prefix.size(), l.rfind('\'') - prefix.size()) : "";
            };
            if (auto d = value("KORVA_PG_TEST_DIR"); !d.empty()) dir = d;
            if (auto u = value("KORVA_PG_TEST_URI"); !u.empty()) uri = u;
        }
        if (out) ::pclose(out);
    }
    ~OwnCluster() {
        if (!dir.empty()) run("stop");
    }
    bool run(const char* what) { return std::system((kScript + " " + what + " '" + dir + "'").c_str()) == 0; }
    std::string dir, uri;
};

TEST(PgServerRestart, TheNextActionConnectsAgainTheListIsReadAgainAndTheEditsWait) {
    using korva::dataset::kReadInterruptedCode;
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    OwnCluster cluster;
    ASSERT_FALSE(cluster.uri.empty()) << "the test's own cluster did not start";
    korva::testsupport::runNative(cluster.uri,
                                  "CREATE TABLE \"LISTA\"(\"ID\" bigint PRIMARY KEY, \"NOME\" text NOT NULL);"
                                  "INSERT INTO \"LISTA\" SELECT i, 'N' || i FROM generate_series(1, 100) i");
    PgSession s("Reinicio", cluster.uri);
    korva::dataset::UpdateSQL updates;
    updates.modifySQL = {"update lista set nome = :nome where id = :old_id"};
    auto editor = s.open("select id, nome from lista where id = 7");
    editor->cachedUpdates = true;
    editor->updateObject = &updates;
    editor->edit();
    editor->fieldByName("NOME").setValue(Variant("ALTERADO"));
    editor->post();
    auto list = s.open("select id from lista order by id");
    list->moveBy(30);  // two pages read, the rest to come
    // A list holding an edit of its own, read as far.
    auto edited = s.open("select id, nome from lista order by id");
    edited->cachedUpdates = true;
    edited->updateObject = &updates;
    edited->edit();
    edited->fieldByName("NOME").setValue(Variant("EDITADO"));
    edited->post();
    edited->moveBy(30);
    korva::dataset::Database::endReadTransactions();

    ASSERT_TRUE(cluster.run("halt"));
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    try {
        korva::dataset::runInTransaction(s.db, [&] { editor->applyUpdates(); });
    } catch (const DatabaseError& e) {
        error = e.what();
    }
    EXPECT_EQ(error.substr(0, 4), "ORA-") << error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_TRUE(editor->updatesPending());
    EXPECT_TRUE(editor->updatesPending());
    EXPECT_THROW(list->moveBy(60), DatabaseError);  // the server does not answer

    ASSERT_TRUE(cluster.run("resume"));
    korva::dataset::runInTransaction(s.db, [&] { editor->applyUpdates(); });
    editor->commitUpdates();
    EXPECT_EQ(korva::testsupport::runNative(cluster.uri, "SELECT \"NOME\" FROM \"LISTA\" WHERE \"ID\" = 7"),
              "ALTERADO");
    EXPECT_GE(korva::dataset::pgCursorCounts(s.db.connection()).reconnected, 1u);
    // Connected again, the lists cannot read on from where they were.
    for (auto* q : {list.get(), edited.get()}) {
        try {
            q->moveBy(60);
            ADD_FAILURE() << "read on a cursor the lost session took with it";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.nativeCode(), kReadInterruptedCode) << e.what();
        }
        EXPECT_TRUE(q->readInterrupted());
        EXPECT_EQ(q->recNo(), 31);
    }

    // The list's error, met again and again as a grid paints, reaches the
    // application: once its event is over, the list is read again, staying on
    // its row, and the user is told once. The list with an edit keeps it.
    korva::testsupport::Answers answers;
    auto& app = korva::widgets::Application::instance();
    for (int i = 0; i < 3; ++i)
        app.handleException(
            std::make_exception_ptr(DatabaseError("ORA-01002: fetch out of sequence", kReadInterruptedCode)));
    EXPECT_TRUE(answers.seen.empty()) << "shown inside the event that met the error";
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].kind, korva::widgets::MsgKind::Information);
    EXPECT_NE(answers.texts()[0].find("lida novamente"), std::string::npos) << answers.texts()[0];
    EXPECT_FALSE(list->readInterrupted());
    EXPECT_EQ(list->recNo(), 31);
    list->first();
    std::vector<std::int64_t> expected;
    for (int i = 1; i <= 100; ++i) expected.push_back(i);
    EXPECT_EQ(PgSession::keys(*list), expected);
    EXPECT_TRUE(edited->readInterrupted());
    EXPECT_TRUE(edited->updatesPending());

    // With nothing left to read again, the error is the user's to see.
    app.handleException(
        std::make_exception_ptr(DatabaseError("ORA-01002: fetch out of sequence", kReadInterruptedCode)));
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.texts()[1], "ORA-01002: fetch out of sequence");
}

}  // namespace
