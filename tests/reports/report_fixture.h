#pragma once
// The demo plant per test with the application's errors recorded
// (GuiPlantTest), and the reports' seams reset after each test.

#include <functional>
#include <string>
#include <vector>

#include "gui_plant_fixture.h"

namespace korva::reports::test {

class ReportTest : public GuiPlantTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const std::string& oracleSql) { hostExec(oracleSql); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Drives the windows with a script while ACTION runs; "ok" or what failed.
    std::string drive(const std::string& script, const std::function<void()>& action);
};

}  // namespace korva::reports::test
