// The module's statements, exactly as the screens send them, translated and
// run against the stand-in database; the rows that come back are what Oracle
// would return.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "case_name.h"

namespace korva::sql::testing {
namespace {

// Checks that SQL written for Oracle yields the expected column names, row order and NULLs. The
// constants hold the statements; a test passes one to the fixture's run(), with binds as name and
// value pairs, and compares the rows as text. engine() takes the database's own table names,
// schema and table joined by two underscores, to prepare or inspect rows without those statements.
// Many expected values rest on rows that the tests do not insert themselves, so a change to that
// starting data moves several expectations at once.
const char* const S1 = R"SQL(SELECT TMP.ID_MIX_CORTE, TMP.DESCRICAO, TMP.FORMA_PESAGEM, TMP.DESCRICAO_FORMA_PESAGEM ,
       TMP.INCLUIR_ETIQUETAS_IRMAS, TMP.LEITURA_ENTRADA
  FROM (SELECT P.ID_MIX_CORTE, P.DESCRICAO,
               P.FORMA_PESAGEM,
               CASE P.FORMA_PESAGEM
                 WHEN 'B' THEN 'Balança'
                 WHEN 'V' THEN 'Virtual na Saída'
                 WHEN 'T' THEN 'Totalmente Virtual'
               ELSE NULL
               END DESCRICAO_FORMA_PESAGEM ,
               NVL(P.INCLUIR_ETIQUETAS_IRMAS,0) INCLUIR_ETIQUETAS_IRMAS,
               NVL(LEITURA_ENTRADA,0) LEITURA_ENTRADA
          FROM KORVA_PCP.MIX_CORTE P
         ORDER BY P.ID_MIX_CORTE) TMP)SQL";

// The key is itself among the columns set, so the WHERE clause needs a second bind holding the key
// the row had before the edit. With one bind for both, a changed key would be looked up under its
// new number and the old row would stay as it was.
const char* const S2 = R"SQL(UPDATE KORVA_PCP.MIX_CORTE
SET
  ID_MIX_CORTE = :ID_MIX_CORTE,
  DESCRICAO = :DESCRICAO,
  FORMA_PESAGEM = :FORMA_PESAGEM,
  INCLUIR_ETIQUETAS_IRMAS = :INCLUIR_ETIQUETAS_IRMAS,
  LEITURA_ENTRADA = :LEITURA_ENTRADA
WHERE
  ID_MIX_CORTE = :OLD_ID_MIX_CORTE)SQL";

const char* const S3 = R"SQL(INSERT INTO KORVA_PCP.MIX_CORTE
  (ID_MIX_CORTE, DESCRICAO, FORMA_PESAGEM, INCLUIR_ETIQUETAS_IRMAS, LEITURA_ENTRADA)
VALUES
  (:ID_MIX_CORTE, :DESCRICAO, :FORMA_PESAGEM, :INCLUIR_ETIQUETAS_IRMAS, :LEITURA_ENTRADA))SQL";

// This bind is written partly in lower case, while the test supplies OLD_ID_MIX_CORTE. Bind names
// have to match without regard to case, as they do in Oracle.
const char* const S4 = R"SQL(delete from korva_pcp.mix_corte
where
  id_mix_corte = :OLD_id_mix_corte)SQL";

// The comma join is an inner join, so an origin row appears only when its product exists. Product
// codes can be NULL, which makes the position of NULL in an ascending sort part of the expected
// result.
const char* const S5 = R"SQL(select m.id_mix_corte_origem,
       m.id_mix_corte,
       m.sequencial_produto,
       p.codigo_produto,
       p.descricao descricao_produto
  from korva_pcp.mix_corte_origem m,
       korva_ven.produto p
 where p.sequencial_produto = m.sequencial_produto
   and m.id_mix_corte = :id_mix_corte
 order by p.codigo_produto)SQL";

const char* const S6 = R"SQL(update korva_pcp.mix_corte_origem
   set id_mix_corte_origem = :id_mix_corte_origem,
       id_mix_corte        = :id_mix_corte,
       sequencial_produto  = :sequencial_produto
 where id_mix_corte_origem = :old_id_mix_corte_origem)SQL";

const char* const S7 = R"SQL(insert into korva_pcp.mix_corte_origem
  (id_mix_corte_origem,
   id_mix_corte,
   sequencial_produto)
values
  (:id_mix_corte_origem,
   :id_mix_corte,
   :sequencial_produto))SQL";

// Oracle accepts DELETE without FROM but SQLite's grammar requires it, so this form runs only
// after translation. S12 and the session delete further down depend on the same rule.
const char* const S8 = R"SQL(delete korva_pcp.mix_corte_origem
 where id_mix_corte_origem = :old_id_mix_corte_origem)SQL";

