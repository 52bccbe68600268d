/*
 * Checks the plant databases that createPlantDatabase writes and the helpers that change them
 * afterwards. Tests that need an empty or refused file make their own in a temporary folder; the
 * PlantDatabase tests share the suite's demo file and only read it. They compare its catalogue
 * with the functions, sequences and tables really present, then test the demo rows for
 * plausibility. The last tests cover added products and the server clock offset.
 */
#include "erp_fixture.h"

#include "korva/erp/erp.h"

#include <fstream>
#include <set>

namespace korva::erp::test {
namespace {

TEST(CreatePlantDatabase, RefusesAnExistingFileAndLeavesItAlone) {
    TempDir dir;
    auto path = (dir.path() / "plant.db").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // createPlantDatabase looks at the path.
    std::ofstream(path) << "keep me";
    try {
        createPlantDatabase(path, {randomPassword(), false});
        // Reached only if no exception was thrown; FAIL then leaves the test at once.
        FAIL() << "an existing file was overwritten";
    } catch (const std::runtime_error& e) {
        // The message has to name the file as well as the reason, so that someone reading it knows
        // which path was refused.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
    }
    std::string content;
    std::getline(std::ifstream(path), content);
    // The refusal must come before the file is opened for writing, or the old content would be
    // lost even though an error was reported.
    EXPECT_EQ(content, "keep me");
}

TEST(CreatePlantDatabase, RefusesAnEmptyRolePasswordWithoutCreatingTheFile) {
    TempDir dir;
    auto path = (dir.path() / "plant.db").string();
    EXPECT_THROW(createPlantDatabase(path, {"", false}), std::runtime_error);
    // Shows that the password is checked first, or the file cleaned up: a refused call leaves
    // nothing that would make the next attempt fail with "already exists".
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CreatePlantDatabase, SchemaOnlyFileHasNoDemoRowsAndSequencesAtZero) {
    TempDir dir;
    auto path = (dir.path() / "plant.db").string();
    createPlantDatabase(path, {randomPassword(), false});
    // Declared after dir and so destroyed before it: the file is closed by the time its folder is
    // removed.
    Connection db(path);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_VEN__PRODUTO"), 0);
    // A maximum of 0 also proves that the sequences are there, since MAX over an empty table is
    // NULL and integer() would fail the test.
    EXPECT_EQ(db.integer("SELECT MAX(LAST_VALUE) FROM KORVA_SEQUENCES"), 0);
    EXPECT_EQ(db.text("SELECT DUMMY FROM DUAL"), "X");
}

class PlantDatabase : public PlantTest {};

TEST_F(PlantDatabase, IsWalAndConnectionsEnforceForeignKeys) {
    Connection db(path());
    // WAL mode is stored in the database file, so a new connection finds it without setting it.
    EXPECT_EQ(db.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.integer("PRAGMA foreign_keys"), 1);
    // ANALYZE fills sqlite_stat1; rows for the product table mean that the planner has statistics
    // to choose indexes by.
    EXPECT_GT(db.integer("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'KORVA_VEN__PRODUTO'"), 0);
}

TEST_F(PlantDatabase, CatalogueListsExactlyWhatAConnectionCanCall) {
    Connection db(path());
    // Stored objects by engine name (OWNER.PKG.NAME -> OWNER__PKG__NAME); SQLite lists functions in lower case.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_CATALOGUE C WHERE C.KIND IN ('FUNCTION','PROCEDURE')"
                         " AND NOT EXISTS (SELECT 1 FROM pragma_function_list F"
                         "                  WHERE F.name = LOWER(REPLACE(C.NAME, '.', '__')))"),
              0);
    // The objects the module calls, under the names the adapter looks up.
    for (const char* name :
         {"KORVA.PKG_KORVA.GET_EMPRESA", "KORVA.PKG_KORVA.SET_EMPRESA", "KORVA.SET_NLS_PARAMETERS",
          "KORVA.PKG_KORVA.GET_NO_INSERT", "KORVA.PKG_KORVA.GET_NO_UPDATE", "KORVA.PKG_KORVA.GET_NO_DELETE",
          "KORVA.PKG_ERRO.MENSAGEM_ERRO", "KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
          "KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", "SYS.DBMS_SESSION.SET_ROLE",
          "KORVA_PCP.SQ_MIX_CORTE", "KORVA_PCP.SQ_MIX_CORTE_ORIGEM", "KORVA_PCP.SQ_MIX_CORTE_DERIVADO", "KORVA",
          "KORVA_PCP", "KORVA_VEN", "KORVA_FIS", "SYS"})
        EXPECT_EQ(db.integer(std::string("SELECT COUNT(*) FROM KORVA_CATALOGUE WHERE NAME = '") + name + "'"), 1)
            << name;
    // Counts catalogue sequences that have no counter row, so 0 means that each listed name can be
    // looked up in KORVA_SEQUENCES.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_CATALOGUE C WHERE C.KIND = 'SEQUENCE'"
                         " AND NOT EXISTS (SELECT 1 FROM KORVA_SEQUENCES S WHERE S.NAME = C.NAME)"),
              0);
    // Every table belongs to a listed schema (OWNER__NAME) or is a system table.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM sqlite_master T WHERE T.type = 'table'"
                         " AND T.name NOT LIKE 'sqlite%' AND T.name NOT LIKE 'KORVA\\_%' ESCAPE '\\'"
                         " AND T.name <> 'DUAL'"),
              0);
    // The schema is the part before the first double underscore. For KORVA_PCP__MIX_CORTE, INSTR
    // gives 10 and SUBSTR takes 9 characters, KORVA_PCP, which must be listed as a SCHEMA.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM sqlite_master T WHERE T.type = 'table' AND INSTR(T.name, '__') > 0"
                         " AND NOT EXISTS (SELECT 1 FROM KORVA_CATALOGUE C WHERE C.KIND = 'SCHEMA'"
                         "                  AND C.NAME = SUBSTR(T.name, 1, INSTR(T.name, '__') - 1))"),
              0);
}

