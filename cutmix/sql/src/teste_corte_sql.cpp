/*
 * Stores and reads a mix's cutting tests with their weights, and the values per kilo kept for its
 * products. A test takes one T1 row and a T2 row for each product weighed, tied by
 * id_mix_corte_teste, so that key must be known before either is sent. T3 and T4 read both back by
 * mix.
 */
#include "korva/cutmix/teste_corte_sql.h"

namespace korva::cutmix {

const std::vector<std::string>& T1_InsereTeste() {
    static const std::vector<std::string> lines = {
        "insert into korva_pcp.mix_corte_teste",
        "  (id_mix_corte_teste, id_mix_corte, data_hora, usuario, lote, peso_entrada_gramas, peso_perda_gramas)",
        "values",
        "  (:id_mix_corte_teste, :id_mix_corte, sysdate, :usuario, :lote, :peso_entrada_gramas, :peso_perda_gramas)",
    };
    return lines;
}

const std::vector<std::string>& T2_InserePeso() {
    static const std::vector<std::string> lines = {
        "insert into korva_pcp.mix_corte_teste_peso",
        "  (id_mix_corte_teste, sequencial_produto, peso_gramas)",
        "values",
        "  (:id_mix_corte_teste, :sequencial_produto, :peso_gramas)",
    };
    return lines;
}

// The key settles the order of tests recorded within the same second.
const std::vector<std::string>& T3_TestesDoMix() {
    static const std::vector<std::string> lines = {
        "select t.id_mix_corte_teste,",
        "       t.data_hora,",
        "       t.usuario,",
        "       t.lote,",
        "       t.peso_entrada_gramas,",
        "       t.peso_perda_gramas",
        "  from korva_pcp.mix_corte_teste t",
        " where t.id_mix_corte = :id_mix_corte",
        " order by t.data_hora desc, t.id_mix_corte_teste desc",
    };
    return lines;
}

// Weight rows do not carry the mix's key, so they are reached through their test. The order keeps
// each test's weights together.
const std::vector<std::string>& T4_PesosDosTestes() {
    static const std::vector<std::string> lines = {
        "select p.id_mix_corte_teste,",
        "       p.sequencial_produto,",
        "       p.peso_gramas",
        "  from korva_pcp.mix_corte_teste_peso p,",
        "       korva_pcp.mix_corte_teste t",
        " where t.id_mix_corte_teste = p.id_mix_corte_teste",
        "   and t.id_mix_corte = :id_mix_corte",
        " order by p.id_mix_corte_teste, p.sequencial_produto",
    };
    return lines;
}

// Gives one row holding 0 where the table exists; the false condition keeps its rows from being
// read.
const std::vector<std::string>& T5_TestesExistem() {
    static const std::vector<std::string> lines = {
        "select count(*) linhas from korva_pcp.mix_corte_teste where 1 = 0",
    };
    return lines;
}

// The rows come in no set order and the entry's cost is among them, so tell them apart by product,
// not by position.
const std::vector<std::string>& V1_ValoresDoMix() {
    static const std::vector<std::string> lines = {
        "select v.sequencial_produto, v.centavos_kg",
        "  from korva_pcp.mix_corte_valor v",
        " where v.id_mix_corte = :id_mix_corte",
    };
    return lines;
}

// Clears the whole mix, the entry's cost under product 0 included.
const std::vector<std::string>& V2_ExcluiValores() {
    static const std::vector<std::string> lines = {
        "delete from korva_pcp.mix_corte_valor where id_mix_corte = :id_mix_corte",
    };
    return lines;
}

// A plain insert that replaces nothing: to change a value, first remove the old row with V4, or
// all of them with V2.
const std::vector<std::string>& V3_InsereValor() {
    static const std::vector<std::string> lines = {
        "insert into korva_pcp.mix_corte_valor (id_mix_corte, sequencial_produto, centavos_kg)",
        "values (:id_mix_corte, :sequencial_produto, :centavos_kg)",
    };
    return lines;
}

const std::vector<std::string>& V4_ExcluiValor() {
    static const std::vector<std::string> lines = {
        "delete from korva_pcp.mix_corte_valor",
        " where id_mix_corte = :id_mix_corte",
        "   and sequencial_produto = :sequencial_produto",
    };
    return lines;
}

}  // namespace korva::cutmix