// The (+) stands on the pallet model's side, so a derived row without a matching model is kept
// with a NULL caption. The product condition has no (+) and still drops rows whose product is
// missing. Both kinds of join have to survive translation side by side.
const char* const S9 = R"SQL(select m.id_mix_corte_derivado,
       m.id_mix_corte,
       m.sequencial_produto,
       nvl(m.reutiliza_etiqueta,0) reutiliza_etiqueta,
       p.codigo_produto,
       p.descricao descricao_produto,
       m.percentual_peso_entrada,
       nvl(m.paletizar,0) paletizar,
       m.id_modelo_pallet,
       mp.descricao descricao_modelo_pallet
  from korva_pcp.mix_corte_derivado m,
       korva_ven.produto p,
       korva_pcp.modelo_pallet mp
 where mp.id_modelo_pallet(+) = m.id_modelo_pallet
   and p.sequencial_produto   = m.sequencial_produto
   and m.id_mix_corte         = :id_mix_corte
 order by p.codigo_produto)SQL";

const char* const S10 = R"SQL(update korva_pcp.mix_corte_derivado
   set id_mix_corte_derivado = :id_mix_corte_derivado,
       id_mix_corte          = :id_mix_corte,
       sequencial_produto    = :sequencial_produto,
       reutiliza_etiqueta    = :reutiliza_etiqueta,
       percentual_peso_entrada = :percentual_peso_entrada,
       paletizar             = :paletizar,
       id_modelo_pallet      = :id_modelo_pallet
 where id_mix_corte_derivado = :old_id_mix_corte_derivado)SQL";

const char* const S11 = R"SQL(insert into korva_pcp.mix_corte_derivado
  (id_mix_corte_derivado,
   id_mix_corte,
   sequencial_produto,
   reutiliza_etiqueta,
   percentual_peso_entrada,
   paletizar,
   id_modelo_pallet)
values
  (:id_mix_corte_derivado,
   :id_mix_corte,
   :sequencial_produto,
   :reutiliza_etiqueta,
   :percentual_peso_entrada,
   :paletizar,
   :id_modelo_pallet ))SQL";

const char* const S12 = R"SQL(delete korva_pcp.mix_corte_derivado
 where id_mix_corte_derivado = :old_id_mix_corte_derivado)SQL";

// The constant 0 in the fourth column puts the blank entry ahead of the models, which carry 1.
// ORDER BY 4 compares nothing else, so the order among the models is not defined. DECODE has no
// default here: a TIPO other than P or M gives a NULL caption.
const char* const S13 = R"SQL( select null ID_MODELO_PALLET, '' DESCRICAO, '' TIPO_PALLET, 0 ordem from dual
 union
 select M.ID_MODELO_PALLET,
        M.DESCRICAO,
        DECODE(M.TIPO,'P','Produto','M','Misto') TIPO_PALLET,
        1 ordem
   FROM KORVA_PCP.MODELO_PALLET M
  WHERE M.ATIVO = 1
  ORDER BY 4)SQL";

// The third option has its own condition on the bind. When :forma_pesagem is NULL, the comparison
// with 'B' is not true and the option is left out, just as it is for 'B'.
const char* const S14 =
    "select 1 id , 'Reutilizar' descricao from dual\n"
    "union all\n"
    "select 0 id , 'Imprimir' descricao from dual\n"
    "union all\n"
    "select 2 id , 'Não Imprimir' descricao from dual  where :forma_pesagem <> 'B'\n"
    "   ";

// The text stops inside the NOT EXISTS subquery, right after the equals sign. It is not valid SQL
// until productSearch() adds the mix number and the closing parenthesis.
const std::string S15Prefix =
    "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\",        P.CODIGO_PRODUTO \"Código\",        P.DESCRICAO "
    "\"Descrição\"   FROM KORVA_VEN.PRODUTO P  WHERE P.TIPO_CLASSIFICACAO = 'CCO'   AND NOT EXISTS (SELECT 1      "
    "                FROM KORVA_PCP.MIX_CORTE_ORIGEM M                     WHERE M.SEQUENCIAL_PRODUTO = "
    "P.SEQUENCIAL_PRODUTO                       AND M.ID_MIX_CORTE = ";

// Unlike S15Prefix, this search has no TIPO_CLASSIFICACAO condition and looks in
// MIX_CORTE_DERIVADO, so it can offer products of other classifications as well.
const std::string S16Prefix =
    "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\",        P.CODIGO_PRODUTO \"Código\",        P.DESCRICAO "
    "\"Descrição\"   FROM KORVA_VEN.PRODUTO P  WHERE NOT EXISTS (SELECT 1                      FROM "
    "KORVA_PCP.MIX_CORTE_DERIVADO M                     WHERE M.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO      "
    "                 AND M.ID_MIX_CORTE = ";

