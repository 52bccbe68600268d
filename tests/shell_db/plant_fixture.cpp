/*
 * Gives each test its own database file, opened through the plugin's C interface and handed to a
 * library object. The first test to ask builds a template named after the process id; later ones
 * copy it instead of building again. SetUp goes from directory to copy to handle to library, and
 * TearDown takes the same chain back. The host helpers run SQL on that same handle and report an
 * error as a test failure.
 */
#include "plant_fixture.h"

#include <unistd.h>

#include "korva/korva_plugin.h"
#include "korva/erp/erp.h"

namespace {

// Demo databases take a moment to build: build one per test run and copy it.
const std::filesystem::path& templateDatabase() {
    static std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / ("korva-plant-template-" + std::to_string(getpid()) + ".db");
        std::filesystem::remove(p);
        korva::erp::install();
        korva::erp::createPlantDatabase(p.string(), {PlantTest::kRolePassword, true});
        std::atexit([] { std::filesystem::remove(templateDatabase()); });
        return p;
    }();
    return path;
}

}  // namespace

void PlantTest::SetUp() {
    dir = std::filesystem::temp_directory_path() /
          ("korva-plant-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers have to go first, because copy_file throws when the target already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "plant.db";
    std::filesystem::copy_file(templateDatabase(), file);
    char err[512] = "";
    handle = korva_db_open(file.c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    library = std::make_unique<korva::shell::LibraryDatabase>(settings());
    library->Database1().attach(handle);
}

void PlantTest::TearDown() {
    // The library was attached to the handle, so it goes before the handle is closed.
    library.reset();
    korva_db_close(handle);
    std::filesystem::remove_all(dir);
}

korva::shell::DeploymentSettings PlantTest::settings() const {
    korva::shell::DeploymentSettings s;
    s.serverName = file.string();
    s.rolePassword = kRolePassword;
    return s;
}

std::string PlantTest::hostQuery(const std::string& sql) {
    char out[4096] = "", err[512] = "";
    // EXPECT does not stop the test: after an error the caller still receives whatever text is in
    // out.
    EXPECT_EQ(korva_db_query_text(handle, sql.c_str(), out, sizeof out, err, sizeof err), 0) << err;
    return out;
}

void PlantTest::hostExec(const std::string& sql) {
    char err[512] = "";
    EXPECT_EQ(korva_db_exec(handle, sql.c_str(), 0, nullptr, nullptr, err, sizeof err), 0) << err;
}
