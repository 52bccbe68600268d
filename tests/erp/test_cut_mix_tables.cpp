/*
 * Checks the cut mix tables of the demo plant from the SQL side: which rows their constraints
 * refuse, what a deleted mix takes with it, and whether product searches can use the indexes. The
 * fixture opens one connection per test and wraps the test in a transaction, so changes never
 * reach the next test. Constraint cases are nested one level deeper, in savepoints. The index
 * tests read SQLite's query plan instead of measuring time.
 */
#include "erp_fixture.h"
#include "korva/erp/schema.h"

namespace korva::erp::test {
namespace {

// Each case runs in a transaction that is rolled back, on demo mix 1.
class CutMixTables : public PlantTest {
protected:
    void SetUp() override { db_.exec("BEGIN"); }
    void TearDown() override { db_.exec("ROLLBACK"); }
    // Built with the fixture object, after the suite's setup has filled in path() and before SetUp
    // runs BEGIN on it.
    Connection db_{path()};
};

// Columns are listed in the order the cases give their values: key, mix, product, label reuse,
// share, palletise, pallet model.
constexpr const char* kDerived =
    "INSERT INTO KORVA_PCP__MIX_CORTE_DERIVADO (ID_MIX_CORTE_DERIVADO, ID_MIX_CORTE, SEQUENCIAL_PRODUTO,"
    " REUTILIZA_ETIQUETA, PERCENTUAL_PESO_ENTRADA, PALETIZAR, ID_MODELO_PALLET) VALUES ";

TEST_F(CutMixTables, ConstraintsRefuseWhatOracleRefusesAndNothingMore) {
    struct Case {
        std::string sql;
        const char* error;  // start of SQLite's message, nullptr when the row is stored
    };
    const std::string mix =
        "INSERT INTO KORVA_PCP__MIX_CORTE (ID_MIX_CORTE, DESCRICAO, FORMA_PESAGEM,"
        " INCLUIR_ETIQUETAS_IRMAS, LEITURA_ENTRADA) VALUES ";
    const std::string origin =
        "INSERT INTO KORVA_PCP__MIX_CORTE_ORIGEM (ID_MIX_CORTE_ORIGEM, ID_MIX_CORTE,"
        " SEQUENCIAL_PRODUTO) VALUES ";
    // Looks up a product that mix 1 already lists, so the cases don't depend on the demo data's
    // product numbers. Used with mix 1 it repeats a pair; with mix 2 the same product is accepted.
    const std::string firstOriginProduct =
        "(SELECT SEQUENCIAL_PRODUTO FROM KORVA_PCP__MIX_CORTE_ORIGEM WHERE ID_MIX_CORTE = 1 LIMIT 1)";
    // The accepted rows matter as much as the refused ones: an unknown weighing code 'X', NULL
    // modes and a product number with no product must all be stored, so a stricter schema fails
    // here too.
    const Case cases[] = {
        {mix + "(900, NULL, 'B', 0, 'A')", "NOT NULL constraint failed: KORVA_PCP__MIX_CORTE.DESCRICAO"},
        {mix + "(NULL, 'SEM CHAVE', 'B', 0, 'A')", "NOT NULL constraint failed: KORVA_PCP__MIX_CORTE.ID_MIX_CORTE"},
        {mix + "(1, 'CHAVE REPETIDA', 'B', 0, 'A')", "UNIQUE constraint failed: KORVA_PCP__MIX_CORTE.ID_MIX_CORTE"},
        {mix + "(900, 'CÓDIGOS ANTIGOS', 'X', NULL, NULL)", nullptr},
        {mix + "(900, 'MODO NULO', NULL, 0, '0')", nullptr},
        {mix + "(900, 'IRMÃS INVÁLIDO', 'B', 2, 'M')", "CHECK constraint failed: CK_MIX_CORTE_ETIQUETAS_IRMAS"},
        {origin + "(900, 1, " + firstOriginProduct + ")",
         "UNIQUE constraint failed: KORVA_PCP__MIX_CORTE_ORIGEM.ID_MIX_CORTE, KORVA_PCP__MIX_CORTE_ORIGEM.SEQUENCIAL_PRODUTO"},
        {origin + "(900, 2, " + firstOriginProduct + ")", nullptr},
        {origin + "(900, 1, 987654321)", nullptr},  // products may disappear from their module
        {origin + "(900, 777, 1)", "FOREIGN KEY constraint failed"},
        {kDerived + std::string("(900, 1, ") + firstOriginProduct + ", 0, 0, 0, NULL)", nullptr},
        {kDerived + std::string("(900, 1, 1, 0, -0.01, 0, NULL)"),
         "CHECK constraint failed: CK_MIX_CORTE_DERIVADO_PERCENTUAL"},
        {kDerived + std::string("(900, 1, 1, 3, 10, 0, NULL)"),
         "CHECK constraint failed: CK_MIX_CORTE_DERIVADO_REUTILIZA"},
        {kDerived + std::string("(900, 1, 1, 0, 10, 2, NULL)"),
         "CHECK constraint failed: CK_MIX_CORTE_DERIVADO_PALETIZAR"},
        {kDerived + std::string("(900, 1, 1, NULL, NULL, NULL, NULL)"), nullptr},
        {kDerived + std::string("(900, 1, 1, 0, 10, 1, 999)"), "FOREIGN KEY constraint failed"},
        {"DELETE FROM KORVA_PCP__MODELO_PALLET WHERE ID_MODELO_PALLET = 1", "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        // Cases reuse key 900 and must start from the same rows. Without the savepoint, the first
        // stored row would make a later case fail on its key instead of on the constraint it
        // names.
        db_.exec("SAVEPOINT CASO");
        auto failure = db_.error(c.sql);
        if (c.error) {
            ASSERT_TRUE(failure) << c.sql;
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // whatever SQLite adds after the expected text is ignored.
            EXPECT_EQ(failure->rfind(c.error, 0), 0u) << c.sql << "\n-> " << *failure;
        } else {
            EXPECT_EQ(failure, std::nullopt) << c.sql;
        }
        // ROLLBACK TO undoes the case but keeps the savepoint on the stack; RELEASE removes it.
        // The outer transaction from SetUp stays open throughout.
        db_.exec("ROLLBACK TO CASO; RELEASE CASO");
    }
}

TEST_F(CutMixTables, DeletingAMixRemovesItsListsOnly) {
    const std::string lists =
        "SELECT (SELECT COUNT(*) FROM KORVA_PCP__MIX_CORTE_ORIGEM WHERE ID_MIX_CORTE = 1)"
        "     + (SELECT COUNT(*) FROM KORVA_PCP__MIX_CORTE_DERIVADO WHERE ID_MIX_CORTE = 1)";
    // If mix 1 had no rows in either list, the zero expected after the delete would prove nothing.
    ASSERT_GT(db_.integer(lists), 0);
    auto others = db_.integer("SELECT COUNT(*) FROM KORVA_PCP__MIX_CORTE_ORIGEM WHERE ID_MIX_CORTE <> 1");
    auto products = db_.integer("SELECT COUNT(*) FROM KORVA_VEN__PRODUTO");
    // Only the mix is deleted by this statement; the origin and derived rows have to go through
    // the schema's own rules, while other mixes' origins and the products keep their counts.
    db_.exec("DELETE FROM KORVA_PCP__MIX_CORTE WHERE ID_MIX_CORTE = 1");
    EXPECT_EQ(db_.integer(lists), 0);
    EXPECT_EQ(db_.integer("SELECT COUNT(*) FROM KORVA_PCP__MIX_CORTE_ORIGEM WHERE ID_MIX_CORTE <> 1"), others);
    EXPECT_EQ(db_.integer("SELECT COUNT(*) FROM KORVA_VEN__PRODUTO"), products);
}

TEST_F(CutMixTables, ProductSearchesUseTheIndexes) {
    // Pairs of a query and the index its plan must name. The range from 'PERNIL' up to but not
    // including 'PERNIM' is a prefix search written so that an index can serve it: it covers the
    // descriptions that start with PERNIL.
    const char* plans[][2] = {
        {"SELECT * FROM KORVA_VEN__PRODUTO WHERE TIPO_CLASSIFICACAO = 'CCO' ORDER BY CODIGO_PRODUTO",
         "IX_PRODUTO_CLASSIFICACAO"},
        {"SELECT * FROM KORVA_VEN__PRODUTO ORDER BY CODIGO_PRODUTO", "UK_PRODUTO_CODIGO"},
        {"SELECT * FROM KORVA_VEN__PRODUTO WHERE DESCRICAO >= 'PERNIL' AND DESCRICAO < 'PERNIM'",
         "IX_PRODUTO_DESCRICAO"},
        {"SELECT 1 FROM KORVA_PCP__MIX_CORTE_DERIVADO M WHERE M.SEQUENCIAL_PRODUTO = 5 AND M.ID_MIX_CORTE = 7",
         "UK_MIX_CORTE_DERIVADO_PRODUTO"},
    };
    for (const auto& [sql, index] : plans) {
        std::string plan;
        sqlite3_stmt* stmt = nullptr;
        // EXPLAIN QUERY PLAN returns one row per plan step without running the query; column 3
        // holds the readable description, and the steps are joined so the index may appear in any
        // of them.
        ASSERT_EQ(sqlite3_prepare_v2(db_.get(), (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &stmt, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        sqlite3_finalize(stmt);
        EXPECT_NE(plan.find(index), std::string::npos) << sql << "\n-> " << plan;
    }
}

// A title click in the product search orders the whole catalogue by one
// column: the engine must walk an index in that order, not sort the table.
TEST_F(CutMixTables, ProductSearchOrdersWalkAnIndex) {
    // A catalogue large enough, and analysed, for the planner to choose as
    // it does on a plant's.
    generateProducts(db_.get(), 20000, 100000);
    // The inner query already orders by code, and the clicked title's order is wrapped around it.
    // The planner has to see through the subquery to walk an index for the outer order.
    const std::string search =
        "SELECT * FROM (SELECT P.SEQUENCIAL_PRODUTO AS \"Sequencial\", P.CODIGO_PRODUTO AS \"Código\", "
        "P.DESCRICAO AS \"Descrição\" FROM KORVA_VEN__PRODUTO P WHERE P.TIPO_CLASSIFICACAO = 'CCO' AND NOT EXISTS "
        "(SELECT 1 FROM KORVA_PCP__MIX_CORTE_ORIGEM M WHERE M.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND "
        "M.ID_MIX_CORTE = 1) ORDER BY P.CODIGO_PRODUTO ASC NULLS LAST) ORDER BY ";
    for (const char* order :
         {"\"Descrição\" ASC NULLS LAST", "\"Código\" ASC NULLS LAST", "\"Sequencial\" ASC NULLS LAST"}) {
        std::string plan;
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_.get(), ("EXPLAIN QUERY PLAN " + search + order).c_str(), -1, &stmt, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        sqlite3_finalize(stmt);
        // SQLite writes USE TEMP B-TREE in the plan when it must sort rows itself, so its absence
        // shows that the rows already come out in the wanted order.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << order << "\n-> " << plan;
    }
}

}  // namespace
}  // namespace korva::erp::test
