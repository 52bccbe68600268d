// KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.
//
// The online accounting that finds inconsistencies is not part of this
// stand-in; what it would have found waits in KORVA_FIS__INCONSISTENCIA_PENDENTE
// (tests fill it), or in the session when the demo plant's accounting refused a
// cut mix (KORVA_FIS.PKG_CTB_ONLINE.CONTABILIZA_MIX, fired by a trigger on the
// cut-mix table for descriptions starting with CONTABIL). grava_inconsistencia
// publishes those rows in KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO, replacing
// what was there; zera_inconsistencia drops the pending rows once they have
// been shown.

#include <ctime>

#include "session.h"
#include "sqlite_util.h"
#include "stored_function.h"
#include "stored_objects.h"

namespace korva::erp::detail {

namespace {

std::string hoje() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string texto(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

void contabilizaMix(sqlite3_context* ctx, sqlite3_value** argv) {
    Session& s = session(ctx);
    const std::int64_t id = sqlite3_value_int64(argv[0]);
    const std::string descricao = texto(argv[1]);
    const std::string documento = "MIX " + std::to_string(id);
    s.inconsistencias.push_back(
        {s.empresa.value_or(0), hoje(), "MIX DE CORTE", documento,
         "Lançamento do mix de corte " + std::to_string(id) + " (" + descricao +
             ") sem conta contábil de estoque: o produto mix não tem conta de custo associada na empresa, o "
             "centro de custo da produção está inativo no período e a natureza do lançamento não foi "
             "cadastrada no plano de contas. Cadastre a conta contábil do produto, reative o centro de custo "
             "e informe a natureza do lançamento antes de gravar o mix de corte novamente.",
         id});
    throw OracleError("ORA-20910: CTB_ONLINE - Inconsistências na contabilização online do mix de corte " +
                      std::to_string(id));
}

void gravaInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    Savepoint unit(db, "KORVA_GRAVA_INCONSISTENCIA");
    Session& s = session(ctx);
    for (const auto& i : s.inconsistencias) {
        Statement insert(db,
                         "INSERT INTO KORVA_FIS__INCONSISTENCIA_PENDENTE"
                         " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
                         " VALUES (?, ?, ?, ?, ?, ?)");
        insert.bind(1, i.empresa).bind(2, std::string_view(i.data)).bind(3, i.chave);
        insert.bind(4, std::string_view(i.especie)).bind(5, std::string_view(i.documento));
        insert.bind(6, std::string_view(i.descricao)).run();
    }
    exec(db, "DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO");
    exec(db,
         "INSERT INTO KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO"
         " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
         " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
         "   FROM KORVA_FIS__INCONSISTENCIA_PENDENTE ORDER BY ROWID");
    unit.release();
    s.inconsistencias.clear();
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    exec(sqlite3_context_db_handle(ctx), "DELETE FROM KORVA_FIS__INCONSISTENCIA_PENDENTE");
    sqlite3_result_null(ctx);
}

}  // namespace korva::erp::detail