std::string productSearch(const std::string& prefix, int mix) {
    // The mix number becomes part of the text instead of a bind. For mix 2 the end reads "= 2)
    // ORDER BY P.CODIGO_PRODUTO ASC", where the parenthesis closes NOT EXISTS and the ordering
    // belongs to the outer SELECT.
    return prefix + std::to_string(mix) + ") ORDER BY P.CODIGO_PRODUTO ASC";
}

// The search dialog's text around a caller's SELECT, with an optional
// condition line and ordering line.
std::string searchDialog(const std::string& select, const std::string& condition, const std::string& order) {
    // The caller's SELECT becomes an inline view, so a condition can name its quoted captions,
    // such as "Código", which a WHERE clause at the inner level could not do. The line breaks keep
    // the inserted lines apart from the marker comments.
    std::string sql = "SELECT * FROM (\n" + select + "\n)\n/* Clausula WHERE */\n";
    if (!condition.empty()) sql += condition + "\n";
    // Both markers are written even when their lines are empty, so the translation also meets a
    // statement that ends in a comment.
    sql += "/* Clausula ORDER BY */\n";
    if (!order.empty()) sql += order + "\n";
    return sql;
}

// Reduces a result to one column, so that tests about selection and order need not spell out full
// rows.
std::vector<std::string> column(const Result& r, std::size_t c) {
    std::vector<std::string> out;
    // NULL becomes the visible text <null>, which keeps it distinct from an empty string in a
    // failed comparison. at() throws if the row has fewer columns than the test expects.
    for (const Row& row : r.rows) out.push_back(row.at(c).value_or("<null>"));
    return out;
}

using Strings = std::vector<std::string>;

class ModuleStatements : public EngineFixture {};

TEST_F(ModuleStatements, S1ListsMixesWithCaptionsAndNullsReadAsZero) {
    const Result r = run(S1);
    // The names are those of the outer SELECT. DESCRICAO_FORMA_PESAGEM and the two NVL columns
    // must come out under their aliases, not as expression text.
    EXPECT_EQ(r.columns, (Strings{"ID_MIX_CORTE", "DESCRICAO", "FORMA_PESAGEM", "DESCRICAO_FORMA_PESAGEM",
                                  "INCLUIR_ETIQUETAS_IRMAS", "LEITURA_ENTRADA"}));
    // ASSERT stops the test here when the count is wrong, because the next lines index the rows
    // directly.
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0], row({"1", "MIX A", "B", "Balança", "1", "M"}));
    EXPECT_EQ(r.rows[1], row({"2", "MIX B", "V", "Virtual na Saída", "0", "0"}));
    // Mode X matches no WHEN branch, so the caption comes from ELSE NULL. The mix is still listed.
    EXPECT_EQ(r.rows[2], row({"3", "MIX C", "X", nullptr, "0", "A"}));
}

TEST_F(ModuleStatements, S1WithFilterAndTitleSortLines) {
    // S1 ends after the inline view's alias with no ordering of its own at that level, which is
    // what allows a WHERE and an ORDER BY to be appended. The condition can therefore use
    // DESCRICAO_FORMA_PESAGEM and the other aliases.
    const std::string sql = std::string(S1) +
                            "\n/* Clausula WHERE */\nWHERE \n  \"DESCRICAO\" LIKE '%MIX%'\nOR  \"FORMA_PESAGEM\" = 'X'"
                            "\n/* Clausula ORDER BY */\nORDER BY \"DESCRICAO_FORMA_PESAGEM\" DESC";
    const Result r = run(sql);
    EXPECT_EQ(column(r, 0), (Strings{"3", "2", "1"}));  // NULL caption first when descending, as Oracle
}

TEST_F(ModuleStatements, S2S3S4WriteTheMasterRow) {
    // Inserts, updates and deletes one row under key 7, which the starting data does not use. The
    // steps build on each other: the update finds only what the insert wrote, and the delete
    // removes it again.
    run(S3, {{"ID_MIX_CORTE", 7LL},
             {"DESCRICAO", std::string("NOVO MIX")},
             {"FORMA_PESAGEM", std::string("B")},
             {"INCLUIR_ETIQUETAS_IRMAS", 0LL},
             {"LEITURA_ENTRADA", std::string("A")}});
    // The old and the new key are both 7, so the row keeps its number while the other columns
    // change.
    run(S2, {{"ID_MIX_CORTE", 7LL},
             {"DESCRICAO", std::string("MIX ALTERADO")},
             {"FORMA_PESAGEM", std::string("T")},
             {"INCLUIR_ETIQUETAS_IRMAS", 1LL},
             {"LEITURA_ENTRADA", std::string("M")},
             {"OLD_ID_MIX_CORTE", 7LL}});
    // Reads the table through engine(), so the written values are seen as stored, without the NVL
    // and CASE of S1.
    EXPECT_EQ(engine("SELECT DESCRICAO, FORMA_PESAGEM, INCLUIR_ETIQUETAS_IRMAS, LEITURA_ENTRADA "
                     "FROM KORVA_PCP__MIX_CORTE WHERE ID_MIX_CORTE = 7")
                  .rows,
              std::vector<Row>{row({"MIX ALTERADO", "T", "1", "M"})});
    run(S4, {{"OLD_ID_MIX_CORTE", 7LL}});
    EXPECT_TRUE(engine("SELECT 1 FROM KORVA_PCP__MIX_CORTE WHERE ID_MIX_CORTE = 7").rows.empty());
    // The count of 3 shows that the delete took key 7 alone and left the starting rows in place.
    EXPECT_EQ(engine("SELECT COUNT(*) FROM KORVA_PCP__MIX_CORTE").rows[0], row({"3"}));
}

