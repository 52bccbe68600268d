/*
 * Reads a mix as it is stored, its own row and its origin and derived rows, and counts the mixes
 * that bear a given description. The lists come in the order of their row keys.
 */
#include "korva/cutmix/duplica_statements.h"

namespace korva::cutmix {

const std::vector<std::string>& D1_MixCorte() {
    static const std::vector<std::string> s = {
        "SELECT M.ID_MIX_CORTE, M.DESCRICAO, M.FORMA_PESAGEM,",
        "       M.INCLUIR_ETIQUETAS_IRMAS, M.LEITURA_ENTRADA",
        "  FROM KORVA_PCP.MIX_CORTE M",
        " WHERE M.ID_MIX_CORTE = :ID_MIX_CORTE",
    };
    return s;
}

const std::vector<std::string>& D2_OrigensDoMix() {
    static const std::vector<std::string> s = {
        "SELECT O.ID_MIX_CORTE_ORIGEM, O.SEQUENCIAL_PRODUTO",
        "  FROM KORVA_PCP.MIX_CORTE_ORIGEM O",
        " WHERE O.ID_MIX_CORTE = :ID_MIX_CORTE",
        " ORDER BY O.ID_MIX_CORTE_ORIGEM",
    };
    return s;
}

// Without a join to products or pallet models, and without NVL, a row is returned even if its
// product is gone, and nulls stay null, unlike in S9.
const std::vector<std::string>& D3_DerivadosDoMix() {
    static const std::vector<std::string> s = {
        "SELECT D.ID_MIX_CORTE_DERIVADO, D.SEQUENCIAL_PRODUTO, D.REUTILIZA_ETIQUETA,",
        "       D.PERCENTUAL_PESO_ENTRADA, D.PALETIZAR, D.ID_MODELO_PALLET",
        "  FROM KORVA_PCP.MIX_CORTE_DERIVADO D",
        " WHERE D.ID_MIX_CORTE = :ID_MIX_CORTE",
        " ORDER BY D.ID_MIX_CORTE_DERIVADO",
    };
    return s;
}

// The count gives a row even when nothing matches, so 0 means no mix has exactly this description.
const std::vector<std::string>& D4_ContaDescricao() {
    static const std::vector<std::string> s = {
        "SELECT COUNT(*) QUANTIDADE",
        "  FROM KORVA_PCP.MIX_CORTE M",
        " WHERE M.DESCRICAO = :DESCRICAO",
    };
    return s;
}

}  // namespace korva::cutmix
