#pragma once
// A demo plant per test with the library's "Data_Base" attached to it, and a
// folder for the files the reports write.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korva/shell/library_database.h"

struct korva_db;

namespace korva::reports::test {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const std::string& oracleSql);
    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::vector<std::string> errors;  // what reached the application's handler
    std::filesystem::path dir, file;
    korva_db* handle = nullptr;
    std::unique_ptr<korva::shell::LibraryDatabase> library;
};

}  // namespace korva::reports::test