// Checks that hold for any plausible demo plant, each a query that must give 1.
TEST_F(PlantDatabase, DemoDataLooksLikeAPlant) {
    Connection db(path());
    // A comparison gives 1 or 0 in SQLite, so each query is a yes or no question. IS NOT is used
    // where NULL has to count as a mismatch: a V or T mix without derived rows has a NULL sum and
    // fails. The sequence check wants LAST_VALUE above the highest key: with both at 12 it fails.
    // Names outside the CASE give NULL and are not counted.
    const char* facts[] = {
        "SELECT COUNT(*) = 2 FROM KORVA_FIS__EMPRESA WHERE LENGTH(LOGOTIPO) > 1000 AND SUBSTR(LOGOTIPO, 1, 2) = CAST('BM' AS BLOB)",
        "SELECT COUNT(*) BETWEEN 2000 AND 10000 FROM KORVA_VEN__PRODUTO",
        "SELECT COUNT(*) BETWEEN 20 AND 1000 FROM KORVA_VEN__PRODUTO WHERE TIPO_CLASSIFICACAO = 'CCO'",
        "SELECT COUNT(DISTINCT DESCRICAO) = COUNT(*) FROM KORVA_VEN__PRODUTO",
        "SELECT COUNT(*) > 0 FROM KORVA_VEN__PRODUTO WHERE DESCRICAO = 'PERNIL SUÍNO C/ OSSO RESF. PEÇA'",
        "SELECT COUNT(*) > 0 FROM KORVA_VEN__PRODUTO WHERE ATIVO = 0",
        "SELECT COUNT(DISTINCT TIPO || ATIVO) = 4 FROM KORVA_PCP__MODELO_PALLET",
        "SELECT COUNT(DISTINCT FORMA_PESAGEM) = 3 FROM KORVA_PCP__MIX_CORTE",
        // V and T mixes split the entry weight exactly; B mixes give no shares.
        "SELECT COUNT(*) = 0 FROM KORVA_PCP__MIX_CORTE M WHERE M.FORMA_PESAGEM IN ('V','T') AND"
        " (SELECT ROUND(SUM(D.PERCENTUAL_PESO_ENTRADA), 6) FROM KORVA_PCP__MIX_CORTE_DERIVADO D"
        "   WHERE D.ID_MIX_CORTE = M.ID_MIX_CORTE) IS NOT 100",
        "SELECT COUNT(*) = 0 FROM KORVA_PCP__MIX_CORTE_DERIVADO D JOIN KORVA_PCP__MIX_CORTE M USING (ID_MIX_CORTE)"
        " WHERE M.FORMA_PESAGEM = 'B' AND D.PERCENTUAL_PESO_ENTRADA IS NOT NULL",
        // At most one reused label per mix; 'Não Imprimir' only on palletised rows.
        "SELECT COUNT(*) = 0 FROM (SELECT ID_MIX_CORTE FROM KORVA_PCP__MIX_CORTE_DERIVADO"
        " WHERE REUTILIZA_ETIQUETA = 1 GROUP BY ID_MIX_CORTE HAVING COUNT(*) > 1)",
        "SELECT COUNT(*) = 0 FROM KORVA_PCP__MIX_CORTE_DERIVADO WHERE REUTILIZA_ETIQUETA = 2 AND PALETIZAR IS NOT 1",
        "SELECT COUNT(*) = 0 FROM KORVA_PCP__MIX_CORTE_ORIGEM O JOIN KORVA_VEN__PRODUTO P USING (SEQUENCIAL_PRODUTO)"
        " WHERE P.TIPO_CLASSIFICACAO IS NOT 'CCO'",
        "SELECT COUNT(*) = 0 FROM KORVA_SEQUENCES WHERE LAST_VALUE <= CASE NAME"
        " WHEN 'KORVA_PCP.SQ_MIX_CORTE' THEN (SELECT MAX(ID_MIX_CORTE) FROM KORVA_PCP__MIX_CORTE)"
        " WHEN 'KORVA_PCP.SQ_MIX_CORTE_ORIGEM' THEN (SELECT MAX(ID_MIX_CORTE_ORIGEM) FROM KORVA_PCP__MIX_CORTE_ORIGEM)"
        " WHEN 'KORVA_PCP.SQ_MIX_CORTE_DERIVADO' THEN (SELECT MAX(ID_MIX_CORTE_DERIVADO) FROM KORVA_PCP__MIX_CORTE_DERIVADO)"
        " WHEN 'KORVA.SQ_TESTE_CADASTRO' THEN (SELECT MAX(ID) FROM KORVA__TESTE_CADASTRO) END",
    };
    // The query itself is printed on failure, since the value alone would not tell which fact is
    // wrong.
    for (const char* fact : facts) EXPECT_EQ(db.integer(fact), 1) << fact;
}