TEST_F(ModuleStatements, S5ListsOriginProductsByCodeWithNullCodeLast) {
    // The key is bound as a floating-point number, yet it has to match the integer key 1.
    const Result r = run(S5, {{"ID_MIX_CORTE", 1.0}});
    EXPECT_EQ(r.columns, (Strings{"ID_MIX_CORTE_ORIGEM", "ID_MIX_CORTE", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO",
                                  "DESCRICAO_PRODUTO"}));
    EXPECT_EQ(column(r, 0), (Strings{"100", "102", "101"}));  // product 999 does not exist: not listed
    // Product 15 has no code. It sorts last, and its NULL stays NULL instead of turning into an
    // empty string.
    EXPECT_EQ(r.rows[2], row({"101", "1", "15", nullptr, "SEM CODIGO"}));
}

TEST_F(ModuleStatements, S6S7S8WriteOriginRows) {
    // The row is inserted with product 10 and then updated to 12. Reading it back through S5 also
    // proves that the product join still finds it, since column 2 of that result is the product's
    // number.
    run(S7, {{"ID_MIX_CORTE_ORIGEM", 105LL}, {"ID_MIX_CORTE", 3LL}, {"SEQUENCIAL_PRODUTO", 10LL}});
    run(S6, {{"ID_MIX_CORTE_ORIGEM", 105LL},
             {"ID_MIX_CORTE", 3LL},
             {"SEQUENCIAL_PRODUTO", 12LL},
             {"OLD_ID_MIX_CORTE_ORIGEM", 105LL}});
    EXPECT_EQ(column(run(S5, {{"ID_MIX_CORTE", 3.0}}), 2), Strings{"12"});
    run(S8, {{"OLD_ID_MIX_CORTE_ORIGEM", 105LL}});
    // Mix 3 has no origin rows in the starting data, so an empty list means that the inserted row
    // is gone.
    EXPECT_TRUE(run(S5, {{"ID_MIX_CORTE", 3.0}}).rows.empty());
}

TEST_F(ModuleStatements, S9OuterJoinsThePalletModel) {
    const Result r = run(S9, {{"ID_MIX_CORTE", 2.0}});
    EXPECT_EQ(r.columns, (Strings{"ID_MIX_CORTE_DERIVADO", "ID_MIX_CORTE", "SEQUENCIAL_PRODUTO", "REUTILIZA_ETIQUETA",
                                  "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "PERCENTUAL_PESO_ENTRADA", "PALETIZAR",
                                  "ID_MODELO_PALLET", "DESCRICAO_MODELO_PALLET"}));
    ASSERT_EQ(r.rows.size(), 3u);  // the row whose product is missing is left out: inner join
    // The percentage is a floating-point value and is returned as "60.0", not "60". Expected texts
    // for such columns must include the decimal part.
    EXPECT_EQ(r.rows[0], row({"200", "2", "10", "1", "001", "PERNIL SUINO", "60.0", "1", "1", "PALLET PADRAO"}));
    EXPECT_EQ(r.rows[1], row({"201", "2", "11", "0", "002", "PALETA", "40.0", "0", nullptr, nullptr}));
    // Model 9 is set on the derived row but has no matching model, so the key is kept and only the
    // caption is NULL. Row 201 differs: it has no model key at all.
    EXPECT_EQ(r.rows[2], row({"202", "2", "13", "2", "004", "AÇÃO TESTE", nullptr, "1", "9", nullptr}));
}

