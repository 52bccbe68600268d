/*
 * Translates between product codes and the keys the tables store, for mixes held in a file. P1 and
 * P5 look up one product by code or by key, P3 and P4 list a mix's rows by code, and P2 checks a
 * pallet model.
 */
#include "korva/cutmix/planilha_sql.h"

namespace korva::cutmix {

const std::vector<std::string>& P1_ProdutoPorCodigo() {
    static const std::vector<std::string> s = {
        "SELECT P.SEQUENCIAL_PRODUTO, P.TIPO_CLASSIFICACAO",
        "  FROM KORVA_VEN.PRODUTO P",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
    return s;
}

// An unknown model and an inactive one both count 0, so the result does not tell them apart.
const std::vector<std::string>& P2_ModeloAtivo() {
    static const std::vector<std::string> s = {
        "SELECT COUNT(*) QUANTIDADE",
        "  FROM KORVA_PCP.MODELO_PALLET M",
        " WHERE M.ID_MODELO_PALLET = :ID_MODELO_PALLET",
        "   AND M.ATIVO = 1",
    };
    return s;
}

const std::vector<std::string>& P3_CodigosOrigem() {
    static const std::vector<std::string> s = {
        "SELECT P.CODIGO_PRODUTO",
        "  FROM KORVA_PCP.MIX_CORTE_ORIGEM O, KORVA_VEN.PRODUTO P",
        " WHERE P.SEQUENCIAL_PRODUTO = O.SEQUENCIAL_PRODUTO",
        "   AND O.ID_MIX_CORTE = :ID_MIX_CORTE",
        " ORDER BY P.CODIGO_PRODUTO",
    };
    return s;
}

// Flags and shares come as stored, so a null stays null where S9 would give 0 for the flags. The
// pallet model comes as its key, without a description.
const std::vector<std::string>& P4_DerivadosComCodigo() {
    static const std::vector<std::string> s = {
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, D.REUTILIZA_ETIQUETA,",
        "       D.PERCENTUAL_PESO_ENTRADA, D.PALETIZAR, D.ID_MODELO_PALLET",
        "  FROM KORVA_PCP.MIX_CORTE_DERIVADO D, KORVA_VEN.PRODUTO P",
        " WHERE P.SEQUENCIAL_PRODUTO = D.SEQUENCIAL_PRODUTO",
        "   AND D.ID_MIX_CORTE = :ID_MIX_CORTE",
        " ORDER BY P.CODIGO_PRODUTO",
    };
    return s;
}

const std::vector<std::string>& P5_ProdutoPorSequencial() {
    static const std::vector<std::string> s = {
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.TIPO_CLASSIFICACAO",
        "  FROM KORVA_VEN.PRODUTO P",
        " WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
    };
    return s;
}

}  // namespace korva::cutmix
