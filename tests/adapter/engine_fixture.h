#pragma once
// An in-memory SQLite database standing in for the ERP's Oracle server: the
// module's tables under their engine names, a few known rows, fake package
// procedures and sequences, and the adapter's functions registered.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "korva/sql/oracle_adapter.h"

namespace korva::sql::testing {

using Value = std::variant<std::monostate, long long, double, std::string>;
using Binds = std::map<std::string, Value>;  // by upper-case parameter name
using Row = std::vector<std::optional<std::string>>;

struct Result {
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

// State of the fake server-side packages.
struct FakeServer {
    long long empresa = 1;
    int nlsCalls = 0;
    int resets = 0;
    std::map<std::string, long long> sequences;
};

Catalogue moduleCatalogue();

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    ~EngineFixture() override;

    // Translates and runs an Oracle text; a block runs statement by statement
    // under one savepoint. Returns the rows of the last statement.
    Result run(std::string_view oracleSql, const Binds& binds = {});

    // Runs engine SQL as it is, to look at the stored rows.
    Result engine(const std::string& sql);

    sqlite3* db_ = nullptr;
    FakeServer server_;
};

Row row(std::initializer_list<const char*> cells);  // nullptr stands for NULL

}  // namespace korva::sql::testing
