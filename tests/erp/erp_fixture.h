#pragma once
// One demo plant database per test program, opened through raw SQLite
// connections after korva::erp::install(), as the driver opens it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace korva::erp::test {

class Connection {
public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    // Runs statements; fails the test on error.
    void exec(const std::string& sql);
    // The error text of running sql, or nullopt when it succeeds.
    std::optional<std::string> error(const std::string& sql);
    // First column of the first row as text (nullopt for NULL or no row);
    // fails the test on error.
    std::optional<std::string> text(const std::string& sql);
    long long integer(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class PlantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static const std::string& path();
    static const std::string& rolePassword();
};

// 29 upper-case letters and digits, as the shipped role passwords are.
std::string randomPassword();

}  // namespace korva::erp::test
