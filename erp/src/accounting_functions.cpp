// KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.
//
// The online accounting that finds inconsistencies is not part of this
// stand-in; what it would have found waits in KORVA_FIS__INCONSISTENCIA_PENDENTE
// (tests fill it). grava_inconsistencia publishes those rows in
// KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO, replacing what was there;
// zera_inconsistencia drops the pending rows once they have been shown.

#include "sqlite_util.h"
#include "stored_objects.h"

namespace korva::erp::detail {

void gravaInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    Savepoint unit(db, "KORVA_GRAVA_INCONSISTENCIA");
    exec(db, "DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO");
    exec(db,
         "INSERT INTO KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO"
         " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
         " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
         "   FROM KORVA_FIS__INCONSISTENCIA_PENDENTE ORDER BY ROWID");
    unit.release();
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    exec(sqlite3_context_db_handle(ctx), "DELETE FROM KORVA_FIS__INCONSISTENCIA_PENDENTE");
    sqlite3_result_null(ctx);
}

}  // namespace korva::erp::detail
