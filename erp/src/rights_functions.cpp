// korva.pkg_korva.get_NO_INSERT / get_NO_UPDATE / get_NO_DELETE.
//
// The host names the session's user and screen in KORVA__KORVA_SESSION
// (rows USUARIO and TELA). A user or screen without a row in
// KORVA__USUARIO_DIREITO is refused everything: rights are granted, never
// assumed.

#include "sqlite_util.h"
#include "stored_objects.h"

#include <string>

namespace korva::erp::detail {
namespace {

void rightFlag(sqlite3_context* ctx, const char* column) {
    std::string sql = std::string("SELECT D.") + column +
                      " FROM KORVA__USUARIO_DIREITO D"
                      " WHERE D.USUARIO = (SELECT TRIM(S.C_VALUE) FROM temp.KORVA__KORVA_SESSION S"
                      "                     WHERE S.NAME = 'USUARIO' ORDER BY S.ROWID DESC LIMIT 1)"
                      "   AND D.TELA = (SELECT TRIM(S.C_VALUE) FROM temp.KORVA__KORVA_SESSION S"
                      "                  WHERE S.NAME = 'TELA' ORDER BY S.ROWID DESC LIMIT 1)";
    Statement query(sqlite3_context_db_handle(ctx), sql);
    if (query.step() && !query.isNull(0))
        sqlite3_result_int64(ctx, query.int64(0));
    else
        sqlite3_result_int(ctx, 1);
}

}  // namespace

void getNoInsert(sqlite3_context* ctx, sqlite3_value**) { rightFlag(ctx, "NO_INSERT"); }
void getNoUpdate(sqlite3_context* ctx, sqlite3_value**) { rightFlag(ctx, "NO_UPDATE"); }
void getNoDelete(sqlite3_context* ctx, sqlite3_value**) { rightFlag(ctx, "NO_DELETE"); }

}  // namespace korva::erp::detail
