#include "korva/cutmix/onde_usado_sql.h"

namespace korva::cutmix {

const std::vector<std::string>& SOndeUsado() {
    // The derived branch comes first so that the percentage column takes the
    // table column's type, not that of the origin branch's null.
    static const std::vector<std::string> lines = {
        R"__(SELECT M.ID_MIX_CORTE, M.DESCRICAO, M.FORMA_PESAGEM,)__",
        R"__(       CASE M.FORMA_PESAGEM)__",
        R"__(         WHEN 'B' THEN 'Balança')__",
        R"__(         WHEN 'V' THEN 'Virtual na Saída')__",
        R"__(         WHEN 'T' THEN 'Totalmente Virtual')__",
        R"__(       ELSE NULL)__",
        R"__(       END DESCRICAO_FORMA_PESAGEM,)__",
        R"__(       U.PAPEL,)__",
        R"__(       CASE WHEN M.FORMA_PESAGEM IN ('V', 'T') THEN U.PERCENTUAL_PESO_ENTRADA END PERCENTUAL_PESO_ENTRADA)__",
        R"__(  FROM (SELECT D.ID_MIX_CORTE, 'Derivado' PAPEL, 2 ORDEM, D.PERCENTUAL_PESO_ENTRADA)__",
        R"__(          FROM KORVA_PCP.MIX_CORTE_DERIVADO D)__",
        R"__(         WHERE D.SEQUENCIAL_PRODUTO = :sequencial_produto)__",
        R"__(        UNION ALL)__",
        R"__(        SELECT O.ID_MIX_CORTE, 'Origem' PAPEL, 1 ORDEM, NULL PERCENTUAL_PESO_ENTRADA)__",
        R"__(          FROM KORVA_PCP.MIX_CORTE_ORIGEM O)__",
        R"__(         WHERE O.SEQUENCIAL_PRODUTO = :sequencial_produto) U,)__",
        R"__(       KORVA_PCP.MIX_CORTE M)__",
        R"__( WHERE M.ID_MIX_CORTE = U.ID_MIX_CORTE)__",
        R"__( ORDER BY M.ID_MIX_CORTE, U.ORDEM)__",
    };
    return lines;
}

const std::vector<std::string>& SProdutoPorSequencial() {
    static const std::vector<std::string> lines = {
        R"__(SELECT P.CODIGO_PRODUTO, P.DESCRICAO)__",
        R"__(  FROM KORVA_VEN.PRODUTO P)__",
        R"__( WHERE P.SEQUENCIAL_PRODUTO = :sequencial_produto)__",
    };
    return lines;
}

const std::vector<std::string>& SMixesACorrigir() {
    // Only derived rows whose product still exists count: those are the rows
    // the editor lists and its save adds up. Each share is taken with two
    // decimals, as the grid shows it. The keys between :de and :ate only,
    // named on both sides of the join: the derived rows are then read
    // through the index that begins with the mix's key, and a page of the
    // list costs the same on a plant of 20 000 mixes as on one of eight.
    static const std::vector<std::string> lines = {
        R"__(SELECT M.ID_MIX_CORTE,)__",
        R"__(       NVL(S.QTDE_DERIVADOS, 0) QTDE_DERIVADOS,)__",
        R"__(       NVL(S.SOMA_CENTESIMOS, 0) SOMA_CENTESIMOS)__",
        R"__(  FROM KORVA_PCP.MIX_CORTE M,)__",
        R"__(       (SELECT D.ID_MIX_CORTE,)__",
        R"__(               COUNT(*) QTDE_DERIVADOS,)__",
        R"__(               SUM(ROUND(NVL(D.PERCENTUAL_PESO_ENTRADA, 0) * 100)) SOMA_CENTESIMOS)__",
        R"__(          FROM KORVA_PCP.MIX_CORTE_DERIVADO D, KORVA_VEN.PRODUTO P)__",
        R"__(         WHERE P.SEQUENCIAL_PRODUTO = D.SEQUENCIAL_PRODUTO)__",
        R"__(           AND D.ID_MIX_CORTE BETWEEN :de AND :ate)__",
        R"__(         GROUP BY D.ID_MIX_CORTE) S)__",
        R"__( WHERE S.ID_MIX_CORTE(+) = M.ID_MIX_CORTE)__",
        R"__(   AND M.ID_MIX_CORTE BETWEEN :de AND :ate)__",
        R"__(   AND M.FORMA_PESAGEM IN ('V', 'T'))__",
        R"__(   AND NVL(S.SOMA_CENTESIMOS, 0) <> 10000)__",
        R"__( ORDER BY M.ID_MIX_CORTE)__",
    };
    return lines;
}

const std::string& SPesquisaTodosProdutos() {
    static const std::string text =
        R"__(SELECT P.SEQUENCIAL_PRODUTO "Sequencial",        P.CODIGO_PRODUTO "Código",        P.DESCRICAO "Descrição"   FROM KORVA_VEN.PRODUTO P ORDER BY P.CODIGO_PRODUTO ASC)__";
    return text;
}

}  // namespace korva::cutmix
