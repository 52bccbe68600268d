/*
 * Supports adding products to a mix in bulk: one text wraps a product search, two count a product
 * in the origin or derived list, and one names a product.
 */
#include "korva/cutmix/inclui_varios_statements.h"

namespace korva::cutmix {

// The search goes in whole as a subquery, closing order included, so it must not end in a
// semicolon. SEL comes first and moves the search's own columns one place to the right.
std::string V1_PesquisaComMarca(const std::string& pesquisa) { return "SELECT 0 SEL, X.* FROM (" + pesquisa + ") X"; }

const std::vector<std::string>& V2_ContaOrigem() {
    static const std::vector<std::string> s = {
        "SELECT COUNT(*) QUANTIDADE",
        "  FROM KORVA_PCP.MIX_CORTE_ORIGEM M",
        " WHERE M.ID_MIX_CORTE = :ID_MIX_CORTE",
        "   AND M.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
    };
    return s;
}

const std::vector<std::string>& V3_ContaDerivado() {
    static const std::vector<std::string> s = {
        "SELECT COUNT(*) QUANTIDADE",
        "  FROM KORVA_PCP.MIX_CORTE_DERIVADO M",
        " WHERE M.ID_MIX_CORTE = :ID_MIX_CORTE",
        "   AND M.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
    };
    return s;
}

const std::vector<std::string>& V4_Produto() {
    static const std::vector<std::string> s = {
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO",
        "  FROM KORVA_VEN.PRODUTO P",
        " WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
    };
    return s;
}

}  // namespace korva::cutmix
