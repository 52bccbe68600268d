/*
 * Gives each test its own plant: one open handle serves both the SQL that exec runs and the
 * library's Database1, while errors reaching the application's handler collect in a list.
 */
#include "report_fixture.h"

#include "demo_plant.h"
#include "korva/korva_plugin.h"
#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/widgets/application.h"

namespace korva::reports::test {

void ReportTest::SetUp() {
    file = korva::testsupport::freshDemoPlant("korva-report");
    dir = file.parent_path();
    char err[512] = "";
    handle = korva_db_open(file.c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    korva::shell::DeploymentSettings s;
    s.serverName = file.string();
    s.rolePassword = korva::testsupport::kRolePassword;
    library = std::make_unique<korva::shell::LibraryDatabase>(s);
    library->Database1().attach(handle);
    // The handler captures this fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    korva::widgets::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { errors.emplace_back(e.what()); });
}

void ReportTest::TearDown() {
    korva::report::setPrintResponder(nullptr);
    korva::report::setSaveResponder(nullptr);
    korva::report::setPrintToFile(QString());
    korva::widgets::Application::instance().setExceptionHandler(nullptr);
    // The library is attached to the handle, so it goes before the close, and the folder goes
    // last.
    library.reset();
    korva_db_close(handle);
    std::filesystem::remove_all(dir);
}

void ReportTest::exec(const std::string& sql) {
    char err[512] = "";
    ASSERT_EQ(korva_db_exec(handle, sql.c_str(), 0, nullptr, nullptr, err, sizeof err), 0) << err << "\n" << sql;
}

}  // namespace korva::reports::test
