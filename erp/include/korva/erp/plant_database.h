#pragma once
// One SQLite file per plant, standing in for the plant's ERP database.

#include <sqlite3.h>

#include <string>

namespace korva::erp {

struct CreateOptions {
    // Password of the database role KORVA_USER: a deployment setting. Only a
    // salted hash of it is stored. Must not be empty.
    std::string rolePassword;
    bool demoData = true;
};

// Creates the file (refusing one that exists) in WAL mode with schema, role
// password and, if asked, demo data in one transaction, then ANALYZE.
// Throws std::runtime_error with a message naming the file on any failure and
// leaves no file behind in that case.
void createPlantDatabase(const std::string& path, const CreateOptions& options);

// Replaces the stored hash of the KORVA_USER role password.
void setRolePassword(sqlite3* db, const std::string& password);

// Sets how far the server's clock (SYSDATE as the driver computes it) runs
// ahead of the real clock, in days; negative runs behind.
void setServerClockOffset(sqlite3* db, double days);

}  // namespace korva::erp