TEST_F(ModuleStatements, S10S11S12WriteDerivedRows) {
    // The percentage and the pallet model are optional and start as an empty Value{}. The update
    // then fills them, so the same columns are written once without and once with a value.
    run(S11, {{"ID_MIX_CORTE_DERIVADO", 204LL},
              {"ID_MIX_CORTE", 3LL},
              {"SEQUENCIAL_PRODUTO", 11LL},
              {"REUTILIZA_ETIQUETA", 0LL},
              {"PERCENTUAL_PESO_ENTRADA", Value{}},
              {"PALETIZAR", 0LL},
              {"ID_MODELO_PALLET", Value{}}});
    run(S10, {{"ID_MIX_CORTE_DERIVADO", 204LL},
              {"ID_MIX_CORTE", 3LL},
              {"SEQUENCIAL_PRODUTO", 11LL},
              {"REUTILIZA_ETIQUETA", 2LL},
              {"PERCENTUAL_PESO_ENTRADA", 100.0},
              {"PALETIZAR", 1LL},
              {"ID_MODELO_PALLET", 2LL},
              {"OLD_ID_MIX_CORTE_DERIVADO", 204LL}});
    const Result r = run(S9, {{"ID_MIX_CORTE", 3.0}});
    ASSERT_EQ(r.rows.size(), 1u);
    // PALLET MISTO is not stored in the derived row. It comes through the outer join from model 2,
    // which shows that the updated key was written.
    EXPECT_EQ(r.rows[0], row({"204", "3", "11", "2", "002", "PALETA", "100.0", "1", "2", "PALLET MISTO"}));
    run(S12, {{"OLD_ID_MIX_CORTE_DERIVADO", 204LL}});
    EXPECT_TRUE(run(S9, {{"ID_MIX_CORTE", 3.0}}).rows.empty());
}

TEST_F(ModuleStatements, S13BeginsWithTheBlankEntry) {
    const Result r = run(S13);
    EXPECT_EQ(r.columns, (Strings{"ID_MODELO_PALLET", "DESCRICAO", "TIPO_PALLET", "ORDEM"}));
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.rows[0], row({nullptr, nullptr, nullptr, "0"}));  // '' is NULL
    // Only the first row's position is guaranteed, so the models are sorted before the comparison.
    // Without the sort the test would depend on the order in which the engine happens to return
    // them.
    std::vector<Row> models(r.rows.begin() + 1, r.rows.end());
    std::sort(models.begin(), models.end());
    EXPECT_EQ(models,
              (std::vector<Row>{row({"1", "PALLET PADRAO", "Produto", "1"}), row({"2", "PALLET MISTO", "Misto", "1"}),
                                row({"4", "OUTRO", nullptr, "1"}), row({"5", "SEM TIPO", nullptr, "1"})}));
}

TEST_F(ModuleStatements, S13WithoutActiveModelsStillHasTheBlankEntry) {
    // With no active model the second half of the UNION is empty. The blank entry comes from DUAL
    // and does not depend on the table, so it remains.
    engine("UPDATE KORVA_PCP__MODELO_PALLET SET ATIVO = 0");
    const Result r = run(S13);
    EXPECT_EQ(r.rows, std::vector<Row>{row({nullptr, nullptr, nullptr, "0"})});
}

// One weighing mode with the option ids expected for it, in list order. The empty string stands
// for a mode that is not filled in, and expects the same two ids as B.
struct LabelCase {
    Value formaPesagem;
    Strings ids;
};

class LabelOptions : public EngineFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelOptions, S14OffersNaoImprimirOnlyOutsideModeB) {
    const Result r = run(S14, {{"FORMA_PESAGEM", GetParam().formaPesagem}});
    EXPECT_EQ(r.columns, (Strings{"ID", "DESCRICAO"}));
    EXPECT_EQ(column(r, 0), GetParam().ids);
    // The ids are already compared above, but EXPECT lets the test go on after a mismatch. The
    // size check keeps the caption lookup from reading a row that is not there.
    if (r.rows.size() == 3) {
        EXPECT_EQ(r.rows[2][1], "Não Imprimir");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LabelOptions,
                         ::testing::Values(LabelCase{std::string("B"), {"1", "0"}},
                                           LabelCase{std::string("V"), {"1", "0", "2"}},
                                           LabelCase{std::string("T"), {"1", "0", "2"}},
                                           LabelCase{std::string(""), {"1", "0"}}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             // get_if gives a null pointer when the Value holds something other
                             // than text. Such a case and an empty text both get the name Empty,
                             // because a test name cannot be blank; "B" becomes ModeB.
                             const auto* text = std::get_if<std::string>(&info.param.formaPesagem);
                             const std::string mode = text ? *text : "";
                             return mode.empty() ? std::string("Empty") : "Mode" + mode;
                         });

TEST_F(ModuleStatements, S15OffersCcoProductsNotYetOrigin) {
    // Mix 1 already has products 10, 11 and 15 as origins, which leaves 12. Mix 3 has none, so the
    // last query lists all four CCO products.
    EXPECT_EQ(column(run(productSearch(S15Prefix, 1)), 0), Strings{"12"});
    EXPECT_EQ(column(run(productSearch(S15Prefix, 2)), 0), (Strings{"10", "11", "15"}));
    const Result r = run(productSearch(S15Prefix, 3));
    EXPECT_EQ(r.columns, (Strings{"Sequencial", "Código", "Descrição"}));
    EXPECT_EQ(column(r, 0), (Strings{"10", "11", "12", "15"}));
}

TEST_F(ModuleStatements, S16OffersEveryProductNotYetDerived) {
    // Mix 2 already has 10, 11 and 13 as derived products, so 12, 9 and 15 remain. The order
    // follows the product code, not the number, which is why 9 comes after 12 and the product
    // without a code is last.
    EXPECT_EQ(column(run(productSearch(S16Prefix, 2)), 0), (Strings{"12", "9", "15"}));
    EXPECT_EQ(column(run(productSearch(S16Prefix, 1)), 0), (Strings{"10", "11", "12", "13", "9", "15"}));
}

// The condition and order are complete lines, keywords included, and an empty text omits the line.
// sequencial lists the expected product numbers in the order they must appear.
struct SearchCase {
    const char* condition;
    const char* order;
    Strings sequencial;
};

class SearchDialog : public EngineFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchDialog, WrappedProductSearchFiltersAndSorts) {
    // Mix 3 has no derived products, so the inner search returns all six and any row missing from
    // the result was removed by the condition alone.
    const Result r = run(searchDialog(productSearch(S16Prefix, 3), GetParam().condition, GetParam().order));
    EXPECT_EQ(r.columns, (Strings{"Sequencial", "Código", "Descrição"}));
    EXPECT_EQ(column(r, 0), GetParam().sequencial);
}

