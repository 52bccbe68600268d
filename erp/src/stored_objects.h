#pragma once
// The ERP's stored functions and procedures as SQLite functions, listed once
// so that registration and the catalogue the driver reads cannot drift apart.

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>

namespace korva::erp::detail {

struct StoredObject {
    enum class Kind { Function, Procedure };
    std::string_view oracleName;  // upper case, fully qualified
    Kind kind;
    int argumentCount;
    void (*callback)(sqlite3_context*, int, sqlite3_value**);
    std::string_view returnType = {};  // a function's declared result type
};

std::span<const StoredObject> storedObjects();

// KORVA.PKG_KORVA.GET_EMPRESA -> KORVA__PKG_KORVA__GET_EMPRESA
std::string engineName(std::string_view oracleName);

// Registers every stored object, plus the session probe KORVA__SESSION_INFO,
// on one connection with a fresh session.
int registerStoredObjects(sqlite3* db);

// Bodies, one per stored object (see stored_objects.cpp for the names).
void getEmpresa(sqlite3_context*, sqlite3_value**);
void setEmpresa(sqlite3_context*, sqlite3_value**);
void setNlsParameters(sqlite3_context*, sqlite3_value**);
void sessionInfo(sqlite3_context*, sqlite3_value**);
void getNoInsert(sqlite3_context*, sqlite3_value**);
void getNoUpdate(sqlite3_context*, sqlite3_value**);
void getNoDelete(sqlite3_context*, sqlite3_value**);
void setRole(sqlite3_context*, sqlite3_value**);
void mensagemErro(sqlite3_context*, sqlite3_value**);
void gravaInconsistencia(sqlite3_context*, sqlite3_value**);
void zeraInconsistencia(sqlite3_context*, sqlite3_value**);
void contabilizaMix(sqlite3_context*, sqlite3_value**);

}  // namespace korva::erp::detail
