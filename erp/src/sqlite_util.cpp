/*
 * Turns SQLite result codes into SqliteError exceptions and ties statements and savepoints to
 * scope. A Statement is prepared on construction, bound by 1-based index, stepped, read by 0-based
 * column, then reset before new values are bound. Errors carry the connection's extended code,
 * read before another call can replace it.
 */
#include "sqlite_util.h"

namespace korva::erp::detail {

void throwLastError(sqlite3* db, std::string_view what) {
    throw SqliteError(sqlite3_extended_errcode(db), std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases SQLite's buffer.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw SqliteError(sqlite3_extended_errcode(db), text);
    }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // On failure SQLite leaves stmt_ null, so nothing leaks although the destructor will not run.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throwLastError(db, "Preparing statement failed");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throwLastError(db_, "Binding failed");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) throwLastError(db_, "Binding failed");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC) != SQLITE_OK)
        throwLastError(db_, "Binding failed");
    return *this;
}

// SQLITE_STATIC makes SQLite keep the pointer, so the buffer must stay unchanged until the value
// is rebound or reset() clears it.
Statement& Statement::bindBlob(int index, const void* data, int size) {
    if (sqlite3_bind_blob(stmt_, index, data, size, SQLITE_STATIC) != SQLITE_OK) throwLastError(db_, "Binding failed");
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throwLastError(db_, "Binding failed");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

void Statement::run() {
    while (step()) {}
    reset();
}

// sqlite3_reset alone keeps the old bindings; clearing them makes a parameter left unbound next
// time NULL, not stale.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

// The text is fetched before its byte count, since the conversion can change the length. NULL
// yields an empty string; isNull() tells the two apart.
std::string Statement::text(int column) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

int Statement::changes() const { return sqlite3_changes(db_); }

Savepoint::Savepoint(sqlite3* db, const char* name) : db_(db), name_(name) {
    exec(db_, ("SAVEPOINT " + name_).c_str());
}

Savepoint::~Savepoint() {
    if (!open_) return;
    // Undo and close the savepoint; errors here cannot be reported any more.
    sqlite3_exec(db_, ("ROLLBACK TO " + name_ + "; RELEASE " + name_).c_str(), nullptr, nullptr, nullptr);
}

void Savepoint::release() {
    exec(db_, ("RELEASE " + name_).c_str());
    // Reached only if RELEASE succeeded; otherwise the destructor still rolls back.
    open_ = false;
}

}  // namespace korva::erp::detail
