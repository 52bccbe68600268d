#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "korva/dataset/database.h"
#include "korva/widgets/data/data_source.h"

namespace korva::widgets::test {

// A plant database of its own for each test: a temporary SQLite file attached
// as "Data_Base", with a product table ITEMS and a small list MODELOS.
class DataFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void sql(const std::string& text);  // engine SQL, straight to the file
    void fillItems(int count);          // ITEMS rows 1..count
    // An open cached-updates query over ITEMS, bound to a data source.
    dataset::Query& openItems(const std::string& where = "");

    std::filesystem::path dir;
    korva_db* handle = nullptr;
    std::unique_ptr<dataset::Database> db;
    std::unique_ptr<dataset::Query> items, modelos;
    DataSource* itemsSource = nullptr;
    DataSource* modelosSource = nullptr;
};

}  // namespace korva::widgets::test