// Upper() turns the stored text into capitals but not the pattern, so '%AçãO%' finds nothing while
// '%AÇÃO%' finds 13. Product 15 is missing from the '003' cases because a NULL code satisfies no
// comparison. Sorting by description follows character codes: 12 begins with a lower-case p and
// comes after the descriptions in capitals. The pattern '%''%' holds one escaped apostrophe, which
// occurs in none of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Locate, SearchDialog,
    ::testing::Values(SearchCase{"", "", {"10", "11", "12", "13", "9", "15"}},  // the caller's own order
                      SearchCase{"WHERE Upper(\"Descrição\") LIKE '%PERNIL%'", "ORDER BY \"Código\"", {"10", "12"}},
                      SearchCase{"WHERE \"Descrição\" LIKE '%PERNIL%'", "", {"10"}},  // case-sensitive as typed
                      SearchCase{"WHERE Lower(\"Descrição\") LIKE 'pernil%'", "ORDER BY \"Descrição\"", {"10", "12"}},
                      SearchCase{"WHERE Upper(\"Descrição\") LIKE '%AÇÃO%'", "", {"13"}},
                      SearchCase{"WHERE Upper(\"Descrição\") LIKE '%AçãO%'", "", {}},
                      SearchCase{"WHERE \"Código\" >= '003'", "ORDER BY \"Código\"", {"12", "13", "9"}},
                      SearchCase{"WHERE \"Código\" >= '003'", "", {"12", "13", "9"}},
                      SearchCase{"WHERE \"Descrição\" LIKE '%''%'", "", {}},
                      SearchCase{"WHERE \"Sequencial\" = '12'", "", {"12"}},
                      SearchCase{
                          "WHERE \"Sequencial\" > '9'", "", {"10", "11", "12", "13", "15"}},  // compared as numbers
                      SearchCase{"", "ORDER BY \"Código\"", {"10", "11", "12", "13", "9", "15"}},
                      SearchCase{"", "ORDER BY \"Descrição\"", {"13", "11", "10", "15", "9", "12"}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) {
        // Two cases share the condition on '003' and differ only in their order line, so both
        // texts go into the name.
        return korva::testsupport::caseName(std::string(info.param.condition) + " " + info.param.order, info.index);
    });

TEST_F(ModuleStatements, SearchDialogHidesNothingOfRowid) {
    // ROWID has to pass through the inline view as an ordinary column under that name, although
    // the outer SELECT asks only for an asterisk.
    const Result r = run(searchDialog("SELECT ROWID, P.DESCRICAO FROM KORVA_VEN.PRODUTO P", "", ""));
    EXPECT_EQ(r.columns, (Strings{"ROWID", "DESCRICAO"}));
    EXPECT_EQ(r.rows.size(), 6u);
}

TEST_F(ModuleStatements, S17TakesTheNextKeyOfEachSequence) {
    // Each call advances the sequence, so the second statement gets 5 although it differs from the
    // first only by an extra space. The sequence for derived rows counts separately and still
    // starts at 204.
    const Result first = run("SELECT KORVA_PCP.SQ_MIX_CORTE.NEXTVAL SEQUENCIAL FROM DUAL");
    EXPECT_EQ(first.columns, Strings{"SEQUENCIAL"});
    EXPECT_EQ(first.rows, std::vector<Row>{row({"4"})});
    EXPECT_EQ(run("SELECT  KORVA_PCP.SQ_MIX_CORTE.NEXTVAL SEQUENCIAL FROM DUAL").rows[0], row({"5"}));
    EXPECT_EQ(run("SELECT KORVA_PCP.SQ_MIX_CORTE_DERIVADO.NEXTVAL SEQUENCIAL FROM DUAL").rows[0], row({"204"}));
    // An unknown sequence must raise an error and not quietly begin a new count.
    EXPECT_THROW(run("SELECT KORVA_PCP.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL"), std::runtime_error);
}

