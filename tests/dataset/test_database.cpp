/*
 * Checks how a named database object adopts, opens and gives up a connection, and how the engine
 * behind it answers SQL written in the server's dialect. Queries name the test table korva.t,
 * while the direct checks read it as KORVA__T, so a result is confirmed by another route than the
 * query under test. Both groups share the fixture's db and handle: the first detaches, closes and
 * reconnects db, the second also uses the handle to reach statement counts and the SQLite
 * connection itself. Tests tied to the embedded engine's internals skip themselves on the server.
 */
#include <sqlite3.h>

#include "fixture.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/sqlite.h"

using namespace korva::dataset;
using korva::Variant;

class NamedDatabase : public DatasetTest {};

// An unknown name gives null from find but an exception from byName, so only callers of find have
// to test the result.
TEST_F(NamedDatabase, IsFoundWithoutRegardToCase) {
    EXPECT_EQ(Database::find("DATA_BASE"), db.get());
    EXPECT_EQ(Database::find("data_base"), db.get());
    EXPECT_EQ(Database::find("other"), nullptr);
    EXPECT_THROW(Database::byName("other"), DatasetError);
}

// The address of a plain int stands in for a handle. attach has to recognise that it is not one of
// its own and leave the object unconnected.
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

// Detaching closes the open queries, since they read through the handle, but leaves the handle
// itself open for its owner. The query object survives and can be opened again once a handle is
// attached.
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
    db->AfterConnect = [&](Database&) { ++connects; };
    db->detach();
    db->attach(handle);  // adopting a handle is not a connect
    EXPECT_EQ(connects, 0);
    // From here db has no handle to use, so the next open must make a connection from the
    // parameters.
    db->close();
    db->setParams({"SERVER NAME=" + serverName(), "DEFAULT COMPANY=1"});
    // Parameters are given as NAME=value and looked up without regard to case.
    EXPECT_EQ(db->param("server name"), serverName());
    auto q = query("select count(*) n from korva.t");
    // Opening the query is what connects. The connection then belongs to db itself, so attached()
    // is false, and AfterConnect has run once.
    q->open();
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(db->attached());
}

// The failure comes at open, when the connection is first needed, and the message names the
// parameter to fill in.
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
    // The refused second start leaves the first transaction open, so the rollback below still has
    // something to end.
    EXPECT_THROW(db->startTransaction(), DatasetError);
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
}

class Engine : public DatasetTest {};

// The sequence stands at 100 at the start. The value 102 is taken inside a transaction that is
// rolled back, yet the next one is 103: a rollback leaves a gap and does not give the number back.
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
        // Nine characters are just the code, so the rest of the message may vary.
        EXPECT_EQ(std::string(e.what()).substr(0, 9), "ORA-02289");
    }
}

// The second insert repeats the name 'A' and is refused. The first must go with it, though the
// caller opened no transaction.
TEST_F(Engine, ABlockIsAtomic) {
    auto q = query(
        "BEGIN\n  INSERT INTO korva.t (id, name) VALUES (1, 'A');\n  INSERT INTO korva.t (id, name) VALUES (2, 'A');\nEND;");
    EXPECT_THROW(q->execSQL(), DatabaseError);
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "0");
}

