// Every public operation of a query raises its events in one fixed order.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/update_sql.h"

using namespace korva::dataset;

namespace {

const char* stateName(DataSetState s) {
    switch (s) {
    case DataSetState::Inactive: return "Inactive";
    case DataSetState::Browse: return "Browse";
    case DataSetState::Edit: return "Edit";
    case DataSetState::Insert: return "Insert";
    }
    return "?";
}

// Each event with the state the query is in when it runs ("afterPost@Browse"):
// a handler of an after-event must find the operation finished.
struct Recorder {
    std::vector<std::string> seen;
    void attach(Query& q) {
        auto rec = [this](const char* name) {
            return [this, name](Query& qq) { seen.push_back(std::string(name) + "@" + stateName(qq.state())); };
        };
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
    // The states: an after-event sees the operation finished (afterPost and
    // afterCancel in Browse, afterInsert in Insert, afterClose Inactive).
    const Names insertEvents = {"beforeInsert@Browse", "beforeScroll@Browse", "onNewRecord@Insert",
                                "afterInsert@Insert", "afterScroll@Insert"};
    auto then = [](Names a, const Names& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"open", 2, none, [](Query& q) { q.open(); }, {"beforeOpen@Inactive", "afterOpen@Browse", "afterScroll@Browse"}},
        {"open empty", 0, none, [](Query& q) { q.open(); }, {"beforeOpen@Inactive", "afterOpen@Browse"}},
        {"close", 2, [](Query& q) { q.open(); }, [](Query& q) { q.close(); },
         {"beforeClose@Browse", "afterClose@Inactive"}},
        {"insert", 2, [](Query& q) { q.open(); }, [](Query& q) { q.insert(); }, insertEvents},
        {"append", 2, [](Query& q) { q.open(); }, [](Query& q) { q.append(); }, insertEvents},
        {"insert over a changed record posts it first", 2, [&](Query& q) { q.open(); editName(q); },
         [](Query& q) { q.insert(); }, then({"beforePost@Edit", "afterPost@Browse"}, insertEvents)},
        {"insert over an untouched edit cancels it first", 2, [](Query& q) { q.open(); q.edit(); },
         [](Query& q) { q.insert(); }, then({"beforeCancel@Edit", "afterCancel@Browse"}, insertEvents)},
        {"edit", 2, [](Query& q) { q.open(); }, [](Query& q) { q.edit(); }, {"beforeEdit@Browse", "afterEdit@Edit"}},
        {"edit on an empty query inserts", 0, [](Query& q) { q.open(); }, [](Query& q) { q.edit(); }, insertEvents},
        {"edit while editing", 2, [](Query& q) { q.open(); q.edit(); }, [](Query& q) { q.edit(); }, {}},
        {"post", 2, [&](Query& q) { q.open(); editName(q); }, [](Query& q) { q.post(); },
         {"beforePost@Edit", "afterPost@Browse"}},
        {"post of an insert", 2, [](Query& q) { q.open(); q.insert(); q.fieldByName("ID").setValue(9); },
         [](Query& q) { q.post(); }, {"beforePost@Insert", "afterPost@Browse"}},
        {"post in browse", 2, [](Query& q) { q.open(); }, [](Query& q) { q.post(); }, {}},
        {"cancel edit", 2, [](Query& q) { q.open(); q.edit(); }, [](Query& q) { q.cancel(); },
         {"beforeCancel@Edit", "afterCancel@Browse"}},
        {"cancel insert", 2, [](Query& q) { q.open(); q.insert(); }, [](Query& q) { q.cancel(); },
         {"beforeCancel@Insert", "afterCancel@Browse", "afterScroll@Browse"}},
        {"delete", 2, [](Query& q) { q.open(); }, [](Query& q) { q.remove(); },
         {"beforeDelete@Browse", "beforeScroll@Browse", "afterDelete@Browse", "afterScroll@Browse"}},
        {"delete while editing", 2, [&](Query& q) { q.open(); editName(q); }, [](Query& q) { q.remove(); },
         {"beforeDelete@Edit", "beforeScroll@Edit", "afterDelete@Browse", "afterScroll@Browse"}},
        {"delete while inserting cancels", 2, [](Query& q) { q.open(); q.insert(); }, [](Query& q) { q.remove(); },
         {"beforeCancel@Insert", "afterCancel@Browse", "afterScroll@Browse"}},
        {"next", 2, [](Query& q) { q.open(); }, [](Query& q) { q.next(); }, {"beforeScroll@Browse", "afterScroll@Browse"}},
        {"next past the end", 1, [](Query& q) { q.open(); }, [](Query& q) { q.next(); },
         {"beforeScroll@Browse", "afterScroll@Browse"}},
        {"next posts a changed record", 2, [&](Query& q) { q.open(); editName(q); }, [](Query& q) { q.next(); },
         {"beforePost@Edit", "afterPost@Browse", "beforeScroll@Browse", "afterScroll@Browse"}},
        {"first", 2, [](Query& q) { q.open(); q.next(); }, [](Query& q) { q.first(); },
         {"beforeScroll@Browse", "afterScroll@Browse"}},
        {"last", 2, [](Query& q) { q.open(); }, [](Query& q) { q.last(); }, {"beforeScroll@Browse", "afterScroll@Browse"}},
        {"locate found", 2, [](Query& q) { q.open(); },
         [](Query& q) { q.locate({"ID"}, {korva::Variant(2)}); }, {"beforeScroll@Browse", "afterScroll@Browse"}},
        {"locate not found", 2, [](Query& q) { q.open(); },
         [](Query& q) { q.locate({"ID"}, {korva::Variant(9)}); }, {"beforeScroll@Browse"}},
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