// Statements of the data module and the error dialog.
class SessionStatements : public EngineFixture {};

TEST_F(SessionStatements, ConnectBlocksSetNlsAndCompany) {
    run("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(server_.nlsCalls, 1);
    // The company is bound as 3.0 but held as the integer 3. The query after it reads the value
    // back as "3", so the block and the function share the same session state.
    run("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {{"EMPRESA", 3.0}});
    EXPECT_EQ(server_.empresa, 3);
    const Result r = run("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
    EXPECT_EQ(r.columns, Strings{"EMPRESA"});
    EXPECT_EQ(r.rows, std::vector<Row>{row({"3"})});
}

TEST_F(SessionStatements, CompanyNameAndLogo) {
    const Result name =
        run("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa", {{"EMPRESA", 1.0}});
    EXPECT_EQ(name.columns, Strings{"NOME"});
    EXPECT_EQ(name.rows, std::vector<Row>{row({"Frigorífico Korva Ltda"})});
    // GET_EMPRESA is called without parentheses inside a WHERE clause, so it must be recognised as
    // a function and not taken for a column. No company is set in this test; the fixture's initial
    // one applies.
    const Result logo =
        run("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"
            " WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA");
    EXPECT_EQ(logo.rows, std::vector<Row>{row({"BM"})});
}

TEST_F(SessionStatements, SessionParametersAreReadInOrderAndConsumed) {
    // The asterisks in the pattern are ordinary characters, because LIKE treats only the percent
    // sign and the underscore as wildcards. OUTRA does not match, so it survives the delete.
    const Result r = run("select * from korva.korva_session where name like '*BDE*%' order by n_value");
    EXPECT_EQ(column(r, 0), (Strings{"*BDE*LANGUAGE", "*BDE*DEFAULT COMPANY"}));
    run("delete korva.korva_session where name like '*BDE*%'");
    EXPECT_EQ(column(engine("SELECT NAME FROM KORVA__KORVA_SESSION"), 0), Strings{"OUTRA"});
}

TEST_F(SessionStatements, ServerClockAndRights) {
    const Result clock = run("SELECT SYSDATE \"Data\" FROM DUAL");
    EXPECT_EQ(clock.columns, Strings{"Data"});
    ASSERT_EQ(clock.rows.size(), 1u);
    // A date comes back as text such as 2026-02-28 00:00:00, which is 19 characters. The clock's
    // value changes from run to run, so only the length is checked.
    EXPECT_EQ(clock.rows[0][0]->size(), 19u);
    const Result rights =
        run("SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
            "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
    EXPECT_EQ(rights.columns, (Strings{"NO_INSERT", "NO_UPDATE", "NO_DELETE"}));
    EXPECT_EQ(rights.rows, std::vector<Row>{row({"0", "0", "1"})});
}

TEST_F(SessionStatements, ErrorTranslationQuery) {
    // The placeholder is a number, and the bind is supplied under the name "1" in the same way as
    // a named one.
    const Result r = run("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual",
                         {{"1", std::string("ORA-00001: unique constraint")}});
    EXPECT_EQ(r.columns, Strings{"MENSAGEM"});
    EXPECT_EQ(r.rows, std::vector<Row>{row({"Erro traduzido: ORA-00001: unique constraint"})});
}

TEST_F(SessionStatements, AccountingBlocksFillListAndEmptyTheTable) {
    run("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    // The asterisk for the alias i is followed by a computed column, so the result has the table's
    // columns first and DESCRICAO at the end. substr keeps 8 characters: "Centro d" includes the
    // space.
    const Result list = run(
        "select i.*,\n       substr(i.descricao_erro, 1, 8) descricao\n  from korva_fis.inconsistencia_contabilizacao "
        "i\norder by i.data,\n         i.especie");
    EXPECT_EQ(list.columns,
              (Strings{"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"}));
    EXPECT_EQ(column(list, 2), (Strings{"K1", "K2"}));
    EXPECT_EQ(column(list, 6), (Strings{"Centro d", "Conta in"}));
    // One block holds a procedure call and a DELETE without FROM. The counter proves that the call
    // ran, and the empty table that the DELETE did.
    run("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
        "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(server_.resets, 1);
    EXPECT_TRUE(engine("SELECT * FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO").rows.empty());
}

// Oracle semantics that the engine does not have by itself.
struct SemanticsCase {
    // A complete Oracle statement that must return exactly one row. It also supplies the test's
    // name through namedBy().
    const char* oracle;
    Row expected;
};

class OracleSemantics : public EngineFixture, public ::testing::WithParamInterface<SemanticsCase> {};

TEST_P(OracleSemantics, SameResultAsOracle) {
    const Result r = run(GetParam().oracle);
    ASSERT_EQ(r.rows.size(), 1u) << GetParam().oracle;
    EXPECT_EQ(r.rows[0], GetParam().expected) << GetParam().oracle;
}

// The joined text n1.5.57 is n, 1.5, .5 and 7, since Oracle writes no zero before the decimal
// point. 1/2 gives 0.5 because division does not truncate integers. Comparing a column with ''
// counts no rows, while DECODE treats two NULLs as equal. substr and the pad functions count
// characters, so -4 takes "ição" whole. Text inside quotes keeps its comment marks and :x
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, OracleSemantics,
    ::testing::Values(
        SemanticsCase{"select 'a' || null || 'b', null || '', 'n' || 1.5 || 0.5 || 7 from dual",
                      row({"ab", nullptr, "n1.5.57"})},
        SemanticsCase{"select decode(m.tipo, null, 'sem tipo', 'P', 'Produto', 'outro') from korva_pcp.modelo_pallet m "
                      "where m.id_modelo_pallet = 5",
                      row({"sem tipo"})},
        SemanticsCase{"select decode(m.tipo, '', 'vazio', 'outro'), decode(m.tipo, 'P', 1) from "
                      "korva_pcp.modelo_pallet m where m.id_modelo_pallet = 2",
                      row({"outro", nullptr})},
        // Two nulls match in DECODE, also when both come from rows.
        SemanticsCase{"select decode(m.tipo, n.tipo, 'iguais', 'diferentes') from korva_pcp.modelo_pallet m, "
                      "korva_pcp.modelo_pallet n where m.id_modelo_pallet = 5 and n.id_modelo_pallet = 5",
                      row({"iguais"})},
        SemanticsCase{"select decode(m.tipo, n.tipo, 'iguais', 'diferentes'), decode(n.tipo, m.tipo, 'iguais', "
                      "'diferentes') from korva_pcp.modelo_pallet m, korva_pcp.modelo_pallet n "
                      "where m.id_modelo_pallet = 1 and n.id_modelo_pallet = 5",
                      row({"diferentes", "diferentes"})},
        SemanticsCase{"select count(*) from korva_ven.produto where descricao = ''", row({"0"})},
        SemanticsCase{"select 1/2, 7 - 4 / 2 from dual", row({"0.5", "5.0"})},
        SemanticsCase{"select upper('ação'), lower('AÇÃO Ñ') from dual", row({"AÇÃO", "ação ñ"})},
        SemanticsCase{"select substr('Descrição', 0, 3), substr('Descrição', -4), substr('abc', 5) from dual",
                      row({"Des", "ição", nullptr})},
        SemanticsCase{"select rpad('ab', 4) || '|', lpad('7', 3, '0'), rpad('abcdef', 3) from dual",
                      row({"ab  |", "007", "abc"})},
        SemanticsCase{"select count(*) from dual where to_date('28/02/2026', 'DD/MM/YYYY') = '2026-02-28 00:00:00' "
                      "and to_date('28/02/2026', 'DD-MM-YYYY') = to_date('2026-02-28', 'YYYY-MM-DD')",
                      row({"1"})},
        SemanticsCase{"select 'it''s -- not /* a comment */ :x nem ação' from dual",
                      row({"it's -- not /* a comment */ :x nem ação"})},
        SemanticsCase{"select /* comentário */ 1 -- fim\n from dual", row({"1"})}),
    korva::testsupport::namedBy(&SemanticsCase::oracle));

TEST_F(ModuleStatements, UnknownDoubleQuotedNameIsAnErrorNotAString) {
    // SQLite may read an unknown double-quoted name as a string and return the name itself. A
    // mistyped column would then look like data, so an error is required.
    EXPECT_THROW(run("select \"Nao Existe\" from dual"), std::runtime_error);
}

TEST_F(ModuleStatements, BlockFailureUndoesItsEarlierStatements) {
    engine("INSERT INTO KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO (CHAVE) VALUES ('K')");
    // The DELETE is valid and stands before the unknown procedure. The row must still be counted
    // afterwards, because a block takes effect as a whole or not at all.
    EXPECT_THROW(run("BEGIN DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO; KORVA.PKG_KORVA.NAO_EXISTE; END;"),
                 std::runtime_error);
    EXPECT_EQ(engine("SELECT COUNT(*) FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO").rows[0], row({"1"}));
}

}  // namespace
}  // namespace korva::sql::testing
