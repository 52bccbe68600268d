/*
 * Builds one demo plant per test on whichever engine the run selects and gives the tests their
 * ways into it. SetUp reduces both engines to an address in `file` and a folder in `dir`; from
 * there one path opens the host's handle and attaches the library's database to it. Most work goes
 * through that handle, while owner changes on the server and the committed count open short-lived
 * connections of their own. TearDown undoes the chain from the library back to the folder.
 */
#include "plant_fixture.h"

#include "korva/dataset/pg.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/erp/pg_plant.h"
#include "korva/korva_plugin.h"

void PlantTest::SetUp() {
    if (korva::testsupport::pgEngineSelected()) {
        // The skip returns from SetUp at once, so handle, library and dir stay unset, but gtest
        // still runs TearDown.
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        server = std::make_unique<korva::testsupport::PgTestDatabase>(true);
        // For a plant this is the station's address, so the test works with the module's own
        // rights. The path only carries the text.
        file = server->uri();
        // The files a test writes (prints, exports) go in a folder of its own
        // here too: tests run side by side and one after another.
        dir = std::filesystem::temp_directory_path() / server->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    } else {
        file = korva::testsupport::freshDemoPlant("korva-plant");
        dir = file.parent_path();
    }
    char err[512] = "";
    handle = korva_db_open(file.c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    library = std::make_unique<korva::session::LibraryDatabase>(settings());
    library->Database1().attach(handle);
}

void PlantTest::TearDown() {
    // The library works through the handle, so it goes before the handle closes. The server's
    // database is dropped after that, because PostgreSQL refuses to drop a database with sessions
    // still connected.
    library.reset();
    korva_db_close(handle);
    server.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

korva::session::DeploymentSettings PlantTest::settings() const {
    korva::session::DeploymentSettings s;
    s.serverName = file.string();
    s.rolePassword = kRolePassword;
    return s;
}

void PlantTest::ownerExec(const std::string& sql) {
    // The embedded file has no separate owner login, so the host's own handle makes the change.
    if (!server) return hostExec(sql);
    char err[512] = "";
    korva_db* owner = korva_db_open(server->ownerUri().c_str(), 0, err, sizeof err);
    ASSERT_NE(owner, nullptr) << err;
    korva::testsupport::hostExec(owner, sql);
    korva_db_close(owner);
}

int PlantTest::rowCount(const std::string& table, const std::string& where) {
    return std::stoi(hostQuery("select count(*) from " + table + " where " + where));
}

int PlantTest::committedRowCount(const std::string& table, const std::string& where) {
    char err[512] = "";
    // A second connection does not see what the host's handle has changed but not yet committed.
    korva_db* other = korva_db_open(file.c_str(), 0, err, sizeof err);
    // ASSERT_NE needs a function returning void. Here the failure is recorded and -1 returned,
    // which no real count can equal.
    EXPECT_NE(other, nullptr) << err;
    if (!other) return -1;
    const std::string count = korva::testsupport::hostQuery(other, "select count(*) from " + table + " where " + where);
    korva_db_close(other);
    return std::atoi(count.c_str());
}

void PlantTest::setServerClockOffset(double days) {
    if (server) {
        // A setting of the plant's: the owner's to change.
        char err[512] = "";
        korva_db* owner = korva_db_open(server->ownerUri().c_str(), 0, err, sizeof err);
        ASSERT_NE(owner, nullptr) << err;
        korva::erp::setPgServerClockOffset(korva::dataset::nativePgHandle(*korva::dataset::connectionOf(owner)), days);
        korva_db_close(owner);
        return;
    }
    auto& connection = *korva::dataset::connectionOf(handle);
    korva::erp::setServerClockOffset(korva::dataset::nativeHandle(connection), days);
}
