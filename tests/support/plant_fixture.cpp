#include "plant_fixture.h"

#include <unistd.h>

#include "demo_plant.h"

#include "korva/korva_plugin.h"
#include "korva/erp/erp.h"

void PlantTest::SetUp() {
    file = korva::testsupport::freshDemoPlant("korva-plant");
    dir = file.parent_path();
    char err[512] = "";
    handle = korva_db_open(file.c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    library = std::make_unique<korva::session::LibraryDatabase>(settings());
    library->Database1().attach(handle);
}

void PlantTest::TearDown() {
    library.reset();
    korva_db_close(handle);
    std::filesystem::remove_all(dir);
}

korva::session::DeploymentSettings PlantTest::settings() const {
    korva::session::DeploymentSettings s;
    s.serverName = file.string();
    s.rolePassword = kRolePassword;
    return s;
}

std::string PlantTest::hostQuery(const std::string& sql) {
    char out[4096] = "", err[512] = "";
    EXPECT_EQ(korva_db_query_text(handle, sql.c_str(), out, sizeof out, err, sizeof err), 0) << err;
    return out;
}

void PlantTest::hostExec(const std::string& sql) {
    char err[512] = "";
    EXPECT_EQ(korva_db_exec(handle, sql.c_str(), 0, nullptr, nullptr, err, sizeof err), 0) << err;
}
