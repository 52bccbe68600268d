#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "pg_test_database.h"

// A plant database of its own for each test: a temporary file with a small
// table T, one sequence and the catalogue the adapter reads. With
// KORVA_TEST_ENGINE=postgresql the same objects in a database of its own on
// the test server; sql() and scalar() then take the same engine texts and
// run them there.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void sql(const std::string& text);            // raw engine SQL on the connection
    std::string scalar(const std::string& text);  // first column of first row, "" for null
    std::unique_ptr<korva::dataset::Query> query(const std::string& sqlText);
    void fillRows(int count);
    bool onServer() const { return server != nullptr; }
    std::string serverName() const;  // SERVER NAME of the test's database

    std::filesystem::path dir;
    korva_db* handle = nullptr;
    std::unique_ptr<korva::dataset::Database> db;
    std::unique_ptr<korva::testsupport::PgTestDatabase> server;
};
