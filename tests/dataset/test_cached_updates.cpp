// Edits stay in a change log until applied; the log is cleared only by
// commitUpdates, so a refused apply loses nothing.
#include "fixture.h"
#include "korva/dataset/errors.h"

using namespace korva::dataset;
using korva::Variant;

namespace {

// Each list holds the lines of one statement, not several statements. The modify sets the key to
// :id but finds the row by :old_id, so a record read with ID 1 and edited to 10 still matches
// "where id = 1". The delete spells the same parameter :OLD_ID; the case makes no difference.
UpdateSQL tableUpdates() {
    UpdateSQL u;
    u.modifySQL = {"update korva.t", "   set id = :id, name = :name, amount = :amount", " where id = :old_id"};
    u.insertSQL = {"insert into korva.t (id, name, amount)", "values (:id, :name, :amount)"};
    u.deleteSQL = {"delete korva.t", " where id = :OLD_ID"};
    return u;
}

}  // namespace

// Gives each test an open query over three rows, standing on ID 1, with posted changes held in the
// cache.
class CachedUpdates : public DatasetTest {
protected:
    // The base SetUp may skip the test, but that only returns here, so the skip is checked before
    // anything else is touched. In that case q stays null, which the reset in TearDown accepts.
    void SetUp() override {
        DatasetTest::SetUp();
        if (IsSkipped()) return;
        fillRows(3);
        q = query("select id, name, amount from korva.t order by id");
        q->cachedUpdates = true;
        q->updateObject = &updates;
        q->open();
    }
    // The query goes first, while what the base fixture set up is still there.
    void TearDown() override {
        q.reset();
        DatasetTest::TearDown();
    }
    // The query keeps a plain pointer to this object. Being declared before q, it is also
    // destroyed after q.
    UpdateSQL updates = tableUpdates();
    std::unique_ptr<Query> q;
};

TEST_F(CachedUpdates, ApplyWritesEveryKindOfChangeWithOldValues) {
    q->edit();
    q->fieldByName("ID").setValue(10);  // the key itself changes: the old key finds the row
    q->fieldByName("NAME").setValue("RENAMED");
    q->post();
    // The edited record keeps its place in the cache although its ID is now 10, so this moves to
    // ID 2 and the remove takes that one.
    q->next();
    q->remove();
    q->append();
    q->fieldByName("ID").setValue(4);
    q->fieldByName("NAME").setValue("NEW");
    q->post();
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "3");  // nothing written yet

    // The order matters: write, make it permanent, and only then clear the log. A failure in
    // either of the first two steps leaves the changes there to apply again.
    db->startTransaction();
    q->applyUpdates();
    db->commit();
    q->commitUpdates();

    EXPECT_FALSE(q->updatesPending());
    // From 1, 2, 3: the edit turns 1 into 10, the delete takes 2 and the append adds 4, which
    // leaves 3, 4 and 10.
    EXPECT_EQ(scalar("SELECT group_concat(ID || ':' || NAME, ',') FROM (SELECT * FROM KORVA__T ORDER BY ID)"),
              "3:ROW 0000003,4:NEW,10:RENAMED");
    // The cache is neither read again nor sorted again, so the record that was ID 1 is still the
    // first, though "order by id" would now put 10 last.
    q->first();
    EXPECT_EQ(q->fieldByName("ID").oldValue().toInt(), 10);  // what was applied is now the data as read
}

TEST_F(CachedUpdates, RefusedApplyKeepsTheLogAndCancelBringsDeletedRecordsBack) {
    q->remove();  // deletes row 1 in the cache
    q->append();
    q->fieldByName("ID").setValue(7);
    q->fieldByName("NAME").setValue("ROW 0000002");  // duplicate name: the database refuses
    q->post();

    db->startTransaction();
    try {
        q->applyUpdates();
        FAIL() << "the unique constraint should refuse the insert";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "ORA-00001: unique constraint (KORVA.T.NAME) violated");
    }
    // The rollback concerns the database only. The cached delete and insert both stay pending
    // until they are cancelled or applied.
    db->rollback();
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "3");

    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    // Cancelling drops the appended record and restores the removed one: 3 - 1 + 1 in the cache
    // goes back to the 3 rows as read.
    EXPECT_EQ(q->recordCount(), 3u);
    q->first();
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 1);  // the deleted record reappears
}

// The log keeps one net change per record, however many times it is posted.
TEST_F(CachedUpdates, ChangesToOneRecordMerge) {
    q->insert();
    q->fieldByName("ID").setValue(50);
    q->fieldByName("NAME").setValue("TEMP");
    q->post();
    q->edit();
    q->fieldByName("NAME").setValue("TEMP 2");
    q->post();
    q->remove();  // inserted and deleted before reaching the database: nothing to write
    EXPECT_FALSE(q->updatesPending());

    q->first();
    q->edit();
    q->fieldByName("NAME").setValue("A");
    q->post();
    q->edit();
    q->fieldByName("NAME").setValue("B");
    q->post();
    // The old value is the one read from the database, not the "A" of the post in between.
    EXPECT_EQ(q->fieldByName("NAME").oldValue().toString(), "ROW 0000001");
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(scalar("SELECT NAME FROM KORVA__T WHERE ID = 1"), "B");
}