TEST_F(PlantDatabase, LogosAreDrawingsNotNoise) {
    Connection db(path());
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT LOGOTIPO FROM KORVA_FIS__EMPRESA", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The pointer belongs to the current row and is valid only until the next step or
        // finalize, so the pixels are examined inside the loop.
        auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, 0));
        int size = sqlite3_column_bytes(stmt, 0);
        // The pixel data starts after 54 bytes of BMP headers. Checking this first keeps the two
        // header reads below inside the blob.
        ASSERT_GT(size, 54);
        // BMP numbers are little-endian, so the four bytes are put together by hand, lowest first,
        // whatever the machine's own byte order and alignment rules.
        auto field = [&](int at) {
            return int(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        // BMP rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes: 15 + 3 = 18,
        // and clearing the two low bits gives 16.
        int width = field(18), height = field(22), rowSize = (width * 3 + 3) & ~3;
        // An exact size match confirms three bytes per pixel and no trailing data. It has to stop
        // the test on a mismatch, because the loops below index the blob by width and height.
        ASSERT_EQ(size, 54 + rowSize * height);
        std::set<int> colours;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Steps over whole padded rows, so the padding bytes are never read as a colour.
                int at = 54 + y * rowSize + x * 3;
                // Packs the three colour bytes into one int. Their order doesn't matter here, as
                // only the number of different colours is counted.
                colours.insert(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16);
            }
        // White background, the brand colour and nothing else: a flat drawing.
        EXPECT_EQ(colours.size(), 2u);
    }
    sqlite3_finalize(stmt);
}

TEST(GenerateProducts, AppendsProductsWithSevenDigitCodesInsideTheCallersTransaction) {
    TempDir dir;
    auto path = (dir.path() / "plant.db").string();
    createPlantDatabase(path, {randomPassword(), false});
    Connection db(path);
    // The last argument is the first product number. This call runs with no transaction open,
    // unlike the one further down.
    generateProducts(db.get(), 3000, 100001);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_VEN__PRODUTO"), 3000);
    // The code is the product number padded with zeros to seven digits, so the six digits of
    // 100001 get one in front.
    EXPECT_EQ(db.text("SELECT CODIGO_PRODUTO FROM KORVA_VEN__PRODUTO WHERE SEQUENCIAL_PRODUTO = 100001"), "0100001");
    EXPECT_GT(db.integer("SELECT COUNT(*) FROM KORVA_VEN__PRODUTO WHERE TIPO_CLASSIFICACAO = 'CCO'"), 0);

    // The count must fall back to 3000 after the rollback. If generateProducts committed by
    // itself, the 10 extra rows would stay.
    db.exec("BEGIN");
    generateProducts(db.get(), 10, 200001);
    db.exec("ROLLBACK");
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_VEN__PRODUTO"), 3000);
}

TEST(ServerClock, OffsetIsStoredInDaysForTheDriver) {
    TempDir dir;
    auto path = (dir.path() / "plant.db").string();
    createPlantDatabase(path, {randomPassword(), false});
    Connection db(path);
    // The cast makes the comparison independent of how VALUE is stored: a real number read as text
    // is "0.0", never "0".
    EXPECT_EQ(db.text("SELECT CAST(VALUE AS REAL) FROM KORVA_SERVER_SETTINGS WHERE NAME = 'CLOCK_OFFSET_DAYS'"), "0.0");
    // A quarter of a day is six hours, here with a minus sign. -0.25 is exact in binary, so it
    // reads back as the same text.
    setServerClockOffset(db.get(), -0.25);
    EXPECT_EQ(db.text("SELECT CAST(VALUE AS REAL) FROM KORVA_SERVER_SETTINGS WHERE NAME = 'CLOCK_OFFSET_DAYS'"),
              "-0.25");
}

}  // namespace
}  // namespace korva::erp::test
