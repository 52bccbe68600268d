#pragma once
// A demo plant database per test, opened the way a host opens it, with the
// library's named database "Data_Base" attached to the host's handle. With
// KORVA_TEST_ENGINE=postgresql the plant is a database of its own on the test
// server instead, and `file` is its address.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo_plant.h"
#include "host_access.h"
#include "korva/dataset/database.h"
#include "korva/session/library_database.h"
#include "pg_test_database.h"

class PlantTest : public ::testing::Test {
public:
    static constexpr const char* kRolePassword = korva::testsupport::kRolePassword;

protected:
    void SetUp() override;
    void TearDown() override;

    // The session's user and screen, as the host writes them.
    void signIn(const std::string& user, const std::string& screen = "F_TesteCadastro") {
        korva::testsupport::signIn(handle, user, screen);
    }
    // First column of the first row, through the host's handle ("" for null).
    std::string hostQuery(const std::string& oracleSql) { return korva::testsupport::hostQuery(handle, oracleSql); }
    void hostExec(const std::string& oracleSql) { korva::testsupport::hostExec(handle, oracleSql); }
    // A change of what the module only reads (products, rights, pallet
    // models), made as the plant's owner: on the server the module's own
    // login may not.
    void ownerExec(const std::string& oracleSql);
    int rowCount(const std::string& table, const std::string& where = "1 = 1");
    // The same count through a connection of its own: only what is committed.
    int committedRowCount(const std::string& table, const std::string& where = "1 = 1");

    korva::session::DeploymentSettings settings() const;
    // Moves the server's clock (SYSDATE) by days, on either engine.
    void setServerClockOffset(double days);
    korva::dataset::Database& database() { return library->Database1(); }

    // DIR: the test's own folder for the files it writes (the plant's file
    // is in it on the embedded engine).
    std::filesystem::path dir, file;
    std::unique_ptr<korva::testsupport::PgTestDatabase> server;
    korva_db* handle = nullptr;
    std::unique_ptr<korva::session::LibraryDatabase> library;
};
