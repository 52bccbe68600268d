/*
 * Writes and reads the change history of the mixes, and looks up the user and product that a
 * history row names. H1 stores the mix's description and the product as text, so H2 lists them
 * without joining either table.
 */
#include "korva/cutmix/historico_sql.h"

namespace korva::cutmix {

// The key and the time come from the database, so neither is a parameter.
const std::vector<std::string>& H1_InsereHistorico() {
    static const std::vector<std::string> lines = {
        "insert into korva_pcp.mix_corte_historico",
        "  (id_mix_corte_historico, id_mix_corte, descricao_mix, data_hora, usuario,",
        "   item, operacao, sequencial_produto, produto, campo, alteracao, valor_anterior, valor_novo)",
        "values",
        "  (korva_pcp.sq_mix_corte_historico.nextval, :id_mix_corte, :descricao_mix, sysdate, :usuario,",
        "   :item, :operacao, :sequencial_produto, :produto, :campo, :alteracao, :valor_anterior, :valor_novo)",
    };
    return lines;
}

const std::vector<std::string>& H2_HistoricoDoMix() {
    // The key breaks ties within one second: it grows with every row written.
    static const std::vector<std::string> lines = {
        "select h.id_mix_corte_historico,",
        "       h.data_hora,",
        "       h.usuario,",
        "       h.alteracao,",
        "       h.produto,",
        "       h.valor_anterior,",
        "       h.valor_novo,",
        "       h.item,",
        "       h.operacao,",
        "       h.sequencial_produto,",
        "       h.campo,",
        "       h.descricao_mix",
        "  from korva_pcp.mix_corte_historico h",
        " where h.id_mix_corte = :id_mix_corte",
        " order by h.data_hora desc, h.id_mix_corte_historico desc",
    };
    return lines;
}

// The false condition selects no row, yet the database must still resolve the table: the statement
// gives one row holding 0, or fails where the table does not exist.
const std::vector<std::string>& H3_HistoricoExiste() {
    static const std::vector<std::string> lines = {
        "select count(*) linhas from korva_pcp.mix_corte_historico where 1 = 0",
    };
    return lines;
}

// MAX makes this return one row in any case: with no USUARIO entry the value is null instead of
// the result being empty.
const std::vector<std::string>& H4_UsuarioDaSessao() {
    static const std::vector<std::string> lines = {
        "select max(trim(s.c_value)) usuario from korva.korva_session s where s.name = 'USUARIO'",
    };
    return lines;
}

const std::vector<std::string>& H5_Produto() {
    static const std::vector<std::string> lines = {
        "select p.codigo_produto, p.descricao from korva_ven.produto p where p.sequencial_produto = :sequencial_produto",
    };
    return lines;
}

}  // namespace korva::cutmix