TEST_F(Engine, ErrorsComeInTheServersForm) {
    if (onServer()) GTEST_SKIP() << "the server names constraints, not columns: its forms are tested in tests/pg";
    fillRows(1);
    struct Case {
        const char* sql;
        // Compared whole, positions included. Positions count from 1: in "select 'abc from dual"
        // seven characters come before the quote, hence position 8.
        const char* message;
    } cases[] = {
        {"insert into korva.t (id, name) values (1, 'X')", "ORA-00001: unique constraint (KORVA.T.ID) violated"},
        {"insert into korva.t (id) values (5)", "ORA-01400: cannot insert NULL into (\"KORVA\".\"T\".\"NAME\")"},
        {"select * from korva.missing", "ORA-00942: table or view does not exist (KORVA.MISSING)"},
        {"select * from korva.\"t\"", "ORA-00942: table or view does not exist (KORVA.\"t\")"},
        {"select 1/0 x from dual", "ORA-01476: divisor is equal to zero"},
        {"select id from korva.t where id < 'abc'", "ORA-01722: invalid number"},
        {"select * from (select id \"Sequencial\" from korva.t) where \"Sequencial\" > 'abc'",
         "ORA-01722: invalid number"},
        {"select 'abc from dual", "ORA-00900: invalid SQL statement: Unterminated string literal at position 8"},
        {"select 1 x from dual where 1 = 1 \x01",
         "ORA-00900: invalid SQL statement: Unexpected character byte 0x01 at position 34"},
    };
    for (const auto& c : cases) {
        try {
            // Built inside the try because a text that cannot be tokenized already throws when it
            // is set, before any open.
            auto q = query(c.sql);
            // rfind with position 0 tests for a prefix: texts that start with "select" are opened,
            // the others executed.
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
    // An empty string is stored as NULL, so the row is found again by "amount is null". In the
    // query below, :p bound to an empty string passes "is null" in the same way.
    ins->paramByName("Amount").setAsString("");
    ins->execSQL();
    EXPECT_EQ(ins->rowsAffected(), 1);
    EXPECT_EQ(scalar("SELECT AMOUNT IS NULL FROM KORVA__T"), "1");

    auto q = query("select id, name \"Descrição\", amount from korva.t where amount is null and :p is null");
    q->paramByName("p").setAsString("");
    q->open();
    // Unquoted names come back in upper case, the quoted one exactly as written, accents included.
    EXPECT_EQ(q->fieldNames(), (std::vector<std::string>{"ID", "Descrição", "AMOUNT"}));
    EXPECT_FALSE(q->isEmpty());
}

// W2 comes through a subselect and must still be a date. The stored time is midnight, so the text
// form shows the day alone.
TEST_F(Engine, FieldTypesFollowDeclarationsAndStoredDates) {
    sql("INSERT INTO KORVA__T(ID, NAME, AMOUNT, WHEN_DONE) VALUES (1, 'A', 2.5, '2026-02-28 00:00:00')");
    auto q = query(
        "select t.id, t.name, t.amount, t.when_done, x.when_done w2 from korva.t t, (select when_done from korva.t) x");
    q->open();
    EXPECT_EQ(q->fieldByName("ID").type(), FieldType::Integer);
    EXPECT_EQ(q->fieldByName("NAME").type(), FieldType::String);
    EXPECT_EQ(q->fieldByName("AMOUNT").type(), FieldType::Float);
    EXPECT_EQ(q->fieldByName("WHEN_DONE").type(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("W2").type(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("WHEN_DONE").asString(), "28/02/2026");
}

TEST_F(Engine, ReopeningATextReusesItsStatementWithFreshValues) {
    if (onServer()) GTEST_SKIP() << "counts the embedded engine's prepared statements";
    fillRows(5);
    Connection& conn = *connectionOf(handle);
    auto q = query("select name from korva.t where id = :id");
    q->paramByName("id").setAsInteger(2);
    q->open();
    // Counted after the first open, so the second open, with another value bound, must not add to
    // it.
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

TEST_F(Engine, ComparisonsWithNumbersConvertTextAsTheServerDoes) {
    if (onServer())
        GTEST_SKIP() << "the server does not turn '2.5' into a number beside a whole-number column; a known difference";
    fillRows(3);
    auto q = query("select id from korva.t where id < '2.5' and amount between '1' and 3 order by id");
    q->open();
    // IDs 1 and 2 are below 2.5 as a number, and their amounts lie between 1 and 3.
    EXPECT_EQ(q->recordCount(), 2u);
    auto half = query("select 1/2 h, 7/2 q from dual");
    half->open();
    // Dividing whole numbers keeps the fraction: 1/2 is 0.5, not 0.
    EXPECT_EQ(half->fieldByName("H").asFloat(), 0.5);
    EXPECT_EQ(half->fieldByName("Q").asString(), "3.5");
}

// A NUL byte and tokenizer errors reach the caller in the server's form, from
// the moment the text is set, and whole.
TEST_F(Engine, TokenizerErrorsCarryTheServersFormAndANulDoesNotCutThem) {
    Query q("data_base");
    try {
        // The length is given because a string built from the bare literal would end at the NUL.
        // The text has 28 characters and the NUL is the tenth.
        q.setSql(std::string("select 'a\0b', :p x from dual", 28));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ORA-00900: invalid SQL statement: Unexpected character byte 0x00 at position 10");
    }
    EXPECT_THROW(q.setSql("select 'open from dual"), DatabaseError);
}

// Names written by hand in the text stay names: a crafted sequence name runs
// nothing and advances no sequence, a crafted procedure name calls nothing.
TEST_F(Engine, HostileNamesNeitherRunSqlNorAdvanceSequences) {
    if (onServer()) GTEST_SKIP() << "reads the embedded engine's sequence table";
    fillRows(1);
    // The quoted names contain quotes, calls and whole statements. Pasted unescaped into a literal
    // or an identifier, they would end it early and the rest would run as SQL.
    const char* hostile[] = {
        "select \"x')||(select korva_nextval('KORVA.SQ_T'))||('\".nextval s from dual",
        "select korva.\"SQ_T'||korva_nextval('KORVA.SQ_T')||'\".nextval s from dual",
        "BEGIN KORVA.\"X(); DELETE FROM KORVA__T; --\"; END;",
        "BEGIN KORVA.\"X\"\"(); DELETE FROM KORVA__T; SELECT \"\"\"(1); END;",
    };
    for (const char* sqlText : hostile) {
        auto q = query(sqlText);
        EXPECT_THROW(sqlText[0] == 's' ? q->open() : q->execSQL(), DatabaseError) << sqlText;
    }
    // Still the starting value: a single korva_nextval that ran would have made it 101.
    EXPECT_EQ(scalar("SELECT LAST_VALUE FROM KORVA_SEQUENCES WHERE NAME = 'KORVA.SQ_T'"), "100");
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "1");
}

// Nesting must be stopped by a depth limit that gives an ordinary error, before recursion uses up
// the stack.
TEST_F(Engine, DeeplyNestedTextGivesADepthErrorNotACrash) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Parentheses, not, unary minus and subselects each nest in their own way. The minus signs are
    // kept apart by spaces, since two together would start a comment.
    const std::string deep[] = {
        "select " + repeat("(", 8000) + "1" + repeat(")", 8000) + " x from dual",
        "select 1 x from dual where " + repeat("not ", 25000) + "1 = 1",
        "select " + repeat("- ", 50000) + "1 x from dual",
        "select " + repeat("(select ", 8000) + "1" + repeat(" from dual)", 8000) + " x from dual",
    };
    for (const std::string& text : deep) {
        auto q = query(text);
        try {
            q->open();
            ADD_FAILURE() << text.substr(0, 40);
        } catch (const DatabaseError& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.substr(0, 10), "ORA-00900:") << m;
            EXPECT_NE(m.find("too deeply"), std::string::npos) << m;
        }
    }
}

TEST_F(Engine, TheTranslationCacheIsBounded) {
    if (onServer()) GTEST_SKIP() << "counts the embedded driver's translations";
    Connection& conn = *connectionOf(handle);
    for (int i = 0; i < 2000; ++i) {
        // The literal differs on each pass, so these are 2000 distinct texts, far above the limit
        // of 256.
        auto q = query("select id from korva.t where name = 'word " + std::to_string(i) + "'");
        q->open();
    }
    EXPECT_LE(translationsHeld(conn), 256u);
    // Without this, a cache that held nothing would pass too.
    EXPECT_GT(translationsHeld(conn), 0u);
}

namespace {

// Refuses the engine's rollbacks, as a failing disk or a lost lock would.
int refuseRollback(void* what, int action, const char* a1, const char*, const char*, const char*) {
    // The caller's int holds the action code to refuse, so one callback serves savepoints and
    // whole transactions in turn.
    const int refused = *static_cast<int*>(what);
    // SQLite passes the operation's name as the first argument for both of these actions. It can
    // be null for others, hence the test before the comparison.
    if (action == refused && a1 && std::string(a1) == "ROLLBACK") return SQLITE_DENY;
    return SQLITE_OK;
}

}  // namespace

// A rollback that fails is reported, and what it should have undone is never
// committed afterwards: no transaction stays open with half of the work.
TEST_F(Engine, AFailedRollbackIsReportedAndNothingOfItIsCommittedLater) {
    if (onServer()) GTEST_SKIP() << "refuses rollbacks through the embedded engine's authorizer";
    sqlite3* raw = nativeHandle(*connectionOf(handle));
    int refused = SQLITE_SAVEPOINT;
    // SQLite keeps the address of refused, so assigning to it later changes the rule without
    // installing the callback again.
    sqlite3_set_authorizer(raw, refuseRollback, &refused);
    auto block = query(
        "BEGIN\n  INSERT INTO korva.t (id, name) VALUES (1, 'A');\n  INSERT INTO korva.t (id, name) VALUES (2, 'A');\nEND;");
    try {
        block->execSQL();
        FAIL();
    } catch (const DatabaseError& e) {
        const std::string m = e.what();
        // The error that stopped the block comes first, and the failed rollback is reported in the
        // same message.
        EXPECT_EQ(m.substr(0, 9), "ORA-00001") << m;
        EXPECT_NE(m.find("could not be rolled back"), std::string::npos) << m;
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "0");

    // Now the rollback of the whole transaction is refused instead of the one to a savepoint.
    refused = SQLITE_TRANSACTION;
    db->startTransaction();
    auto ins = query("insert into korva.t (id, name) values (3, 'HALF')");
    ins->execSQL();
    try {
        db->rollback();
        FAIL() << "the rollback failed silently";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("could not be rolled back"), std::string::npos) << e.what();
    }
    // Removed before the checks, so that a commit would be free to succeed and store 'HALF' if the
    // database object still allowed it.
    sqlite3_set_authorizer(raw, nullptr, nullptr);
    // After the failed rollback, commit must refuse. No transaction is left and the row is gone.
    EXPECT_THROW(db->commit(), DatabaseError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(scalar("SELECT count(*) FROM KORVA__T"), "0");
}
