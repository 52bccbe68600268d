// Lists on the server read across commits: the exact sequence of keys a
// list hands out, compared with what the server held when it was opened.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "pg_session.h"
#include "pg_test_database.h"

using korva::dataset::Database;
using korva::testsupport::PgSession;
using korva::testsupport::PgTestDatabase;
using korva::testsupport::runNative;

namespace {

constexpr int kRows = 300;
constexpr int kReadBefore = 50;  // the first page (21 rows) and the second (42) begun

class PgLists : public ::testing::Test {
protected:
    void SetUp() override {
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        plant = std::make_unique<PgTestDatabase>(true);
        // The driver's lists over a table of the test's own: as the plant's
        // owner, who may make one (a station may not).
        a = std::make_unique<PgSession>("Lista_A", plant->ownerUri());
        b = std::make_unique<PgSession>("Lista_B", plant->ownerUri());
        // ORDEM sorts the other way round from ID: a list by ORDEM meets
        // changes of its sort key.
        runNative(b->native(),
                  "CREATE TABLE \"KORVA_PCP\".\"LISTA\"(\"ID\" bigint PRIMARY KEY, \"ORDEM\" bigint NOT NULL)");
        fill();
    }
    void fill() {
        runNative(b->native(), "INSERT INTO \"KORVA_PCP\".\"LISTA\" SELECT i, 1000 - i FROM generate_series(1, " +
                                   std::to_string(kRows) + ") i");
    }
    void TearDown() override {
        a.reset();
        b.reset();
        plant.reset();
    }
    std::unique_ptr<PgTestDatabase> plant;
    std::unique_ptr<PgSession> a, b;
};

// A change made while a list is read part of the way.
struct ListCase {
    const char* name;
    const char* order;  // the list's ORDER BY
    std::function<void(PgSession& same, PgSession& other)> change;
};

void onSameSession(PgSession& s, const std::vector<std::string>& statements) {
    s.db.startTransaction();
    for (const auto& sql : statements) s.exec(sql);
    s.db.commit();
}

TEST_F(PgLists, AListReadAcrossACommitHandsOutEveryRowItStartedWithOnceInOrder) {
    const ListCase cases[] = {
        {"a row already read deleted, same session", "id",
         [](PgSession& s, PgSession&) { onSameSession(s, {"delete korva_pcp.lista where id = 5"}); }},
        {"a mix deleted before and after the position", "id",
         [](PgSession& s, PgSession&) {
             onSameSession(s, {"delete korva_pcp.lista where id in (3, 10, 49, 51, 200)"});
         }},
        {"a row inserted in front", "id",
         [](PgSession& s, PgSession&) { onSameSession(s, {"insert into korva_pcp.lista (id, ordem) values (0, 0)"}); }},
        {"sort keys moved across the position", "ordem",
         [](PgSession& s, PgSession&) {
             onSameSession(s, {"update korva_pcp.lista set ordem = 1 where id = 250",
                               "update korva_pcp.lista set ordem = 5000 where id = 290"});
         }},
        {"another session's commit", "id",
         [](PgSession&, PgSession& other) {
             other.exec("delete korva_pcp.lista where id < 20");
             other.exec("insert into korva_pcp.lista (id, ordem) values (-1, 2000)");
         }},
        {"the program waited for a person, then another session's commit", "id",
         [](PgSession&, PgSession& other) {
             Database::endReadTransactions();
             other.exec("delete korva_pcp.lista where id in (2, 60)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sql = std::string("select id from korva_pcp.lista order by ") + c.order + ", id";
        const std::vector<std::int64_t> atStart = PgSession::keys(*a->open(sql));
        ASSERT_EQ(atStart.size(), static_cast<std::size_t>(kRows));

        auto list = a->open(sql);
        std::vector<std::int64_t> read;
        for (int i = 0; i < kReadBefore; ++i, list->next()) read.push_back(list->field(0).asInteger());
        c.change(*a, *b);
        for (; !list->eof(); list->next()) read.push_back(list->field(0).asInteger());
        EXPECT_EQ(read, atStart);
        EXPECT_FALSE(a->db.inTransaction());
        // Opened again, the list reads what was committed.
        EXPECT_EQ(PgSession::keys(*a->open(sql)), PgSession::keys(*b->open(sql)));

        // The next case starts from the same rows.
        runNative(b->native(), "TRUNCATE \"KORVA_PCP\".\"LISTA\"");
        fill();
    }
}

TEST_F(PgLists, ALeftListHoldsNoTransactionOnceTheProgramWaitsForAPerson) {
    auto list = a->open("select id from korva_pcp.lista order by id");
    auto inTransaction = [&] { return PQtransactionStatus(a->native()) != PQTRANS_IDLE; };
    EXPECT_TRUE(inTransaction());  // the first page read, the list's transaction still open
    Database::endReadTransactions();
    EXPECT_FALSE(inTransaction());
    list->moveBy(100);  // later pages come from the rows the server holds
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(list->field(0).asInteger(), 101);
}

}  // namespace
