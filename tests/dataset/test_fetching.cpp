// Rows are read from the engine only when someone looks at them.
#include "fixture.h"
#include "korva/dataset/row_cache.h"

using namespace korva::dataset;
using korva::Variant;

namespace {

// A cursor over n generated rows that counts what was read.
class CountingCursor : public Cursor {
public:
    explicit CountingCursor(int n) : n_(n), cols_{{"ID", FieldType::Integer}} {}
    const std::vector<ColumnInfo>& columns() const override { return cols_; }
    bool next(std::vector<Variant>& row) override {
        if (read_ >= n_) return false;
        row = {Variant(++read_)};
        return true;
    }
    int read_ = 0;

private:
    int n_;
    std::vector<ColumnInfo> cols_;
};

}  // namespace

TEST(RowCache, ReadsNoRowBeyondTheOneAskedFor) {
    auto owned = std::make_unique<CountingCursor>(1000);
    CountingCursor* c = owned.get();
    RowCache cache(std::move(owned));
    EXPECT_TRUE(cache.ensure(0));
    EXPECT_EQ(c->read_, 1);
    EXPECT_TRUE(cache.ensure(45));
    EXPECT_EQ(c->read_, 46);
    EXPECT_EQ(cache.at(45)->values[0].toInt(), 46);
    EXPECT_EQ(cache.prefetch(10), 10u);
    EXPECT_EQ(c->read_, 56);
    EXPECT_FALSE(cache.ensure(5000));
    EXPECT_TRUE(cache.exhausted());
    EXPECT_EQ(cache.fetched(), 1000u);
}

TEST(RowCache, InsertedAndRemovedRowsShiftIndexesButNotTheFetchCount) {
    RowCache cache(std::make_unique<CountingCursor>(3));
    ASSERT_TRUE(cache.ensure(1));
    auto extra = std::make_shared<Record>();
    extra->id = cache.nextId();
    cache.insert(1, extra);
    EXPECT_EQ(cache.indexOf(extra->id), 1);
    EXPECT_EQ(cache.at(2)->values[0].toInt(), 2);
    cache.remove(0);
    EXPECT_EQ(cache.indexOf(extra->id), 0);
    cache.fetchAll();
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.fetched(), 3u);
}

class Fetching : public DatasetTest {};

TEST_F(Fetching, OpeningALargeQueryReadsOnlyTheFirstRow) {
    fillRows(50000);
    auto q = query("select id, name from korva.t order by name");
    q->open();
    EXPECT_EQ(q->fetchedFromEngine(), 1u);
    EXPECT_FALSE(q->allRowsFetched());
    EXPECT_EQ(q->recordCount(), 50000u);  // the one operation that reads to the end
    EXPECT_TRUE(q->allRowsFetched());
}

TEST_F(Fetching, ReadingTwoRowsReadsTwoRows) {
    fillRows(50000);
    auto q = query("select * from korva.t where name like '%0001%' order by id");
    q->open();
    q->next();
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(q->fetchedFromEngine(), 2u);
    EXPECT_TRUE(q->locate({"ID"}, {Variant(1)}));
    EXPECT_EQ(q->fetchedFromEngine(), 2u);
}

TEST_F(Fetching, NavigationFlagsFollowThePlatformRules) {
    fillRows(2);
    auto q = query("select id from korva.t order by id");
    q->open();
    EXPECT_TRUE(q->bof());
    EXPECT_FALSE(q->eof());
    q->next();
    EXPECT_EQ(q->recNo(), 2);
    q->next();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->recNo(), 2);
    q->prior();
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    auto b = q->bookmark();
    q->last();
    q->gotoBookmark(b);
    EXPECT_EQ(q->fieldByName("id").asInteger(), 1);

    auto empty = query("select id from korva.t where 1 = 0");
    empty->open();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->bof() && empty->eof());
    EXPECT_EQ(empty->recNo(), 0);
    EXPECT_TRUE(empty->fieldByName("ID").isNull());
}

// A list read only as far as it is shown must not keep this connection on
// the database as it was when the list opened: once another connection has
// committed, this one still writes (a sequence's next value, a statement, a
// transaction), and the list still gives every row it held.
TEST_F(Fetching, AListReadInPartLetsThisConnectionWriteAfterAnotherOnesCommit) {
    fillRows(300);
    auto list = query("select id from korva.t order by id");
    list->open();
    ASSERT_FALSE(list->allRowsFetched());
    auto other = openConnection({"SERVER NAME=" + serverName()});
    other->execute({"update korva.t set name = 'OUTRA ESTACAO' where id = 300", {}});

    auto next = query("select korva.sq_t.nextval valor from dual");
    next->open();
    EXPECT_FALSE(next->fieldByName("VALOR").isNull());
    auto update = query("update korva.t set amount = 7 where id = 1");
    update->execSQL();
    db->startTransaction();
    auto insert = query("insert into korva.t (id, name) values (301, 'NOVA')");
    insert->execSQL();
    db->commit();

    std::vector<std::int64_t> ids;
    for (; !list->eof(); list->next()) ids.push_back(list->fieldByName("ID").asInteger());
    // The server's list may show the row added since; the rows it held stay.
    ASSERT_GE(ids.size(), 300u);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids[299], 300);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KORVA__T WHERE AMOUNT = 7 OR ID = 301 OR NAME = 'OUTRA ESTACAO'"), "3");
}
