#include "korva/erp/install.h"

#include "stored_objects.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

namespace korva::erp {
namespace {

// Session-private rows, like Oracle's per-session rows of korva.korva_session:
// a TEMP table is seen only by the connection that created it.
constexpr const char* kSessionTable =
    "CREATE TEMP TABLE IF NOT EXISTS KORVA__KORVA_SESSION (NAME TEXT, C_VALUE TEXT, N_VALUE NUMBER)";

int connectionEntryPoint(sqlite3* db, const char** errorMessage, const void* /*api*/) {
    int rc = detail::registerStoredObjects(db);
    if (rc != SQLITE_OK) {
        if (errorMessage) *errorMessage = sqlite3_mprintf("Registering the ERP stored objects failed");
        return rc;
    }
    // The plant's tables rely on their foreign keys (deleting a cut mix
    // removes its lists); SQLite enables them per connection, off by default.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // Creating the temp table reads the main schema. A writer holding the file
    // may delay that briefly; a file that is not a database yet (or not at all)
    // must still open as SQLite would open it, so failures here are left for
    // the first real statement to report.
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, kSessionTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite fails the open when the connection's last error is still set
        // after the extensions ran; a statement that needs no schema clears it.
        sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db, 0);
    return SQLITE_OK;
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // sqlite3_auto_extension takes its entry point as void(*)(void) by design.
        int rc = sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&connectionEntryPoint));
        if (rc != SQLITE_OK)
            throw std::runtime_error("Could not register the ERP database objects with SQLite (error " +
                                     std::to_string(rc) + ")");
    });
}

}  // namespace korva::erp
