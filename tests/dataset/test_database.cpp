#include "fixture.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/sqlite.h"

using namespace korva::dataset;
using korva::Variant;

class NamedDatabase : public DatasetTest {};

TEST_F(NamedDatabase, IsFoundWithoutRegardToCase) {
    EXPECT_EQ(Database::find("DATA_BASE"), db.get());
    EXPECT_EQ(Database::find("data_base"), db.get());
    EXPECT_EQ(Database::find("other"), nullptr);
    EXPECT_THROW(Database::byName("other"), DatasetError);
}

TEST_F(NamedDatabase, RefusesAHandleItDidNotOpen) {
    Database other("Other");
    int notAHandle = 0;
    try {
        other.attach(reinterpret_cast<korva_db*>(&notAHandle));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Database handle owned by a different session");
    }
    EXPECT_FALSE(other.connected());
}

TEST_F(NamedDatabase, DetachingClosesQueriesButNeverTheHostConnection) {
    fillRows(3);
    auto q = query("select id from korva.t");
    q->open();
    db->detach();
    EXPECT_FALSE(q->active());
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "3");  // the host still works on its handle
    db->attach(handle);
    q->open();
    EXPECT_EQ(q->recordCount(), 3u);
}

TEST_F(NamedDatabase, ConnectsByItselfWithItsParametersAndRunsAfterConnectOnlyThen) {
    int connects = 0;
    db->afterConnect = [&](Database&) { ++connects; };
    db->detach();
    db->attach(handle);  // adopting a handle is not a connect
    EXPECT_EQ(connects, 0);
    db->close();
    db->setParams({"SERVER NAME=" + (dir / "plant.db").string(), "DEFAULT COMPANY=1"});
    EXPECT_EQ(db->param("server name"), (dir / "plant.db").string());
    auto q = query("select count(*) n from korva.t");
    q->open();
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(db->attached());
}

TEST_F(NamedDatabase, WithoutAServerNameTheConnectFailsWithAnActionableMessage) {
    db->close();
    db->setParams({});
    auto q = query("select 1 from dual");
    try {
        q->open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("server name"), std::string::npos);
    }
}

TEST_F(NamedDatabase, OneTransactionAtATime) {
    db->startTransaction();
    EXPECT_TRUE(db->inTransaction());
    EXPECT_THROW(db->startTransaction(), DatasetError);
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
}

class Engine : public DatasetTest {};

TEST_F(Engine, SequenceValuesAreNeverHandedOutTwiceEvenAcrossRollbacks) {
    auto next = [&] {
        auto q = query("SELECT korva.sq_t.NEXTVAL SEQUENCIAL FROM DUAL");
        q->open();
        return q->fieldByName("SEQUENCIAL").asInteger();
    };
    EXPECT_EQ(next(), 101);
    db->startTransaction();
    EXPECT_EQ(next(), 102);
    db->rollback();
    EXPECT_EQ(next(), 103);
    EXPECT_EQ(scalar("SELECT LAST_VALUE FROM KORVA_SEQUENCES"), "103");

    auto missing = query("SELECT korva.sq_none.NEXTVAL SEQUENCIAL FROM DUAL");
    try {
        missing->open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, 9), "ORA-02289");
    }
}

TEST_F(Engine, ABlockIsAtomic) {
    auto q = query("BEGIN\n  INSERT INTO korva.t (id, name) VALUES (1, 'A');\n  INSERT INTO korva.t (id, name) VALUES (2, 'A');\nEND;");
    EXPECT_THROW(q->execSQL(), DatabaseError);
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "0");
}

TEST_F(Engine, ErrorsComeInTheServersForm) {
    fillRows(1);
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"insert into korva.t (id, name) values (1, 'X')", "ORA-00001: unique constraint (KORVA.T.ID) violated"},
        {"insert into korva.t (id) values (5)", "ORA-01400: cannot insert NULL into (\"KORVA\".\"T\".\"NAME\")"},
        {"select * from korva.missing", "ORA-00942: table or view does not exist (KORVA.MISSING)"},
    };
    for (const auto& c : cases) {
        auto q = query(c.sql);
        try {
            if (std::string(c.sql).rfind("select", 0) == 0)
                q->open();
            else
                q->execSQL();
            ADD_FAILURE() << c.sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(Engine, EmptyTextIsNullAndNamesFoldToUpperCaseUnlessQuoted) {
    auto ins = query("insert into korva.t (id, name, amount) values (:id, :name, :amount)");
    ins->paramByName("ID").setAsInteger(1);
    ins->paramByName("name").setAsString("X");
    ins->paramByName("Amount").setAsString("");
    ins->execSQL();
    EXPECT_EQ(ins->rowsAffected(), 1);
    EXPECT_EQ(scalar("SELECT AMOUNT IS NULL FROM KORVA__T"), "1");

    auto q = query("select id, name \"Descrição\", amount from korva.t where amount is null and :p is null");
    q->paramByName("p").setAsString("");
    q->open();
    EXPECT_EQ(q->fieldNames(), (std::vector<std::string>{"ID", "Descrição", "AMOUNT"}));
    EXPECT_FALSE(q->isEmpty());
}

TEST_F(Engine, FieldTypesFollowDeclarationsAndStoredDates) {
    sql("INSERT INTO KORVA__T(ID, NAME, AMOUNT, WHEN_DONE) VALUES (1, 'A', 2.5, '2026-02-28 00:00:00')");
    auto q = query("select t.id, t.name, t.amount, t.when_done, x.when_done w2 from korva.t t, (select when_done from korva.t) x");
    q->open();
    EXPECT_EQ(q->fieldByName("ID").type(), FieldType::Integer);
    EXPECT_EQ(q->fieldByName("NAME").type(), FieldType::String);
    EXPECT_EQ(q->fieldByName("AMOUNT").type(), FieldType::Float);
    EXPECT_EQ(q->fieldByName("WHEN_DONE").type(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("W2").type(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("WHEN_DONE").asString(), "28/02/2026");
}

TEST_F(Engine, ReopeningATextReusesItsStatementWithFreshValues) {
    fillRows(5);
    Connection& conn = *connectionOf(handle);
    auto q = query("select name from korva.t where id = :id");
    q->paramByName("id").setAsInteger(2);
    q->open();
    const auto prepared = preparedStatementCount(conn);
    EXPECT_EQ(q->fieldByName("NAME").asString(), "ROW 0000002");
    q->close();
    q->paramByName("id").setAsInteger(4);
    q->open();
    EXPECT_EQ(q->fieldByName("NAME").asString(), "ROW 0000004");
    EXPECT_EQ(preparedStatementCount(conn), prepared);  // translated and prepared once

    // Two open queries over one text each get a statement of their own.
    auto other = query("select name from korva.t where id = :id");
    other->paramByName("id").setAsInteger(5);
    other->open();
    EXPECT_EQ(other->fieldByName("NAME").asString(), "ROW 0000005");
    EXPECT_EQ(q->fieldByName("NAME").asString(), "ROW 0000004");
}
