// Every public operation of a query raises its events in one fixed order.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/update_sql.h"

using namespace korva::dataset;

namespace {

struct Recorder {
    std::vector<std::string> seen;
    void attach(Query& q) {
        auto rec = [this](const char* name) { return [this, name](Query&) { seen.push_back(name); }; };
        q.beforeOpen = rec("beforeOpen");
        q.afterOpen = rec("afterOpen");
        q.beforeClose = rec("beforeClose");
        q.afterClose = rec("afterClose");
        q.beforeInsert = rec("beforeInsert");
        q.afterInsert = rec("afterInsert");
        q.onNewRecord = rec("onNewRecord");
        q.beforeEdit = rec("beforeEdit");
        q.afterEdit = rec("afterEdit");
        q.beforePost = rec("beforePost");
        q.afterPost = rec("afterPost");
        q.beforeCancel = rec("beforeCancel");
        q.afterCancel = rec("afterCancel");
        q.beforeDelete = rec("beforeDelete");
        q.afterDelete = rec("afterDelete");
        q.beforeScroll = rec("beforeScroll");
        q.afterScroll = rec("afterScroll");
    }
};

using Steps = std::function<void(Query&)>;
using Names = std::vector<std::string>;

struct Case {
    const char* name;
    int rows;       // rows in the table before the query opens
    Steps before;   // brings the query into the state the case starts from
    Steps action;
    Names expected;
};

}  // namespace

class EventOrder : public DatasetTest {};

TEST_F(EventOrder, EachOperationRaisesItsEventsInOrder) {
    auto none = [](Query&) {};
    auto editName = [](Query& q) {
        q.edit();
        q.fieldByName("NAME").setValue("CHANGED");
    };
    const Case cases[] = {
        {"open", 2, none, [](Query& q) { q.open(); }, {"beforeOpen", "afterOpen", "afterScroll"}},
        {"open empty", 0, none, [](Query& q) { q.open(); }, {"beforeOpen", "afterOpen"}},
        {"close", 2, [](Query& q) { q.open(); }, [](Query& q) { q.close(); }, {"beforeClose", "afterClose"}},
        {"insert", 2, [](Query& q) { q.open(); }, [](Query& q) { q.insert(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"append", 2, [](Query& q) { q.open(); }, [](Query& q) { q.append(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"insert over a changed record posts it first", 2, [&](Query& q) { q.open(); editName(q); },
         [](Query& q) { q.insert(); },
         {"beforePost", "afterPost", "beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"insert over an untouched edit cancels it first", 2, [](Query& q) { q.open(); q.edit(); },
         [](Query& q) { q.insert(); },
         {"beforeCancel", "afterCancel", "beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"edit", 2, [](Query& q) { q.open(); }, [](Query& q) { q.edit(); }, {"beforeEdit", "afterEdit"}},
        {"edit on an empty query inserts", 0, [](Query& q) { q.open(); }, [](Query& q) { q.edit(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"edit while editing", 2, [](Query& q) { q.open(); q.edit(); }, [](Query& q) { q.edit(); }, {}},
        {"post", 2, [&](Query& q) { q.open(); editName(q); }, [](Query& q) { q.post(); }, {"beforePost", "afterPost"}},
        {"post in browse", 2, [](Query& q) { q.open(); }, [](Query& q) { q.post(); }, {}},
        {"cancel edit", 2, [](Query& q) { q.open(); q.edit(); }, [](Query& q) { q.cancel(); },
         {"beforeCancel", "afterCancel"}},
        {"cancel insert", 2, [](Query& q) { q.open(); q.insert(); }, [](Query& q) { q.cancel(); },
         {"beforeCancel", "afterCancel", "afterScroll"}},
        {"delete", 2, [](Query& q) { q.open(); }, [](Query& q) { q.remove(); },
         {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {"delete while inserting cancels", 2, [](Query& q) { q.open(); q.insert(); }, [](Query& q) { q.remove(); },
         {"beforeCancel", "afterCancel", "afterScroll"}},
        {"next", 2, [](Query& q) { q.open(); }, [](Query& q) { q.next(); }, {"beforeScroll", "afterScroll"}},
        {"next past the end", 1, [](Query& q) { q.open(); }, [](Query& q) { q.next(); }, {"beforeScroll", "afterScroll"}},
        {"next posts a changed record", 2, [&](Query& q) { q.open(); editName(q); }, [](Query& q) { q.next(); },
         {"beforePost", "afterPost", "beforeScroll", "afterScroll"}},
        {"first", 2, [](Query& q) { q.open(); q.next(); }, [](Query& q) { q.first(); }, {"beforeScroll", "afterScroll"}},
        {"last", 2, [](Query& q) { q.open(); }, [](Query& q) { q.last(); }, {"beforeScroll", "afterScroll"}},
        {"locate found", 2, [](Query& q) { q.open(); },
         [](Query& q) { q.locate({"ID"}, {korva::Variant(2)}); }, {"beforeScroll", "afterScroll"}},
        {"locate not found", 2, [](Query& q) { q.open(); },
         [](Query& q) { q.locate({"ID"}, {korva::Variant(9)}); }, {"beforeScroll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM KORVA__T");
        fillRows(c.rows);
        auto q = query("select id, name from korva.t order by id");
        q->cachedUpdates = true;
        c.before(*q);
        Recorder r;
        r.attach(*q);
        c.action(*q);
        EXPECT_EQ(r.seen, c.expected);
    }
}

TEST_F(EventOrder, AbortInBeforePostRefusesTheStoreAndKeepsTheEdit) {
    fillRows(1);
    auto q = query("select id, name from korva.t");
    q->cachedUpdates = true;
    q->open();
    q->beforePost = [](Query& qq) {
        if (qq.fieldByName("NAME").isNull()) throw korva::Abort();
    };
    q->edit();
    q->fieldByName("NAME").clear();
    EXPECT_THROW(q->post(), korva::Abort);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_FALSE(q->updatesPending());
    q->fieldByName("NAME").setValue("OK");
    q->post();
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_TRUE(q->updatesPending());
}

TEST_F(EventOrder, BeforeHandlerThatThrowsStopsTheOperation) {
    fillRows(2);
    auto q = query("select id, name from korva.t order by id");
    q->open();
    q->beforeScroll = [](Query&) { throw korva::Abort(); };
    EXPECT_THROW(q->next(), korva::Abort);
    EXPECT_EQ(q->recNo(), 1);
    q->beforeScroll = nullptr;
    q->beforeEdit = [](Query&) { throw std::runtime_error("no"); };
    EXPECT_THROW(q->edit(), std::runtime_error);
    EXPECT_EQ(q->state(), DataSetState::Browse);
}
