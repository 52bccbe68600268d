/*
 * Leaves the plant and the error recording to GuiPlantTest and adds the reset of the report seams,
 * plus a scripted run of the windows.
 */
#include "report_fixture.h"

#include <QApplication>

#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/widgets/script/script_runner.h"

namespace korva::reports::test {

void ReportTest::SetUp() { GuiPlantTest::SetUp(); }

void ReportTest::TearDown() {
    korva::report::setPrintResponder(nullptr);
    korva::report::setSaveResponder(nullptr);
    korva::report::setPrintToFile(QString());
    GuiPlantTest::TearDown();
}

std::string ReportTest::drive(const std::string& script, const std::function<void()>& action) {
    korva::widgets::script::ScriptRunner runner;
    // Started first, because the action may block in a modal window that the script has to close.
    runner.start(script);
    action();
    while (runner.running()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return runner.result().text();
}

}  // namespace korva::reports::test
