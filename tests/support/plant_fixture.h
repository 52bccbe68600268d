#pragma once
#include "demo_plant.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "korva/dataset/database.h"
#include "korva/session/library_database.h"

// A demo plant database in a temporary folder, opened the way a host opens
// it, with the library's named database attached to the host's handle.
class PlantTest : public ::testing::Test {
public:
    static constexpr const char* kRolePassword = korva::testsupport::kRolePassword;

protected:

    void SetUp() override;
    void TearDown() override;

    // First column of the first row, through the host's handle ("" for null).
    std::string hostQuery(const std::string& oracleSql);
    void hostExec(const std::string& oracleSql);
    korva::session::DeploymentSettings settings() const;

    std::filesystem::path dir, file;
    korva_db* handle = nullptr;
    std::unique_ptr<korva::session::LibraryDatabase> library;
};
