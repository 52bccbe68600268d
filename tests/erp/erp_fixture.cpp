/*
 * Opens SQLite databases for the tests, turns SQL failures into test failures, and builds a demo
 * plant in a temporary folder. PlantTest creates the folder, path and password before a suite's
 * first test and keeps them in file-level variables that its accessors return. Tests then open
 * their own Connection on that path. Connections have to be closed before the suite is torn down,
 * because the folder is deleted there.
 */
#include "erp_fixture.h"

#include "korva/erp/erp.h"

#include <memory>
#include <random>

namespace korva::erp::test {

Connection::Connection(const std::string& path) {
    install();
    // SQLite normally hands back a handle even when opening fails, so the message can be read from
    // it and the destructor still has to close it.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "open " << path << ": " << sqlite3_errmsg(db_);
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(const std::string& sql) {
    auto failure = error(sql);
    EXPECT_FALSE(failure) << sql << "\n-> " << *failure;
}

std::optional<std::string> Connection::error(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
    // SQLite may leave the message null; the error then becomes an empty string, which still
    // differs from nullopt, the sign of success.
    std::string text = message ? message : "";
    sqlite3_free(message);
    return text;
}

std::optional<std::string> Connection::text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << "\n-> " << sqlite3_errmsg(db_);
        return std::nullopt;
    }
    std::optional<std::string> result;
    int rc = sqlite3_step(stmt);
    // The text belongs to the statement, so it is copied into result before finalize. A NULL value
    // and a missing row both leave result empty without failing the test.
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ADD_FAILURE() << sql << "\n-> " << sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return result;
}

long long Connection::integer(const std::string& sql) {
    auto value = text(sql);
    EXPECT_TRUE(value) << sql << " gave NULL";
    // After the failed expectation the test goes on with -1 instead of dereferencing an empty
    // optional.
    return value ? std::stoll(*value) : -1;
}

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("korva_erp_test_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string randomPassword() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // The array holds 36 characters and the closing NUL, so sizeof is 37 and the last valid index
    // is 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string password;
    for (int i = 0; i < 29; ++i) password += alphabet[pick(random)];
    return password;
}

namespace {
std::unique_ptr<TempDir> suiteDir;
std::string suitePath;
std::string suitePassword;
}  // namespace

void PlantTest::SetUpTestSuite() {
    install();
    suiteDir = std::make_unique<TempDir>();
    suitePath = (suiteDir->path() / "plant.db").string();
    suitePassword = randomPassword();
    createPlantDatabase(suitePath, {suitePassword, true});
}

void PlantTest::TearDownTestSuite() { suiteDir.reset(); }

const std::string& PlantTest::path() { return suitePath; }
const std::string& PlantTest::rolePassword() { return suitePassword; }

}  // namespace korva::erp::test
