// KORVA.PKG_KORVA company, KORVA.SET_NLS_PARAMETERS and the session probe.

#include "session.h"
#include "stored_function.h"
#include "stored_objects.h"

#include <string_view>

namespace korva::erp::detail {

void getEmpresa(sqlite3_context* ctx, sqlite3_value**) {
    const auto& empresa = session(ctx).empresa;
    if (empresa)
        sqlite3_result_int64(ctx, *empresa);
    else
        sqlite3_result_null(ctx);
}

void setEmpresa(sqlite3_context* ctx, sqlite3_value** argv) {
    sqlite3_value* code = argv[0];
    if (sqlite3_value_type(code) == SQLITE_NULL) {
        session(ctx).empresa.reset();
    } else {
        int type = sqlite3_value_numeric_type(code);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) throw OracleError("ORA-01722: invalid number");
        session(ctx).empresa = sqlite3_value_int64(code);
    }
    sqlite3_result_null(ctx);
}

void setNlsParameters(sqlite3_context* ctx, sqlite3_value**) {
    // The engine has no national-language settings of its own: dates are
    // ISO text and decimals use the point. What callers rely on is that the
    // call succeeds; the probe below lets tests see that it ran.
    session(ctx).nlsParametersSet = true;
    sqlite3_result_null(ctx);
}

// KORVA__SESSION_INFO('EMPRESA' | 'NLS_PARAMETERS' | 'ROLE'): not an Oracle
// object, a probe for tests and diagnostics.
void sessionInfo(sqlite3_context* ctx, sqlite3_value** argv) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view item = p ? p : "";
    const Session& s = session(ctx);
    if (item == "EMPRESA") {
        getEmpresa(ctx, argv);
    } else if (item == "NLS_PARAMETERS") {
        sqlite3_result_int(ctx, s.nlsParametersSet ? 1 : 0);
    } else if (item == "ROLE") {
        if (s.roleEnabled)
            sqlite3_result_text(ctx, "KORVA_USER", -1, SQLITE_STATIC);
        else
            sqlite3_result_null(ctx);
    } else {
        throw OracleError("ORA-20001: KORVA__SESSION_INFO conhece EMPRESA, NLS_PARAMETERS e ROLE");
    }
}

}  // namespace korva::erp::detail
