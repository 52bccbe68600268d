/*
 * Creates a small SQLite plant for each test and keeps a query over the model list open on it.
 * SetUp makes the file, tables and data sources; a test then adds its rows with fillItems or sql
 * and calls openItems, which binds the product query to itemsSource. TearDown releases everything
 * from the sources down to the folder.
 */
#include "data_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include "korva/dataset/sqlite.h"

namespace korva::widgets::test {

void DataFixture::SetUp() {
    // The process id keeps test programs running side by side apart, and the test's name separates
    // the tests within one program.
    dir = std::filesystem::temp_directory_path() / ("korva-widgets-" + std::to_string(getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    handle = dataset::newHandle(dataset::openSqlite((dir / "plant.db").string(), true));
    db = std::make_unique<dataset::Database>("Data_Base");
    db->attach(handle);
    sql("CREATE TABLE KORVA_CATALOGUE(NAME TEXT PRIMARY KEY, KIND TEXT NOT NULL);"
        "CREATE TABLE DUAL(DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
        "CREATE TABLE ITEMS(ID INTEGER PRIMARY KEY, NAME TEXT, PERC NUMBER, PALETIZAR INTEGER, ID_MODELO INTEGER);"
        "CREATE TABLE MODELOS(ID_MODELO INTEGER PRIMARY KEY, DESCRICAO TEXT);"
        "INSERT INTO MODELOS VALUES (1, 'PALLET PBR'), (2, 'PALLET CHEP');");
    itemsSource = new DataSource;
    modelosSource = new DataSource;
    modelos = std::make_unique<dataset::Query>("Data_Base");
    modelos->setSql("select ID_MODELO, DESCRICAO from MODELOS order by ID_MODELO");
    modelos->open();
    modelosSource->setDataSet(modelos.get());
}

void DataFixture::TearDown() {
    // Released from the users down to what they use: sources, queries, database, handle, and the
    // folder once the file is closed.
    delete itemsSource;
    delete modelosSource;
    items.reset();
    modelos.reset();
    db.reset();
    dataset::freeHandle(handle);
    std::filesystem::remove_all(dir);
}

void DataFixture::sql(const std::string& text) {
    char* err = nullptr;
    if (sqlite3_exec(dataset::nativeHandle(*dataset::connectionOf(handle)), text.c_str(), nullptr, nullptr, &err) !=
        SQLITE_OK) {
        // SQLite allocates the message, so it is copied before being freed. FAIL then returns from
        // this helper only; the calling test goes on.
        std::string m = err;
        sqlite3_free(err);
        FAIL() << m;
    }
}

// Row i gets PERC i * 1.5, PALETIZAR 1 for odd i and model 2 for odd i, 1 for even: row 3 is 4.5,
// 1, 2. The count must be at least 1, since the first row is made before the limit is tested, and
// a second call would repeat the primary keys.
void DataFixture::fillItems(int count) {
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
        ") INSERT INTO ITEMS(ID, NAME, PERC, PALETIZAR, ID_MODELO) "
        "SELECT i, 'ITEM ' || i, i * 1.5, i % 2, 1 + i % 2 FROM n;");
}

// The text goes between the table and the ordering, so a filter must bring its own "where".
// Another call replaces the query and ends references to the earlier one.
dataset::Query& DataFixture::openItems(const std::string& where) {
    items = std::make_unique<dataset::Query>("Data_Base");
    items->setSql("select ID, NAME, PERC, PALETIZAR, ID_MODELO from ITEMS " + where + " order by ID");
    items->cachedUpdates = true;
    items->open();
    itemsSource->setDataSet(items.get());
    return *items;
}

}  // namespace korva::widgets::test
