// The statements the cut-mix screens send, exactly as the ERP database expects them.
// Lists of lines: the record editor and the search dialog rewrite some texts line by line.
#include "korva/cutmix/statements.h"

namespace korva::cutmix {

// The outer select gives computed columns plain names, so a condition placed there can use
// DESCRICAO_FORMA_PESAGEM, which the inner WHERE could not. A weighing mode other than B, V or T
// gets a null description, and null flags read as 0.
const std::vector<std::string>& S1_ListaMixCorte() {
    // One list, built on the first call and shared by every caller, so code that rewrites lines
    // has to work on its own copy.
    static const std::vector<std::string> lines = {
        R"__(SELECT TMP.ID_MIX_CORTE, TMP.DESCRICAO, TMP.FORMA_PESAGEM, TMP.DESCRICAO_FORMA_PESAGEM ,)__",
        R"__(       TMP.INCLUIR_ETIQUETAS_IRMAS, TMP.LEITURA_ENTRADA)__",
        R"__(  FROM (SELECT P.ID_MIX_CORTE, P.DESCRICAO,)__",
        R"__(               P.FORMA_PESAGEM,)__",
        R"__(               CASE P.FORMA_PESAGEM)__",
        R"__(                 WHEN 'B' THEN 'Balança')__",
        R"__(                 WHEN 'V' THEN 'Virtual na Saída')__",
        R"__(                 WHEN 'T' THEN 'Totalmente Virtual')__",
        R"__(               ELSE NULL)__",
        R"__(               END DESCRICAO_FORMA_PESAGEM ,)__",
        R"__(               NVL(P.INCLUIR_ETIQUETAS_IRMAS,0) INCLUIR_ETIQUETAS_IRMAS,)__",
        R"__(               NVL(LEITURA_ENTRADA,0) LEITURA_ENTRADA)__",
        R"__(          FROM KORVA_PCP.MIX_CORTE P)__",
        R"__(         ORDER BY P.ID_MIX_CORTE) TMP)__",
    };
    return lines;
}

// The row is found by OLD_ID_MIX_CORTE, while ID_MIX_CORTE is the key it ends up with; binding the
// same value to both keeps the key. Every column listed is written, so unchanged values must be
// bound too.
const std::vector<std::string>& S2_AlteraMixCorte() {
    // Two literals on one row are still two lines of the statement. A missing comma between them
    // would compile and silently join them into one.
    static const std::vector<std::string> lines = {
        R"__(UPDATE KORVA_PCP.MIX_CORTE)__",           R"__(SET)__",
        R"__(  ID_MIX_CORTE = :ID_MIX_CORTE,)__",      R"__(  DESCRICAO = :DESCRICAO,)__",
        R"__(  FORMA_PESAGEM = :FORMA_PESAGEM,)__",    R"__(  INCLUIR_ETIQUETAS_IRMAS = :INCLUIR_ETIQUETAS_IRMAS,)__",
        R"__(  LEITURA_ENTRADA = :LEITURA_ENTRADA)__", R"__(WHERE)__",
        R"__(  ID_MIX_CORTE = :OLD_ID_MIX_CORTE)__",
    };
    return lines;
}

// The key is a parameter and not drawn here, so the caller already knows it and can give the same
// value to the id_mix_corte of the rows S7 and S11 insert.
const std::vector<std::string>& S3_InsereMixCorte() {
    static const std::vector<std::string> lines = {
        R"__(INSERT INTO KORVA_PCP.MIX_CORTE)__",
        R"__(  (ID_MIX_CORTE, DESCRICAO, FORMA_PESAGEM, INCLUIR_ETIQUETAS_IRMAS, LEITURA_ENTRADA))__",
        R"__(VALUES)__",
        R"__(  (:ID_MIX_CORTE, :DESCRICAO, :FORMA_PESAGEM, :INCLUIR_ETIQUETAS_IRMAS, :LEITURA_ENTRADA))__",
    };
    return lines;
}

// Names only the mix's own row. Origin and derived rows have their own deletes, S8 and S12, which
// take one row key at a time.
const std::vector<std::string>& S4_ExcluiMixCorte() {
    static const std::vector<std::string> lines = {
        R"__(delete from korva_pcp.mix_corte)__",
        R"__(where)__",
        R"__(  id_mix_corte = :OLD_id_mix_corte)__",
    };
    return lines;
}

// The code and description are not stored in the origin row, hence the join. A row whose product
// does not exist is therefore not listed.
const std::vector<std::string>& S5_Origem() {
    static const std::vector<std::string> lines = {
        R"__(select m.id_mix_corte_origem,)__",
        R"__(       m.id_mix_corte,)__",
        R"__(       m.sequencial_produto,)__",
        R"__(       p.codigo_produto,)__",
        R"__(       p.descricao descricao_produto)__",
        R"__(  from korva_pcp.mix_corte_origem m,)__",
        R"__(       korva_ven.produto p)__",
        R"__( where p.sequencial_produto = m.sequencial_produto)__",
        R"__(   and m.id_mix_corte = :id_mix_corte)__",
        R"__( order by p.codigo_produto)__",
    };
    return lines;
}

// Writes the stored columns only; the code and description that S5 also returns belong to the
// product table. The old key finds the row, as in S2.
const std::vector<std::string>& S6_AlteraOrigem() {
    static const std::vector<std::string> lines = {
        R"__(update korva_pcp.mix_corte_origem)__",
        R"__(   set id_mix_corte_origem = :id_mix_corte_origem,)__",
        R"__(       id_mix_corte        = :id_mix_corte,)__",
        R"__(       sequencial_produto  = :sequencial_produto)__",
        R"__( where id_mix_corte_origem = :old_id_mix_corte_origem)__",
    };
    return lines;
}

// Nothing in this text checks whether the product is listed already; S15 is the search that leaves
// listed products out.
const std::vector<std::string>& S7_InsereOrigem() {
    static const std::vector<std::string> lines = {
        R"__(insert into korva_pcp.mix_corte_origem)__",
        R"__(  (id_mix_corte_origem,)__",
        R"__(   id_mix_corte,)__",
        R"__(   sequencial_produto))__",
        R"__(values)__",
        R"__(  (:id_mix_corte_origem,)__",
        R"__(   :id_mix_corte,)__",
        R"__(   :sequencial_produto))__",
    };
    return lines;
}

// Works by the row's own key, not by product, so other rows of the mix are untouched. Oracle
// accepts DELETE without FROM.
const std::vector<std::string>& S8_ExcluiOrigem() {
    static const std::vector<std::string> lines = {
        R"__(delete korva_pcp.mix_corte_origem)__",
        R"__( where id_mix_corte_origem = :old_id_mix_corte_origem)__",
    };
    return lines;
}

// The (+) keeps derived rows that have no pallet model, with a null model description; a plain
// join would drop them from the list. Null flags read as 0, but a null percentage stays null, so a
// share never filled in differs from one of zero.
const std::vector<std::string>& S9_Derivados() {
    static const std::vector<std::string> lines = {
        R"__(select m.id_mix_corte_derivado,)__",
        R"__(       m.id_mix_corte,)__",
        R"__(       m.sequencial_produto,)__",
        R"__(       nvl(m.reutiliza_etiqueta,0) reutiliza_etiqueta,)__",
        R"__(       p.codigo_produto,)__",
        R"__(       p.descricao descricao_produto,)__",
        R"__(       m.percentual_peso_entrada,)__",
        R"__(       nvl(m.paletizar,0) paletizar,)__",
        R"__(       m.id_modelo_pallet,)__",
        R"__(       mp.descricao descricao_modelo_pallet)__",
        R"__(  from korva_pcp.mix_corte_derivado m,)__",
        R"__(       korva_ven.produto p,)__",
        R"__(       korva_pcp.modelo_pallet mp)__",
        R"__( where mp.id_modelo_pallet(+) = m.id_modelo_pallet)__",
        R"__(   and p.sequencial_produto   = m.sequencial_produto)__",
        R"__(   and m.id_mix_corte         = :id_mix_corte)__",
        R"__( order by p.codigo_produto)__",
    };
    return lines;
}

// The pallet model's description in S9 is looked up through id_modelo_pallet, so only the key is
// written here.
const std::vector<std::string>& S10_AlteraDerivado() {
    static const std::vector<std::string> lines = {
        R"__(update korva_pcp.mix_corte_derivado)__",
        R"__(   set id_mix_corte_derivado = :id_mix_corte_derivado,)__",
        R"__(       id_mix_corte          = :id_mix_corte,)__",
        R"__(       sequencial_produto    = :sequencial_produto,)__",
        R"__(       reutiliza_etiqueta    = :reutiliza_etiqueta,)__",
        R"__(       percentual_peso_entrada = :percentual_peso_entrada,)__",
        R"__(       paletizar             = :paletizar,)__",
        R"__(       id_modelo_pallet      = :id_modelo_pallet)__",
        R"__( where id_mix_corte_derivado = :old_id_mix_corte_derivado)__",
    };
    return lines;
}

// Columns and values pair up by position: the fifth value, :percentual_peso_entrada, goes to the
// fifth column. A new column has to enter both lists at the same place.
const std::vector<std::string>& S11_InsereDerivado() {
    static const std::vector<std::string> lines = {
        R"__(insert into korva_pcp.mix_corte_derivado)__",
        R"__(  (id_mix_corte_derivado,)__",
        R"__(   id_mix_corte,)__",
        R"__(   sequencial_produto,)__",
        R"__(   reutiliza_etiqueta,)__",
        R"__(   percentual_peso_entrada,)__",
        R"__(   paletizar,)__",
        R"__(   id_modelo_pallet))__",
        R"__(values)__",
        R"__(  (:id_mix_corte_derivado,)__",
        R"__(   :id_mix_corte,)__",
        R"__(   :sequencial_produto,)__",
        R"__(   :reutiliza_etiqueta,)__",
        R"__(   :percentual_peso_entrada,)__",
        R"__(   :paletizar,)__",
        R"__(   :id_modelo_pallet ))__",
    };
    return lines;
}

// Deletes by row key like S8; a key that matches nothing deletes no row and raises no error.
const std::vector<std::string>& S12_ExcluiDerivado() {
    static const std::vector<std::string> lines = {
        R"__(delete korva_pcp.mix_corte_derivado)__",
        R"__( where id_mix_corte_derivado = :old_id_mix_corte_derivado)__",
    };
    return lines;
}

// The first select adds an empty choice, for no model, and ordem 0 puts it ahead of the models,
// which have 1. ORDER BY 4 means the fourth column, so a column added before ordem would change
// the sort. Inactive models are not offered, though S9 still describes one that a row already
// holds.
const std::vector<std::string>& S13_ModeloPallet() {
    static const std::vector<std::string> lines = {
        R"__( select null ID_MODELO_PALLET, '' DESCRICAO, '' TIPO_PALLET, 0 ordem from dual)__",
        R"__( union)__",
        R"__( select M.ID_MODELO_PALLET,)__",
        R"__(        M.DESCRICAO,)__",
        R"__(        DECODE(M.TIPO,'P','Produto','M','Misto') TIPO_PALLET,)__",
        R"__(        1 ordem)__",
        R"__(   FROM KORVA_PCP.MODELO_PALLET M)__",
        R"__(  WHERE M.ATIVO = 1)__",
        R"__(  ORDER BY 4)__",
    };
    return lines;
}

// Mode B gets two options, while V or T also gets the one with id 2. A null mode hides that option
// as well, since comparing null with 'B' is not true.
const std::vector<std::string>& S14_EtiquetaProduto() {
    static const std::vector<std::string> lines = {
        R"__(select 1 id , 'Reutilizar' descricao from dual)__",
        R"__(union all)__",
        R"__(select 0 id , 'Imprimir' descricao from dual)__",
        R"__(union all)__",
        R"__(select 2 id , 'Não Imprimir' descricao from dual  where :forma_pesagem <> 'B')__",
        R"__(     )__",
    };
    return lines;
}

// Stops inside the open subquery, right after the equals sign, so it is no valid statement until a
// key and a closing parenthesis follow. Only products classified CCO can be origins here.
const std::string& S15_PesquisaOrigemPrefixo() {
    static const std::string text =
        R"__(SELECT P.SEQUENCIAL_PRODUTO "Sequencial",        P.CODIGO_PRODUTO "Código",        P.DESCRICAO "Descrição"   FROM KORVA_VEN.PRODUTO P  WHERE P.TIPO_CLASSIFICACAO = 'CCO'   AND NOT EXISTS (SELECT 1                      FROM KORVA_PCP.MIX_CORTE_ORIGEM M                     WHERE M.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO                       AND M.ID_MIX_CORTE = )__";
    return text;
}

// Has no classification filter and looks only at the derived list, so a product that is already an
// origin of the mix is still offered. Left open at the same point as S15.
const std::string& S16_PesquisaDerivadoPrefixo() {
    static const std::string text =
        R"__(SELECT P.SEQUENCIAL_PRODUTO "Sequencial",        P.CODIGO_PRODUTO "Código",        P.DESCRICAO "Descrição"   FROM KORVA_VEN.PRODUTO P  WHERE NOT EXISTS (SELECT 1                      FROM KORVA_PCP.MIX_CORTE_DERIVADO M                     WHERE M.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO                       AND M.ID_MIX_CORTE = )__";
    return text;
}

}  // namespace korva::cutmix

namespace korva::cutmix {

// For id 42 the text ends in "M.ID_MIX_CORTE = 42) ORDER BY P.CODIGO_PRODUTO ASC"; the parenthesis
// closes the NOT EXISTS. A mix with no origin rows excludes nothing, so every CCO product is
// offered.
std::string S15_PesquisaOrigem(std::int64_t id) {
    return S15_PesquisaOrigemPrefixo() + std::to_string(id) + ") ORDER BY P.CODIGO_PRODUTO ASC";
}

// Closes the derived search the same way. The integer parameter means that only a number can enter
// the text.
std::string S16_PesquisaDerivado(std::int64_t id) {
    return S16_PesquisaDerivadoPrefixo() + std::to_string(id) + ") ORDER BY P.CODIGO_PRODUTO ASC";
}

}  // namespace korva::cutmix
