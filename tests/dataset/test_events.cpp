// Every public operation of a query raises its events in one fixed order.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/update_sql.h"

using namespace korva::dataset;

namespace {

// There is no default case, so a compiler can warn when a state is added. The final return serves
// only values outside the enumeration.
const char* stateName(DataSetState s) {
    switch (s) {
        case DataSetState::Inactive: return "Inactive";
        case DataSetState::Browse: return "Browse";
        case DataSetState::Edit: return "Edit";
        case DataSetState::Insert: return "Insert";
    }
    return "?";
}

// Each event with the state the query is in when it runs ("AfterPost@Browse"):
// a handler of an after-event must find the operation finished.
struct Recorder {
    std::vector<std::string> seen;
    // Replaces the query's handlers, so events raised before this call leave no trace in seen.
    void attach(Query& q) {
        // Takes an event's name and gives back its handler. The state is read from the query when
        // the handler runs, not when it is installed, which is what makes "AfterPost@Browse"
        // meaningful.
        auto rec = [this](const char* name) {
            return [this, name](Query& qq) { seen.push_back(std::string(name) + "@" + stateName(qq.state())); };
        };
        q.BeforeOpen = rec("BeforeOpen");
        q.AfterOpen = rec("AfterOpen");
        q.BeforeClose = rec("BeforeClose");
        q.AfterClose = rec("AfterClose");
        q.BeforeInsert = rec("BeforeInsert");
        q.AfterInsert = rec("AfterInsert");
        q.OnNewRecord = rec("OnNewRecord");
        q.BeforeEdit = rec("BeforeEdit");
        q.AfterEdit = rec("AfterEdit");
        q.BeforePost = rec("BeforePost");
        q.AfterPost = rec("AfterPost");
        q.BeforeCancel = rec("BeforeCancel");
        q.AfterCancel = rec("AfterCancel");
        q.BeforeDelete = rec("BeforeDelete");
        q.AfterDelete = rec("AfterDelete");
        q.BeforeScroll = rec("BeforeScroll");
        q.AfterScroll = rec("AfterScroll");
    }
};

using Steps = std::function<void(Query&)>;
using Names = std::vector<std::string>;

// One row of the table below. Only the events raised by action are compared with expected; an
// empty list means the operation must raise none.
struct EventCase {
    const char* name;
    int rows;      // rows in the table before the query opens
    Steps before;  // brings the query into the state the case starts from
    Steps action;
    Names expected;
};

}  // namespace

class EventOrder : public DatasetTest {};

