#include "fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include "korva/dataset/sqlite.h"

using namespace korva::dataset;

void DatasetTest::SetUp() {
    dir = std::filesystem::temp_directory_path() /
          ("korva-dataset-" + std::to_string(getpid()) + "-" +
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

void DatasetTest::TearDown() {
    db.reset();
    freeHandle(handle);
    std::filesystem::remove_all(dir);
}

void DatasetTest::sql(const std::string& text) {
    char* err = nullptr;
    if (sqlite3_exec(nativeHandle(*connectionOf(handle)), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err;
        sqlite3_free(err);
        FAIL() << m;
    }
}

std::string DatasetTest::scalar(const std::string& text) {
    sqlite3_stmt* st = nullptr;
    sqlite3* raw = nativeHandle(*connectionOf(handle));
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
    if (count <= 0) return;
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
        ") INSERT INTO KORVA__T(ID, NAME, AMOUNT) SELECT i, 'ROW ' || printf('%07d', i), i * 1.5 FROM n;");
}
