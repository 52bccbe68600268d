/*
 * Builds a small throwaway database for a test, on SQLite or PostgreSQL, so that the same test
 * bodies run against both. SetUp picks the engine, creates matching tables and catalogue rows, and
 * attaches the connection under one database name. The helpers then talk to the native engine
 * handle directly, bypassing the query layer under test. Whether `server` is set decides the
 * branch in each helper, so SetUp has to run first; on the server, statements pass through a small
 * text rewriter.
 */
#include "fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <cctype>
#include <set>

#include "korva/dataset/pg.h"
#include "korva/dataset/sqlite.h"

using namespace korva::dataset;

namespace {

// The fixture's engine texts for the server: the same objects under their
// quoted upper-case names, and the few SQLite idioms the tests use.
std::string forServer(const std::string& text) {
    // Matches only this exact text: on the server the counter lives in the sequence itself, not in
    // a table row.
    if (text == "SELECT LAST_VALUE FROM KORVA_SEQUENCES") return "SELECT last_value FROM \"KORVA\".\"SQ_T\"";
    // The whole statement is replaced, so a filter or other column in the incoming text would be
    // lost.
    if (text.find("group_concat") != std::string::npos)
        return "SELECT string_agg(\"ID\" || ':' || \"NAME\", ',' ORDER BY \"ID\") FROM \"KORVA\".\"T\"";
    // PostgreSQL folds unquoted names to lower case, so these must be quoted to reach the
    // upper-case columns.
    static const std::set<std::string> columns{"ID", "NAME", "AMOUNT", "WHEN_DONE", "PIC"};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Literals are copied untouched, so a value such as 'NAME' is not quoted as a column. A
        // doubled quote inside one passes as two adjacent literals.
        if (text[i] == '\'') {
            auto end = text.find('\'', i + 1);
            out += text.substr(i, end + 1 - i);
            i = end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            std::size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            std::string word = text.substr(i, end - i);
            std::string upper = word;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (upper == "KORVA__T")
                out += "\"KORVA\".\"T\"";
            else if (columns.count(upper))
                out += "\"" + upper + "\"";
            else
                out += word;
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

PGconn* serverHandle(korva_db* handle) { return nativePgHandle(*connectionOf(handle)); }

}  // namespace

std::string DatasetTest::serverName() const { return server ? server->uri() : (dir / "plant.db").string(); }

void DatasetTest::SetUp() {
    if (korva::testsupport::pgEngineSelected()) {
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        server = std::make_unique<korva::testsupport::PgTestDatabase>(false);
        handle = newHandle(openConnection({"SERVER NAME=" + server->uri()}));
        db = std::make_unique<Database>("Data_Base");
        db->attach(handle);
        // Sent as one string, the statements share one implicit transaction: the first error
        // undoes them all and is the result checked below. START 101 mirrors the SQLite row, which
        // holds 100 with step 1.
        PGresult* r = PQexec(
            serverHandle(handle),
            "CREATE SCHEMA \"KORVA\";"
            "CREATE TABLE \"KORVA_CATALOGUE\"(\"NAME\" text PRIMARY KEY, \"KIND\" text NOT NULL);"
            "INSERT INTO \"KORVA_CATALOGUE\" VALUES ('KORVA','SCHEMA'),('KORVA.SQ_T','SEQUENCE');"
            "CREATE SEQUENCE \"KORVA\".\"SQ_T\" START 101;"
            "CREATE VIEW \"DUAL\" AS SELECT CAST('X' AS text) AS \"DUMMY\";"
            "CREATE TABLE \"KORVA\".\"T\"(\"ID\" bigint PRIMARY KEY, \"NAME\" text NOT NULL CONSTRAINT \"T.NAME\" UNIQUE, \"AMOUNT\" numeric,"
            " \"WHEN_DONE\" timestamp(0), \"PIC\" bytea);");
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        // The connection was opened before the catalogue table existed, hence the reload after
        // creating it.
        reloadPgCatalogue(*connectionOf(handle));
        return;
    }
    // Process id plus test name keeps parallel runs apart; leftovers of an earlier run are removed
    // first.
    dir = std::filesystem::temp_directory_path() / ("korva-dataset-" + std::to_string(getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    handle = newHandle(openSqlite((dir / "plant.db").string(), true));
    db = std::make_unique<Database>("Data_Base");
    db->attach(handle);
    sql("CREATE TABLE KORVA_CATALOGUE(NAME TEXT PRIMARY KEY, KIND TEXT NOT NULL);"
        "INSERT INTO KORVA_CATALOGUE VALUES ('KORVA','SCHEMA'),('KORVA.SQ_T','SEQUENCE');"
        "CREATE TABLE KORVA_SEQUENCES(NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
        "INSERT INTO KORVA_SEQUENCES VALUES ('KORVA.SQ_T', 100, 1);"
        "CREATE TABLE DUAL(DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
        "CREATE TABLE KORVA__T(ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE, AMOUNT NUMBER, WHEN_DONE DATE, PIC BLOB);");
}

// Order matters: the Database goes before the handle it is attached to, and the handle before the
// server database or file beneath it. `dir` stays empty on the server path.
void DatasetTest::TearDown() {
    db.reset();
    freeHandle(handle);
    server.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

void DatasetTest::sql(const std::string& text) {
    if (server) {
        PGresult* r = PQexec(serverHandle(handle), forServer(text).c_str());
        // The message is copied because PQclear frees it, and FAIL returns at once, so the
        // clearing has to come first.
        std::string m = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK
                            ? ""
                            : PQresultErrorMessage(r);
        PQclear(r);
        if (!m.empty()) FAIL() << m;
        return;
    }
    char* err = nullptr;
    if (sqlite3_exec(nativeHandle(*connectionOf(handle)), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err;
        sqlite3_free(err);
        FAIL() << m;
    }
}

std::string DatasetTest::scalar(const std::string& text) {
    if (server) {
        PGresult* r = PQexec(serverHandle(handle), forServer(text).c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)
                              ? PQgetvalue(r, 0, 0)
                              : "";
        // Type 16 is PostgreSQL's boolean, sent as "t" or "f"; turning it into "1" or "0" gives
        // the text SQLite yields for a comparison.
        const bool boolean = PQresultStatus(r) == PGRES_TUPLES_OK && PQftype(r, 0) == 16;
        PQclear(r);
        if (boolean) out = out == "t" ? "1" : "0";
        return out;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3* raw = nativeHandle(*connectionOf(handle));
    // A failed prepare leaves `st` null; the step then returns no row and the result is "".
    EXPECT_EQ(sqlite3_prepare_v2(raw, text.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

std::unique_ptr<Query> DatasetTest::query(const std::string& sqlText) {
    auto q = std::make_unique<Query>("data_base");
    q->setSql(sqlText);
    return q;
}

void DatasetTest::fillRows(int count) {
    // Without this, a count of 0 would still insert one row in SQLite, whose recursion emits 1
    // before testing the limit.
    if (count <= 0) return;
    if (server) {
        // Row 3 becomes 'ROW 0000003' with amount 4.5; the zero padding makes name order follow ID
        // order. IDs start at 1, so a second call collides with the first.
        sql("INSERT INTO KORVA__T(ID, NAME, AMOUNT) SELECT i, 'ROW ' || lpad(i::text, 7, '0'), i * 1.5 FROM generate_series(1, " +
            std::to_string(count) + ") i; ANALYZE KORVA__T");
        return;
    }
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
        ") INSERT INTO KORVA__T(ID, NAME, AMOUNT) SELECT i, 'ROW ' || printf('%07d', i), i * 1.5 FROM n;");
}