// Runs each case on a fresh table and a fresh query, and compares the whole sequence, so a
// missing, extra or misplaced event fails as well as one raised in the wrong state.
TEST_F(EventOrder, EachOperationRaisesItsEventsInOrder) {
    // For the cases that start from a query not yet opened.
    auto none = [](Query&) {};
    // Makes a real change. A bare edit() leaves the record untouched, and the two are treated
    // differently when another operation follows: the changed record is posted, the untouched one
    // cancelled.
    auto editName = [](Query& q) {
        q.edit();
        q.fieldByName("NAME").setValue("CHANGED");
    };
    // The states: an after-event sees the operation finished (AfterPost and
    // AfterCancel in Browse, AfterInsert in Insert, AfterClose Inactive).
    const Names insertEvents = {"BeforeInsert@Browse", "BeforeScroll@Browse", "OnNewRecord@Insert",
                                "AfterInsert@Insert", "AfterScroll@Insert"};
    // Takes the first list by value, so the shared insertEvents stays as it is. Two post events
    // followed by the five of an insert give seven.
    auto then = [](Names a, const Names& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const EventCase cases[] = {
        {"open",
         2,
         none,
         [](Query& q) { q.open(); },
         {"BeforeOpen@Inactive", "AfterOpen@Browse", "AfterScroll@Browse"}},
        {"open empty", 0, none, [](Query& q) { q.open(); }, {"BeforeOpen@Inactive", "AfterOpen@Browse"}},
        {"close",
         2,
         [](Query& q) { q.open(); },
         [](Query& q) { q.close(); },
         {"BeforeClose@Browse", "AfterClose@Inactive"}},
        {"insert", 2, [](Query& q) { q.open(); }, [](Query& q) { q.insert(); }, insertEvents},
        {"append", 2, [](Query& q) { q.open(); }, [](Query& q) { q.append(); }, insertEvents},
        {"insert over a changed record posts it first", 2,
         [&](Query& q) {
             q.open();
             editName(q);
         },
         [](Query& q) { q.insert(); }, then({"BeforePost@Edit", "AfterPost@Browse"}, insertEvents)},
        {"insert over an untouched edit cancels it first", 2,
         [](Query& q) {
             q.open();
             // Nothing is set after this edit, so the insert that follows has nothing to post and
             // cancels.
             q.edit();
         },
         [](Query& q) { q.insert(); }, then({"BeforeCancel@Edit", "AfterCancel@Browse"}, insertEvents)},
        {"edit", 2, [](Query& q) { q.open(); }, [](Query& q) { q.edit(); }, {"BeforeEdit@Browse", "AfterEdit@Edit"}},
        {"edit on an empty query inserts", 0, [](Query& q) { q.open(); }, [](Query& q) { q.edit(); }, insertEvents},
        {"edit while editing",
         2,
         [](Query& q) {
             q.open();
             // Already in Edit, so the second edit() does nothing and raises nothing.
             q.edit();
         },
         [](Query& q) { q.edit(); },
         {}},
        {"post",
         2,
         [&](Query& q) {
             q.open();
             editName(q);
         },
         [](Query& q) { q.post(); },
         {"BeforePost@Edit", "AfterPost@Browse"}},
        {"post of an insert",
         2,
         [](Query& q) {
             q.open();
             q.insert();
             // NAME stays null, which the table itself would refuse. The post still succeeds
             // because it goes only to the cache.
             q.fieldByName("ID").setValue(9);
         },
         [](Query& q) { q.post(); },
         {"BeforePost@Insert", "AfterPost@Browse"}},
        {"post in browse", 2, [](Query& q) { q.open(); }, [](Query& q) { q.post(); }, {}},
        {"cancel edit",
         2,
         [](Query& q) {
             q.open();
             // Cancelling an edit stays on the same record and so raises no scroll event, unlike
             // cancelling an insert, which returns to another record and raises AfterScroll.
             q.edit();
         },
         [](Query& q) { q.cancel(); },
         {"BeforeCancel@Edit", "AfterCancel@Browse"}},
        {"cancel insert",
         2,
         [](Query& q) {
             q.open();
             q.insert();
         },
         [](Query& q) { q.cancel(); },
         {"BeforeCancel@Insert", "AfterCancel@Browse", "AfterScroll@Browse"}},
        {"delete",
         2,
         [](Query& q) { q.open(); },
         [](Query& q) { q.remove(); },
         {"BeforeDelete@Browse", "BeforeScroll@Browse", "AfterDelete@Browse", "AfterScroll@Browse"}},
        {"delete while editing",
         2,
         [&](Query& q) {
             q.open();
             // The pending change is dropped with the record: neither post nor cancel events
             // appear, and BeforeDelete still sees Edit.
             editName(q);
         },
         [](Query& q) { q.remove(); },
         {"BeforeDelete@Edit", "BeforeScroll@Edit", "AfterDelete@Browse", "AfterScroll@Browse"}},
        {"delete while inserting cancels",
         2,
         [](Query& q) {
             q.open();
             // A record never posted has nothing to delete, so remove acts as a cancel and raises
             // no delete events.
             q.insert();
         },
         [](Query& q) { q.remove(); },
         {"BeforeCancel@Insert", "AfterCancel@Browse", "AfterScroll@Browse"}},
        {"next",
         2,
         [](Query& q) { q.open(); },
         [](Query& q) { q.next(); },
         {"BeforeScroll@Browse", "AfterScroll@Browse"}},
        {"next past the end",
         1,
         [](Query& q) { q.open(); },
         [](Query& q) { q.next(); },
         {"BeforeScroll@Browse", "AfterScroll@Browse"}},
        {"next posts a changed record",
         2,
         [&](Query& q) {
             q.open();
             // The post must finish before the move: AfterPost comes in Browse, ahead of
             // BeforeScroll.
             editName(q);
         },
         [](Query& q) { q.next(); },
         {"BeforePost@Edit", "AfterPost@Browse", "BeforeScroll@Browse", "AfterScroll@Browse"}},
        {"first",
         2,
         [](Query& q) {
             q.open();
             // Moves off the first record, so that first() has somewhere to go.
             q.next();
         },
         [](Query& q) { q.first(); },
         {"BeforeScroll@Browse", "AfterScroll@Browse"}},
        {"last",
         2,
         [](Query& q) { q.open(); },
         [](Query& q) { q.last(); },
         {"BeforeScroll@Browse", "AfterScroll@Browse"}},
        {"locate found",
         2,
         [](Query& q) { q.open(); },
         [](Query& q) { q.locate({"ID"}, {korva::Variant(2)}); },
         {"BeforeScroll@Browse", "AfterScroll@Browse"}},
        {"locate not found",
         2,
         [](Query& q) { q.open(); },
         [](Query& q) { q.locate({"ID"}, {korva::Variant(9)}); },
         {"BeforeScroll@Browse"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases differ in how many rows they need, so the table is emptied and filled again for
        // each.
        sql("DELETE FROM KORVA__T");
        fillRows(c.rows);
        auto q = query("select id, name from korva.t order by id");
        // Posts and deletes then stay in the cache, and no update object is needed.
        q->cachedUpdates = true;
        // Runs before the recorder is attached, so the events of the preparation are not counted.
        c.before(*q);
        Recorder r;
        r.attach(*q);
        c.action(*q);
        EXPECT_EQ(r.seen, c.expected);
    }
}

// An exception from BeforePost reaches the caller of post, and nothing enters the log. The record
// stays in Edit with its values, so filling in NAME is enough for the second post to go through.
TEST_F(EventOrder, AbortInBeforePostRefusesTheStoreAndKeepsTheEdit) {
    fillRows(1);
    auto q = query("select id, name from korva.t");
    q->cachedUpdates = true;
    q->open();
    q->BeforePost = [](Query& qq) {
        if (qq.fieldByName("NAME").isNull()) throw korva::Abort();
    };
    q->edit();
    // Makes NAME null, the condition the handler refuses.
    q->fieldByName("NAME").clear();
    EXPECT_THROW(q->post(), korva::Abort);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_FALSE(q->updatesPending());
    q->fieldByName("NAME").setValue("OK");
    q->post();
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_TRUE(q->updatesPending());
}

// A before-handler runs while nothing has changed yet, so throwing there leaves both position and
// state as they were. This holds for an ordinary exception as well as for Abort, and its type
// reaches the caller unchanged.
TEST_F(EventOrder, BeforeHandlerThatThrowsStopsTheOperation) {
    fillRows(2);
    auto q = query("select id, name from korva.t order by id");
    q->open();
    q->BeforeScroll = [](Query&) { throw korva::Abort(); };
    EXPECT_THROW(q->next(), korva::Abort);
    EXPECT_EQ(q->recNo(), 1);
    // An empty handler is simply not called, which leaves BeforeEdit as the only one that can stop
    // the next operation.
    q->BeforeScroll = nullptr;
    q->BeforeEdit = [](Query&) { throw std::runtime_error("no"); };
    EXPECT_THROW(q->edit(), std::runtime_error);
    EXPECT_EQ(q->state(), DataSetState::Browse);
}
