/*
 * Reads the cut mixes so that they can be walked from product to product. A1 gives one mix, A3 its
 * origin products and A4 its derived ones. A product key from A4 can be bound in A2 to find the
 * mixes that cut that product further.
 */
#include "korva/cutmix/arvore_rendimento_sql.h"

namespace korva::cutmix {

const std::vector<std::string>& A1_Mix() {
    static const std::vector<std::string> lines = {
        "select m.id_mix_corte, m.descricao, m.forma_pesagem",
        "  from korva_pcp.mix_corte m",
        " where m.id_mix_corte = :id_mix_corte",
    };
    return lines;
}

// The IN subquery, unlike a join, gives a mix once even when its origin list holds the product
// twice.
const std::vector<std::string>& A2_MixesDaOrigem() {
    static const std::vector<std::string> lines = {
        "select m.id_mix_corte, m.descricao, m.forma_pesagem",
        "  from korva_pcp.mix_corte m",
        " where m.id_mix_corte in (select o.id_mix_corte",
        "                            from korva_pcp.mix_corte_origem o",
        "                           where o.sequencial_produto = :sequencial_produto)",
        " order by m.id_mix_corte",
    };
    return lines;
}

const std::vector<std::string>& A3_OrigensDoMix() {
    static const std::vector<std::string> lines = {
        "select o.sequencial_produto",
        "  from korva_pcp.mix_corte_origem o",
        " where o.id_mix_corte = :id_mix_corte",
        " order by o.sequencial_produto",
    };
    return lines;
}

// Shares come as whole hundredths: 12.5 gives 1250, and a null share gives 0. The join leaves out
// rows whose product does not exist.
const std::vector<std::string>& A4_DerivadosDoMix() {
    static const std::vector<std::string> lines = {
        "select d.sequencial_produto,",
        "       p.codigo_produto,",
        "       p.descricao descricao_produto,",
        "       round(nvl(d.percentual_peso_entrada, 0) * 100) centesimos",
        "  from korva_pcp.mix_corte_derivado d,",
        "       korva_ven.produto p",
        " where p.sequencial_produto = d.sequencial_produto",
        "   and d.id_mix_corte = :id_mix_corte",
        " order by p.codigo_produto",
    };
    return lines;
}

}  // namespace korva::cutmix