// A text made only of comments counts as no statement, so the apply skips it instead of reporting
// a modify that wrote no row.
TEST_F(CachedUpdates, CommentOnlyStatementsApplyNothing) {
    UpdateSQL comments;
    comments.modifySQL = {"/* nothing to write */", "-- really nothing"};
    q->updateObject = &comments;
    q->edit();
    q->fieldByName("NAME").setValue("IGNORED");
    q->post();
    EXPECT_NO_THROW(q->applyUpdates());
    q->commitUpdates();
    EXPECT_EQ(scalar("SELECT NAME FROM KORVA__T WHERE ID = 1"), "ROW 0000001");
}

// Here a real statement runs and matches 0 rows, which is an error, and the change stays in the
// log.
TEST_F(CachedUpdates, ModifyOfARowSomeoneElseRemovedIsAnError) {
    sql("DELETE FROM KORVA__T WHERE ID = 1");
    q->edit();
    q->fieldByName("NAME").setValue("LOST");
    q->post();
    EXPECT_THROW(q->applyUpdates(), DatabaseError);
    EXPECT_TRUE(q->updatesPending());
}

// Without the cache, post itself runs the update object's statement. A refusal leaves the record
// in Edit, so the value can be corrected and posted again.
TEST_F(CachedUpdates, PostWithoutCacheAppliesAtOnceAndStaysInEditWhenRefused) {
    q->close();
    q->cachedUpdates = false;
    q->open();
    q->edit();
    q->fieldByName("NAME").setValue("ROW 0000002");
    EXPECT_THROW(q->post(), DatabaseError);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    q->fieldByName("NAME").setValue("UNIQUE");
    q->post();
    EXPECT_EQ(scalar("SELECT NAME FROM KORVA__T WHERE ID = 1"), "UNIQUE");
}

// With neither a cache nor an update object, a change has nowhere to go. Editing is still allowed;
// the refusal comes at post.
TEST_F(CachedUpdates, ReadOnlyQueryRefusesToStore) {
    q->close();
    q->cachedUpdates = false;
    q->updateObject = nullptr;
    q->open();
    q->edit();
    q->fieldByName("NAME").setValue("X");
    EXPECT_THROW(q->post(), DatasetError);
}

// A cached change is one record: a statement that writes no row (insert) or
// several (modify, delete) is refused, undone and kept in the cache, inside
// the caller's transaction or without one.
TEST_F(CachedUpdates, AWrongRowCountIsRefusedUndoneAndKeptInTheCache) {
    struct Case {
        const char* name;
        // Chooses both which statement of the set is replaced and which edit is made on the query.
        UpdateKind kind;
        std::vector<std::string> statement;
        const char* message;
    } cases[] = {
        {"insert of no row",
         UpdateKind::Insert,
         {"insert into korva.t (id, name) select :id, :name from dual where 1 = 0"},
         "não gravou nenhuma linha"},
        {"modify of every row",
         UpdateKind::Modify,
         {"update korva.t set amount = 99 where id >= :old_id"},
         "atingiria 3 registros"},
        {"delete of every row", UpdateKind::Delete, {"delete korva.t where id >= :old_id"}, "atingiria 3 registros"},
    };
    for (bool inTransaction : {false, true}) {
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + (inTransaction ? " in a transaction" : " on its own");
            UpdateSQL u = tableUpdates();
            (c.kind == UpdateKind::Insert   ? u.insertSQL
             : c.kind == UpdateKind::Modify ? u.modifySQL
                                            : u.deleteSQL) = c.statement;
            q->updateObject = &u;
            // Back on ID 1, so :old_id is 1 and "id >= 1" matches all three rows, the 3 in the
            // expected messages.
            q->first();
            if (c.kind == UpdateKind::Insert) {
                q->append();
                q->fieldByName("ID").setValue(50);
                q->fieldByName("NAME").setValue("NEW");
                q->post();
            } else if (c.kind == UpdateKind::Modify) {
                q->edit();
                q->fieldByName("AMOUNT").setValue(7);
                q->post();
            } else {
                q->remove();
            }
            if (inTransaction) db->startTransaction();
            try {
                q->applyUpdates();
                ADD_FAILURE() << label << ": applied";
            } catch (const DatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << label << ": " << e.what();
            }
            if (inTransaction) db->rollback();
            // On its own, the apply must also end whatever transaction it opened for itself.
            EXPECT_FALSE(db->inTransaction()) << label;
            EXPECT_TRUE(q->updatesPending()) << label;
            // A modify that got through would give 3 * 99 = 297 as the sum, and a delete would
            // leave no rows.
            EXPECT_EQ(scalar("SELECT count(*) || '/' || sum(amount) FROM KORVA__T"), "3/9.0") << label;
            q->cancelUpdates();
            // u ends with this pass, so the query must point at the fixture's object again.
            q->updateObject = &updates;
        }
    }
}
