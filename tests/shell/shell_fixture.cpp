/*
 * Sets up a plant and a running library for each shell test and takes them down again. A test
 * usually calls startSession, which writes the session rows and hands the host's handle to the
 * library, and then drive, which runs a window script around an action. All of them work on the
 * same plant file.
 */
#include "shell_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include "demo_plant.h"

#include "korva/erp/erp.h"
#include "korva/shell/lifecycle.h"
#include "korva/shell/script_session.h"

void ShellTest::SetUp() {
    file = korva::testsupport::freshDemoPlant("korva-shell");
    dir = file.parent_path();
    char err[512] = "";
    handle = korva_db_open(file.c_str(), 0, err, sizeof err);
    ASSERT_NE(handle, nullptr) << err;
    korva::shell::StartUp();
}

void ShellTest::TearDown() {
    // The library ends while the host's handle is still open, because it may be using it; the
    // directory goes last, when nothing has the file open.
    korva::shell::LibExit();
    korva_db_close(handle);
    std::filesystem::remove_all(dir);
}

void ShellTest::writeSession(const Rows& rows) {
    int order = 0;
    for (const auto& [name, value] : rows) {
        // Numbers the rows from 1 in the order given, since session parameters are read back by
        // n_value: the five rows of startSession get 1 to 5.
        const std::string n = std::to_string(++order);
        const char* names[] = {"name", "c_value", "n_value"};
        const char* values[] = {name.c_str(), value.c_str(), n.c_str()};
        char err[512] = "";
        ASSERT_EQ(
            korva_db_exec(handle,
                          "insert into korva.korva_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
                          3, names, values, err, sizeof err),
            0)
            << err;
    }
}

void ShellTest::startSession(const std::string& language) {
    writeSession({{"*BDE*SERVER NAME", file.string()},
                  {"*BDE*LANGUAGE", language},
                  {"*BDE*DEFAULT COMPANY", "1"},
                  {"USUARIO", "ADMIN"},
                  {"TELA", "F_MixCorte"}});
    korva::shell::DBSync(handle);
}

void ShellTest::plantSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    // Message and result code are saved first, so the connection is closed even when the check
    // below leaves the function.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string ShellTest::drive(const std::string& script, const std::function<void()>& action) {
    // The script has to be waiting before the action runs: a modal window returns only once the
    // script has closed it.
    korva::shell::startScript(script);
    action();
    std::string report;
    return korva::shell::finishScript(report) ? "ok" : report;
}
