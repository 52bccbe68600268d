#pragma once
// Bridge between C++ implementations of the stored objects and SQLite's C
// callbacks: exceptions become the function's error, never cross into C.

#include "sqlite_util.h"

#include <sqlite3.h>

#include <exception>
#include <stdexcept>

namespace korva::erp::detail {

// An error the server reports in its own words ("ORA-nnnnn: ..."); the text
// reaches the client unchanged.
class OracleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using FunctionBody = void (*)(sqlite3_context*, sqlite3_value**);

template <FunctionBody Body>
void guarded(sqlite3_context* ctx, int, sqlite3_value** argv) noexcept {
    try {
        Body(ctx, argv);
    } catch (const SqliteError& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        sqlite3_result_error_code(ctx, e.code());
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace korva::erp::detail
