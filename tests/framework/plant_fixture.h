#pragma once
#include "demo_plant.h"
// A demo plant database per test, opened the way the host opens it, the
// library's "Data_Base" attached to the host's handle, and the application's
// error handler replaced by one that records what reaches it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/session/library_database.h"

namespace korva::framework::test {

class PlantTest : public ::testing::Test {
public:
    static constexpr const char* kRolePassword = korva::testsupport::kRolePassword;

protected:
    void SetUp() override;
    void TearDown() override;

    // The session's user and screen, as the host writes them.
    void signIn(const std::string& user, const std::string& screen = "F_TesteCadastro");

    // First column of the first row, through the host's handle ("" for null).
    std::string hostQuery(const std::string& oracleSql);
    void hostExec(const std::string& oracleSql);
    int rowCount(const std::string& table, const std::string& where = "1 = 1");
    // The same count through a connection of its own: only what is committed.
    int committedRowCount(const std::string& table, const std::string& where = "1 = 1");
    korva::dataset::Database& database() { return library->Database1(); }

    std::vector<std::string> errors;  // what reached the application's handler

    std::filesystem::path dir, file;
    korva_db* handle = nullptr;
    std::unique_ptr<korva::session::LibraryDatabase> library;
};

}  // namespace korva::framework::test
