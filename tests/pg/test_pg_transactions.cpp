// The module's transaction on the server: a save either stores everything
// and says so, or says it failed and stores nothing, keeping the edits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/dataset/update_sql.h"
#include "pg_session.h"
#include "pg_test_database.h"

using korva::Variant;
using korva::dataset::DatabaseError;
using korva::dataset::Query;
using korva::dataset::runInTransaction;
using korva::testsupport::PgSession;
using korva::testsupport::PgTestDatabase;

namespace {

// LISTA: 60 rows, CODIGO unique, checked at the commit. A list dividing by
// ID - 30 fails on its second page.
constexpr const char* kTable =
    "CREATE TABLE \"KORVA_PCP\".\"LISTA\"(\"ID\" bigint PRIMARY KEY,"
    " \"CODIGO\" bigint NOT NULL CONSTRAINT \"UK_LISTA_CODIGO\" UNIQUE DEFERRABLE INITIALLY DEFERRED);"
    "INSERT INTO \"KORVA_PCP\".\"LISTA\" SELECT i, i"
    " FROM generate_series(1, 60) i";
// Without an order by, the rows come as they were stored: ids 1 to 29 divide normally and id 30
// divides by zero, so the query opens and fails only while being read on.
constexpr const char* kFailsOnSecondPage = "select id, 100 / (id - 30) q from korva_pcp.lista";

// Session a does the saving; b looks from outside, so it sees only what a has committed, and can
// kill a's connection.
class PgTransactions : public ::testing::Test {
protected:
    void SetUp() override {
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        plant = std::make_unique<PgTestDatabase>(true);
        // The driver's saves over tables of the test's own: as the plant's
        // owner, who may make them (a station may not).
        a = std::make_unique<PgSession>("Grava_A", plant->ownerUri());
        b = std::make_unique<PgSession>("Grava_B", plant->ownerUri());
        korva::testsupport::runNative(b->native(), kTable);
        updates.modifySQL = {"update korva_pcp.lista set codigo = :codigo where id = :old_id"};
    }
    // Runs after a skipped SetUp too, when the pointers are still null. The sessions go before the
    // database, since PostgreSQL does not normally drop one that is in use.
    void TearDown() override {
        a.reset();
        b.reset();
        plant.reset();
    }
    std::string codigo(int id) {
        return b->text("select codigo from korva_pcp.lista where id = " + std::to_string(id));
    }
    std::string count(const std::string& where) {
        return b->text("select count(*) from korva_pcp.lista where " + where);
    }
    static void readToTheEnd(Query& q) {
        while (!q.eof()) q.next();
    }
    std::unique_ptr<PgTestDatabase> plant;
    std::unique_ptr<PgSession> a, b;
    // Queries hold its address in updateObject, so it belongs to the fixture and outlives the
    // queries of each test.
    korva::dataset::UpdateSQL updates;
};

// What goes wrong inside the save, after the edit was applied.
struct SaveFault {
    const char* name;
    // Called inside the transaction; self is the saving session, other the one outside it.
    std::function<void(PgSession& self, PgSession& other)> fault;
    const char* starts;  // the error the save ends with
};

// The refused commit comes from giving row 3 the code of row 2: the deferred constraint lets the
// update pass and objects only at the commit. In the case after it, raw PQexec aborts the
// transaction unseen by the driver, and PostgreSQL answers COMMIT there with a plain ROLLBACK, not
// an error, so the save must notice that itself.
TEST_F(PgTransactions, ASaveThatDidNotCommitRaisesStoresNothingAndKeepsTheEdits) {
    const SaveFault cases[] = {
        {"a later page of a list fails",
         [](PgSession& self, PgSession&) {
             auto q = self.open(kFailsOnSecondPage);
             readToTheEnd(*q);
         },
         "ORA-01476"},
        {"the server refuses the commit",
         [](PgSession& self, PgSession&) { self.exec("update korva_pcp.lista set codigo = 2 where id = 3"); },
         "ORA-00001"},
        {"the transaction failed behind the driver's back",
         [](PgSession& self, PgSession&) { PQclear(PQexec(self.native(), "SELECT 1 / 0")); }, "ORA-02091"},
        {"the connection is killed", [](PgSession& self, PgSession& other) { self.killFrom(other); }, "ORA-03113"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = a->open("select id, codigo from korva_pcp.lista where id = 1");
        q->cachedUpdates = true;
        q->updateObject = &updates;
        q->edit();
        // 1001 lies outside the codes 1 to 60, so the edit itself never breaks the unique
        // constraint.
        q->fieldByName("CODIGO").setValue(Variant(std::int64_t{1001}));
        q->post();
        std::string error = "(no error)";
        try {
            runInTransaction(a->db, [&] {
                q->applyUpdates();
                c.fault(*a, *b);
            });
        } catch (const DatabaseError& e) {
            error = e.what();
        }
        EXPECT_EQ(error.substr(0, 9), c.starts) << error;
        EXPECT_FALSE(a->db.inTransaction());
        EXPECT_EQ(codigo(1), "1");
        // Row 3 is written by the fault of the second case; that write must be undone along with
        // the edit.
        EXPECT_EQ(codigo(3), "3");
        EXPECT_TRUE(q->updatesPending());
        // Saved again once nothing goes wrong: the edits were kept whole.
        runInTransaction(a->db, [&] { q->applyUpdates(); });
        // Drops the pending edits, so it comes only after the transaction has committed; earlier,
        // a failed commit would lose them.
        q->commitUpdates();
        EXPECT_EQ(codigo(1), "1001");
        // Puts row 1 back for the next case, which again expects to find code 1.
        a->exec("update korva_pcp.lista set codigo = 1 where id = 1");
    }
}

// A statement refused inside the module's transaction undoes only itself.
struct RefusedRead {
    const char* name;
    std::function<void(PgSession&)> read;
};

// PostgreSQL by itself refuses every further statement after an error in a transaction, so the
// second insert and the commit succeed only if the failed read is undone alone.
TEST_F(PgTransactions, AReadRefusedInsideTheTransactionLeavesTheOtherWritesToCommit) {
    const RefusedRead cases[] = {
        {"a query that does not open", [](PgSession& s) { s.open("select * from korva_pcp.nao_existe"); }},
        {"a later page of a list",
         [](PgSession& s) {
             auto q = s.open(kFailsOnSecondPage);
             readToTheEnd(*q);
         }},
    };
    // Starts above the 60 stored rows: the first case inserts 101 and 102, the second 103 and 104.
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a->db.startTransaction();
        a->exec("insert into korva_pcp.lista (id, codigo) values (:id, :id)", {{"id", Variant(++id)}});
        EXPECT_THROW(c.read(*a), DatabaseError);
        a->exec("insert into korva_pcp.lista (id, codigo) values (:id, :id)", {{"id", Variant(++id)}});
        a->db.commit();
        EXPECT_EQ(count("id in (" + std::to_string(id - 1) + ", " + std::to_string(id) + ")"), "2");
    }
}

// The list is opened after the delete and read to its end only after the rollback, which closes a
// cursor opened in that transaction. It must still give 58 rows, without 2 and 30, while the table
// itself has row 2 again.
TEST_F(PgTransactions, AListReadInsideARolledBackTransactionKeepsWhatItShowed) {
    a->db.startTransaction();
    a->exec("delete korva_pcp.lista where id = 2");
    auto list = a->open("select id from korva_pcp.lista where id <> 30 order by id");
    a->db.rollback();
    std::vector<std::int64_t> expected;
    for (int i = 1; i <= 60; ++i)
        if (i != 2 && i != 30) expected.push_back(i);
    EXPECT_EQ(PgSession::keys(*list), expected);
    EXPECT_EQ(count("id = 2"), "1");
}

}  // namespace
