/*
 * Builds a new plant database file, all or nothing. createPlantDatabase checks its input, then
 * build writes the schema, the role password hash and optional demo rows in one transaction; on a
 * failure the half-made file is deleted and the reason passed on. The two setters take an open
 * connection and write to the same settings table.
 */
#include "korva/erp/plant_database.h"

#include "korva/erp/schema.h"
#include "role_password.h"
#include "sqlite_util.h"

#include <filesystem>
#include <stdexcept>

namespace korva::erp {
namespace {

class Connection {
public:
    explicit Connection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // A constructor that throws gets no destructor call, so the handle is closed here. The
            // message is copied first because its text belongs to that handle.
            std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the file: " + reason);
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

void removeFiles(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ignored);
}

void build(const std::string& path, const CreateOptions& options) {
    Connection connection(path);
    sqlite3* db = connection.get();
    detail::exec(db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON");
    detail::exec(db, "BEGIN IMMEDIATE");
    try {
        createSchema(db);
        setRolePassword(db, options.rolePassword);
        if (options.demoData) loadDemoData(db);
        detail::exec(db, "COMMIT");
    } catch (...) {
        // The result is dropped so that a failed rollback cannot replace the exception being
        // rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    detail::exec(db, "ANALYZE");
}

}  // namespace

void createPlantDatabase(const std::string& path, const CreateOptions& options) {
    if (options.rolePassword.empty())
        throw std::runtime_error("Cannot create the plant database " + path +
                                 ": the KORVA_USER role password is a deployment setting and must be given");
    std::error_code error;
    bool exists = std::filesystem::exists(path, error);
    if (error) throw std::runtime_error("Cannot create the plant database " + path + ": " + error.message());
    // Without this check SQLite would open the existing file, and a failed build would end with
    // removeFiles deleting it.
    if (exists)
        throw std::runtime_error("Cannot create the plant database " + path +
                                 ": the file already exists; choose a new file or remove the old one first");
    try {
        build(path, options);
    } catch (const std::exception& e) {
        // Unwinding has already closed build's connection, so no handle of ours still holds these
        // files.
        removeFiles(path);
        throw std::runtime_error("Creating the plant database " + path + " failed: " + e.what());
    }
}

void setRolePassword(sqlite3* db, const std::string& password) {
    if (password.empty()) throw std::invalid_argument("The KORVA_USER role password must not be empty");
    auto hash = detail::hashRolePassword(password);
    detail::Statement(db, "INSERT OR REPLACE INTO KORVA_SERVER_SETTINGS (NAME, VALUE) VALUES (?1, ?2)")
        .bind(1, detail::kRolePasswordSetting)
        .bind(2, std::string_view(hash))
        .run();
}

void setServerClockOffset(sqlite3* db, double days) {
    detail::Statement(db, "INSERT OR REPLACE INTO KORVA_SERVER_SETTINGS (NAME, VALUE) VALUES ('CLOCK_OFFSET_DAYS', ?1)")
        .bind(1, days)
        .run();
}

}  // namespace korva::erp
