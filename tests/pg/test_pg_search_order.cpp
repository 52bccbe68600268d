// A title click in the product search dialog on the server: the catalogue
// re-sorted by one column must come from an index walked in that order, not
// from sorting the catalogue (the first rows of a million products within
// milliseconds; the benchmark bench_pg measures it).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <regex>
#include <string>

#include "korva/sql/oracle_adapter.h"
#include "pg_test_database.h"

namespace {

std::string run(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const auto status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(conn);
    std::string text;
    for (int i = 0; i < PQntuples(r); ++i) text += std::string(PQgetvalue(r, i, 0)) + "\n";
    PQclear(r);
    return text;
}

TEST(PgSearchOrder, TitleClicksWalkAnIndexOfTheCatalogue) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    korva::testsupport::PgTestDatabase plant(true);
    PGconn* conn = PQconnectdb(plant.ownerUri().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    // A catalogue large enough, and analysed, for the planner to choose as it
    // does on a plant's.
    run(conn,
        "INSERT INTO \"KORVA_VEN\".\"PRODUTO\" (\"SEQUENCIAL_PRODUTO\", \"CODIGO_PRODUTO\", \"DESCRICAO\","
        " \"TIPO_CLASSIFICACAO\", \"UNIDADE\", \"ATIVO\") SELECT 100000 + g, 'X' || lpad(g::text, 7, '0'),"
        " 'PRODUTO ' || ((g * 7919) % 20000), (ARRAY['CCO','PAC','MIU'])[1 + g % 3], 'KG', 1"
        " FROM generate_series(1, 20000) g");
    run(conn, "ANALYZE");

    korva::sql::Catalogue catalogue;
    catalogue.schemas = {"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS"};
    // The dialog's wrapping of the editor's product search, as it sends it.
    const std::string search =
        "SELECT * FROM (\nSELECT P.SEQUENCIAL_PRODUTO \"Sequencial\", P.CODIGO_PRODUTO \"Código\", P.DESCRICAO "
        "\"Descrição\" FROM KORVA_VEN.PRODUTO P WHERE P.TIPO_CLASSIFICACAO = 'CCO' AND NOT EXISTS (SELECT 1 FROM "
        "KORVA_PCP.MIX_CORTE_ORIGEM M WHERE M.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND M.ID_MIX_CORTE = 1) "
        "ORDER BY P.CODIGO_PRODUTO ASC\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY ";
    const std::regex productSort(R"(Sort Key: "P"\.)");
    for (const char* column : {"\"Descrição\"", "\"Código\"", "\"Sequencial\""}) {
        const std::string sql =
            korva::sql::translate(search + column, catalogue, korva::sql::Dialect::PostgreSQL).statements.at(0).text;
        // Read through a cursor, as the dataset layer reads it.
        run(conn, "BEGIN");
        const std::string plan = run(conn, "EXPLAIN DECLARE korva_plan NO SCROLL CURSOR FOR " + sql);
        run(conn, "ROLLBACK");
        EXPECT_FALSE(std::regex_search(plan, productSort)) << column << "\n" << sql << "\n" << plan;
    }
    PQfinish(conn);
}

}  // namespace
