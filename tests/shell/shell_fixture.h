#pragma once
#include "demo_plant.h"
#include "host_access.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QObject>

#include "korva/korva_plugin.h"

// A demo plant database copied per test and opened like a host opens it,
// with the library started in this process (as the start-up block would at
// load) and ended again (LibExit) after the test.
// Counts the showings of the window named NAME while it lives.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(const char* name) : name_(QString::fromUtf8(name)) { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == name_) ++shown;
        return false;
    }

private:
    QString name_;
};

class ShellTest : public ::testing::Test {
public:
    static constexpr const char* kRolePassword = korva::testsupport::kRolePassword;

protected:
    void SetUp() override;
    void TearDown() override;

    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Writes session rows (name, c_value) in order, as the host does.
    void writeSession(const Rows& rows);
    // The usual host session for ADMIN on F_MixCorte, then DBSync.
    void startSession(const std::string& language = "1");

    std::string hostQuery(const std::string& oracleSql) { return korva::testsupport::hostQuery(handle, oracleSql); }
    void hostExec(const std::string& oracleSql) { korva::testsupport::hostExec(handle, oracleSql); }
    // Plain SQLite on the plant file, for the stand-in's own tables.
    void plantSql(const std::string& sqliteSql);

    // Starts the script, runs the action (which opens the windows it drives)
    // and waits for the script: "ok" or the failure report.
    std::string drive(const std::string& script, const std::function<void()>& action);

    std::filesystem::path dir, file;
    korva_db* handle = nullptr;
};
