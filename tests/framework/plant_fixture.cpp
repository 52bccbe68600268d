/*
 * Gives a test its own copy of the demo plant and takes it down again. SetUp opens the file
 * through the plugin's C interface and attaches that one handle to the library's database, so the
 * helpers that use the handle also see work not yet committed; committedRowCount opens a second
 * handle to leave such work out. Exceptions that reach the application are collected in errors.
 */
#include "plant_fixture.h"

#include <unistd.h>

#include "demo_plant.h"

#include "korva/erp/erp.h"
#include "korva/korva_plugin.h"
#include "korva/widgets/application.h"

namespace korva::framework::test {

void PlantTest::SetUp() {
    file = korva::testsupport::freshDemoPlant("korva-framework");
    dir = file.parent_path();
    char err[512] = "";
    handle = korva_db_open(file.c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    korva::session::DeploymentSettings s;
    s.serverName = file.string();
    s.rolePassword = kRolePassword;
    library = std::make_unique<korva::session::LibraryDatabase>(s);
    library->Database1().attach(handle);
    // The handler captures this fixture, so it must be removed before the fixture is destroyed;
    // TearDown does that first.
    korva::widgets::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { errors.emplace_back(e.what()); });
}

void PlantTest::TearDown() {
    korva::widgets::Application::instance().setExceptionHandler(nullptr);
    // The library still refers to the attached handle, so it goes before the handle is closed, and
    // the directory goes last.
    library.reset();
    korva_db_close(handle);
    std::filesystem::remove_all(dir);
}

void PlantTest::signIn(const std::string& user, const std::string& screen) {
    // Removing the old rows first lets a test sign in again as somebody else.
    hostExec("delete korva.korva_session where name in ('USUARIO', 'TELA')");
    hostExec("insert into korva.korva_session (name, c_value, n_value) values ('USUARIO', '" + user + "', 1)");
    hostExec("insert into korva.korva_session (name, c_value, n_value) values ('TELA', '" + screen + "', 2)");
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

int PlantTest::rowCount(const std::string& table, const std::string& where) {
    return std::stoi(hostQuery("select count(*) from " + table + " where " + where));
}

int PlantTest::committedRowCount(const std::string& table, const std::string& where) {
    char err[512] = "", out[64] = "";
    korva_db* other = korva_db_open(file.c_str(), 0, err, sizeof err);
    EXPECT_NE(other, nullptr) << err;
    // No real count is negative, so -1 cannot match an expected number by accident.
    if (!other)
        return -1;
    const std::string sql = "select count(*) from " + table + " where " + where;
    EXPECT_EQ(korva_db_query_text(other, sql.c_str(), out, sizeof out, err, sizeof err), 0) << err;
    korva_db_close(other);
    return std::atoi(out);
}

}  // namespace korva::framework::test
