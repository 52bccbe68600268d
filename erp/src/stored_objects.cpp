/*
 * Publishes the C++ bodies as SQL functions on a SQLite connection. One table supplies both the
 * list handed to callers and the registration loop, which turns each dotted name into an engine
 * name and attaches the shared session state as user data.
 */
#include "stored_objects.h"

#include "session.h"
#include "stored_function.h"

#include <array>
#include <memory>

namespace korva::erp::detail {
namespace {

using Kind = StoredObject::Kind;

// The argument count is what SQLite enforces at call time. guarded drops the count it receives, so
// a body may index argv only up to the number given here.
constexpr std::array kObjects{
    StoredObject{"KORVA.PKG_KORVA.GET_EMPRESA", Kind::Function, 0, guarded<getEmpresa>, "NUMBER"},
    StoredObject{"KORVA.PKG_KORVA.SET_EMPRESA", Kind::Procedure, 1, guarded<setEmpresa>},
    StoredObject{"KORVA.PKG_KORVA.GET_NO_INSERT", Kind::Function, 0, guarded<getNoInsert>, "NUMBER"},
    StoredObject{"KORVA.PKG_KORVA.GET_NO_UPDATE", Kind::Function, 0, guarded<getNoUpdate>, "NUMBER"},
    StoredObject{"KORVA.PKG_KORVA.GET_NO_DELETE", Kind::Function, 0, guarded<getNoDelete>, "NUMBER"},
    StoredObject{"KORVA.SET_NLS_PARAMETERS", Kind::Procedure, 0, guarded<setNlsParameters>},
    StoredObject{"KORVA.PKG_ERRO.MENSAGEM_ERRO", Kind::Function, 1, guarded<mensagemErro>, "VARCHAR2"},
    StoredObject{"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", Kind::Procedure, 0,
                 guarded<gravaInconsistencia>},
    StoredObject{"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", Kind::Procedure, 0,
                 guarded<zeraInconsistencia>},
    StoredObject{"KORVA_FIS.PKG_CTB_ONLINE.CONTABILIZA_MIX", Kind::Function, 2, guarded<contabilizaMix>},
    StoredObject{"SYS.DBMS_SESSION.SET_ROLE", Kind::Procedure, 1, guarded<setRole>},
};

void destroyHandle(void* p) { delete static_cast<SessionHandle*>(p); }

// Each function gets its own heap copy of the handle, because SQLite runs the destructor once per
// registration.
int registerOne(sqlite3* db, const std::string& name, int argumentCount,
                void (*callback)(sqlite3_context*, int, sqlite3_value**), const SessionHandle& state) {
    auto* handle = new SessionHandle(state);
    // On failure SQLite has already called destroyHandle on the user data.
    return sqlite3_create_function_v2(db, name.c_str(), argumentCount, SQLITE_UTF8, handle, callback, nullptr, nullptr,
                                      destroyHandle);
}

}  // namespace

std::span<const StoredObject> storedObjects() { return kObjects; }

std::string engineName(std::string_view oracleName) {
    std::string out;
    for (char c : oracleName) {
        if (c == '.')
            out += "__";
        else
            out += c;
    }
    return out;
}

// All functions registered by one call see the same Session. The first failure ends the loop and
// its code is returned; functions registered before it stay on the connection.
int registerStoredObjects(sqlite3* db) {
    auto state = std::make_shared<Session>();
    for (const auto& object : kObjects) {
        int rc = registerOne(db, engineName(object.oracleName), object.argumentCount, object.callback, state);
        if (rc != SQLITE_OK) return rc;
    }
    return registerOne(db, "KORVA__SESSION_INFO", 1, guarded<sessionInfo>, state);
}

}  // namespace korva::erp::detail
