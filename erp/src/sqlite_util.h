#pragma once
// Thin RAII layer over the SQLite C API for the ERP stand-in's own SQL.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::erp::detail {

// A failed SQLite call; keeps the engine's result code so that a stored
// function can hand it on unchanged to the statement that called it.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

[[noreturn]] void throwLastError(sqlite3* db, std::string_view what);

void exec(sqlite3* db, const char* sql);

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    // The text must outlive the next step(); demo and bulk loaders bind
    // strings they keep for the whole load.
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bindBlob(int index, const void* data, int size);
    Statement& bindNull(int index);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // True while a row is available.
    bool step();
    // Steps a statement that returns no rows and makes it ready for new values.
    void run();
    void reset();

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    std::string text(int column) const;
    int changes() const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs the enclosed work as one unit that nests inside a caller's transaction.
class Savepoint {
public:
    Savepoint(sqlite3* db, const char* name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    sqlite3* db_;
    std::string name_;
    bool open_ = true;
};

}  // namespace korva::erp::detail
