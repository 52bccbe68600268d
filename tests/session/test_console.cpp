/*
 * Runs the SQL console in-process through runConsole, with string streams in place of the
 * terminal, and checks exit codes, output and error text. The tests serve two engines: with server
 * set the plant is on PostgreSQL, otherwise it is an SQLite file. The upgrade tests first remove
 * objects through the engine's own client, then run the upgrade twice: the first run has to name
 * what it added, and the second has to find nothing to do. Argument parsing is checked apart, by
 * what parseArguments refuses.
 */
#include <sstream>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "console.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/sqlite.h"
#include "plant_fixture.h"

using namespace korva::tools;

class Console : public PlantTest {
protected:
    // The options come by value, so the path set here does not reach the caller's copy. Both
    // streams are emptied first, so a test sees the output of its latest run and not of earlier
    // ones.
    int run(ConsoleOptions o, const std::string& input = "") {
        // Reading and writing as the module's login; upgrading as the owner.
        o.dbPath = o.upgrade && server ? server->ownerUri() : file.string();
        std::istringstream in(input);
        out.str("");
        err.str("");
        return runConsole(o, in, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(Console, RunsStatementsInOrderOnOneConnection) {
    ConsoleOptions o;
    // The company is set in one statement and read in the next, so the 2 can come back only if
    // both ran in the same session.
    o.statements = {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;",
                    "select korva.pkg_korva.get_empresa empresa from dual"};
    EXPECT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "EMPRESA\n2\n");
}

TEST_F(Console, BindsSetValuesAndPrintsNullAsAnEmptyField) {
    const std::string s14 =
        "select 1 id , 'Reutilizar' descricao from dual\nunion all\nselect 0 id , 'Imprimir' descricao from dual\n"
        "union all\nselect 2 id , 'Não Imprimir' descricao from dual  where :forma_pesagem <> 'B'\n     ";
    // V satisfies the condition on the third branch of the union and keeps 3 rows, while B fails
    // it and leaves 2.
    for (auto [value, rows] : {std::pair{"V", 3}, std::pair{"B", 2}, std::pair{"", 2}}) {
        ConsoleOptions o;
        o.params["FORMA_PESAGEM"] = value;
        o.statements = {s14};
        ASSERT_EQ(run(o), 0) << err.str();
        std::string text = out.str();
        // The header line adds one newline to those of the rows, so V gives 4 and B gives 3.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), rows + 1) << value;
    }
    ConsoleOptions o;
    o.statements = {"select null a, 'x' b from dual"};
    run(o);
    EXPECT_EQ(out.str(), "A\tB\n\tx\n");
}

TEST_F(Console, AnErrorGoesToStderrExitsOneAndChangesNothing) {
    ConsoleOptions o;
    // Mix 1 is already in the demo plant, so this insert breaks the unique key.
    o.statements = {"insert into korva_pcp.mix_corte (id_mix_corte, descricao) values (1, 'DUPLICADO')"};
    EXPECT_EQ(run(o), 1);
    EXPECT_EQ(err.str().substr(0, 9), "ORA-00001");
    // Looks at the row from outside the console, to see that the description was not replaced.
    EXPECT_EQ(hostQuery("select descricao from korva_pcp.mix_corte where id_mix_corte = 1").find("DUPLICADO"),
              std::string::npos);
}

TEST_F(Console, ReadsSlashTerminatedStatementsFromInput) {
    ConsoleOptions o;
    // A slash alone on its line ends a statement. The semicolon inside 'b;c' does not, and the
    // second statement runs over two lines.
    EXPECT_EQ(run(o, "select 'a' x from dual\n/\nselect 'b;c' y\n  from dual\n/\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "X\na\nY\nb;c\n");
}

TEST_F(Console, InitNeverOverwritesAndArgumentsAreChecked) {
    ConsoleOptions o;
    // The fixture has already made a plant, so init has to stop with an error and leave it alone.
    o.init = true;
    EXPECT_EQ(run(o), 1);
    EXPECT_NE(err.str().find("already exists"), std::string::npos);

    // These are arrays and not string literals because argv is made of pointers to writable
    // characters.
    char prog[] = "korva-sql", set[] = "--set", bad[] = "NOEQUALS", db[] = "--db", f[] = "x.db";
    // --set expects a name and a value joined by an equals sign, which this argument lacks. The
    // second call below fails for want of a database.
    char* argv1[] = {prog, db, f, set, bad};
    EXPECT_THROW(parseArguments(5, argv1), std::invalid_argument);
    char* argv2[] = {prog};
    EXPECT_THROW(parseArguments(1, argv2), std::invalid_argument);
}

// What a database engineer types by hand gets the server's errors: text
// against a number, a zero divisor, a quoted name in the wrong case, nesting
// no statement needs; each on stderr, exit 1, the console still standing.
TEST_F(Console, RefusesWhatTheServerRefusesWithItsErrors) {
    // Builds the deeply nested statements below, which have to end in an ordinary error instead of
    // exhausting the stack.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* name;
        std::string sql;
        const char* error;
    } cases[] = {
        {"text against a number", "select codigo_produto from korva_ven.produto where sequencial_produto < 'abc'",
         "ORA-01722"},
        {"division by zero", "select 1/0 x from dual", "ORA-01476"},
        {"quoted name in lower case", "select * from korva_pcp.\"mix_corte\"", "ORA-00942"},
        {"8000 brackets", "select " + repeat("(", 8000) + "1" + repeat(")", 8000) + " x from dual", "ORA-00900"},
        {"25000 x not", "select 1 x from dual where " + repeat("not ", 25000) + "1 = 1", "ORA-00900"},
        {"50000 x unary minus", "select " + repeat("- ", 50000) + "1 x from dual", "ORA-00900"},
        {"8000 nested subqueries",
         "select " + repeat("(select ", 8000) + "1" + repeat(" from dual)", 8000) + " x from dual", "ORA-00900"},
        {"unterminated literal", "select 'abc from dual", "ORA-00900"},
    };
    for (const auto& c : cases) {
        ConsoleOptions o;
        o.statements = {c.sql};
        EXPECT_EQ(run(o), 1) << c.name;
        // An error code such as ORA-01722 is nine characters long. The failure text is cut at 200
        // because these statements run to tens of thousands of characters.
        EXPECT_EQ(err.str().substr(0, 9), c.error) << c.name << ": " << err.str().substr(0, 200);
    }
}

// A plant database from before the mixes' history: --upgrade adds the table
// and its sequence once (a second run adds nothing), after which the history
// is written as on a new plant.
TEST_F(Console, UpgradeAddsTheMixHistoryToAPlantFromBeforeIt) {
    if (server) {
        PGconn* c = PQconnectdb(server->ownerUri().c_str());
        // PQexec runs the commands of one string as a single transaction and stops at the first
        // error, so checking the one result covers all three.
        PGresult* r =
            PQexec(c,
                   "DROP TABLE \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\";"
                   " DROP SEQUENCE \"KORVA_PCP\".\"SQ_MIX_CORTE_HISTORICO\";"
                   " DELETE FROM public.\"KORVA_CATALOGUE\" WHERE \"NAME\" = 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO'");
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    } else {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
        // In the SQLite file the schema is a prefix of the table name and a sequence is a row in
        // KORVA_SEQUENCES, so it is deleted and not dropped. The catalogue's entry goes too, as on
        // the server.
        ASSERT_EQ(sqlite3_exec(c,
                               "DROP TABLE KORVA_PCP__MIX_CORTE_HISTORICO;"
                               " DELETE FROM KORVA_SEQUENCES WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO';"
                               " DELETE FROM KORVA_CATALOGUE WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(c);
    }
    const std::string insert =
        "insert into korva_pcp.mix_corte_historico (id_mix_corte_historico, id_mix_corte, descricao_mix, data_hora,"
        " usuario, item, operacao, campo, alteracao, valor_anterior, valor_novo) values"
        " (korva_pcp.sq_mix_corte_historico.nextval, 3, 'X', sysdate, 'ADMIN', 'M', 'A', 'Pesagem', 'Mix: Pesagem',"
        " 'Balança', 'Virtual na Saída')";
    ConsoleOptions antes;
    antes.statements = {insert};
    // The insert has to fail first. Otherwise the success at the end would prove nothing about the
    // upgrade.
    EXPECT_EQ(run(antes), 1);

    ConsoleOptions o;
    o.upgrade = true;
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "added table KORVA_PCP.MIX_CORTE_HISTORICO\n");
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "the plant is up to date\n");

    // The upgrade flag is still set in these options, so the last run reports on the plant before
    // it prints the rows. The new sequence starts at 1, which is the key expected below.
    o.statements = {insert, "select id_mix_corte_historico, valor_novo from korva_pcp.mix_corte_historico"};
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "the plant is up to date\nID_MIX_CORTE_HISTORICO\tVALOR_NOVO\n1\tVirtual na Saída\n");
}

// A plant from before the cutting tests: --upgrade adds their tables and
// sequence and the cuts' values once, after which the module's account
// writes a test there (on the server through the role's new rights).
TEST_F(Console, UpgradeAddsTheCuttingTestsOnce) {
    // Both engines drop the same tables from this list, each with its own form of the name. The
    // sequence and its catalogue entry are removed separately.
    const char* drop[] = {"MIX_CORTE_TESTE_PESO", "MIX_CORTE_TESTE", "MIX_CORTE_VALOR"};
    if (server) {
        PGconn* c = PQconnectdb(server->ownerUri().c_str());  // only the owner drops the plant's objects
        std::string sql;
        for (const char* t : drop) sql += std::string("DROP TABLE \"KORVA_PCP\".\"") + t + "\";";
        sql += " DROP SEQUENCE \"KORVA_PCP\".\"SQ_MIX_CORTE_TESTE\";"
               " DELETE FROM public.\"KORVA_CATALOGUE\" WHERE \"NAME\" = 'KORVA_PCP.SQ_MIX_CORTE_TESTE'";
        PGresult* r = PQexec(c, sql.c_str());
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    } else {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
        std::string sql;
        for (const char* t : drop) sql += std::string("DROP TABLE KORVA_PCP__") + t + ";";
        sql += " DELETE FROM KORVA_SEQUENCES WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_TESTE';"
               " DELETE FROM KORVA_CATALOGUE WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_TESTE';";
        ASSERT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(c);
    }
    const std::string insert =
        "insert into korva_pcp.mix_corte_teste (id_mix_corte_teste, id_mix_corte, data_hora, usuario,"
        " peso_entrada_gramas) values (korva_pcp.sq_mix_corte_teste.nextval, 1, sysdate, 'ADMIN', 100000)";
    ConsoleOptions antes;
    antes.statements = {insert};
    // Confirms that the table is really gone before the upgrade.
    EXPECT_EQ(run(antes), 1);

    ConsoleOptions o;
    o.upgrade = true;
    ASSERT_EQ(run(o), 0) << err.str();
    // The message names the three tables but not the sequence. That the sequence is back shows in
    // the insert below, which takes its key 1 from it.
    EXPECT_EQ(out.str(),
              "added tables KORVA_PCP.MIX_CORTE_TESTE, KORVA_PCP.MIX_CORTE_TESTE_PESO, KORVA_PCP.MIX_CORTE_VALOR\n");
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "the plant is up to date\n");

    // The two inserts print nothing, so the upgrade's line is followed directly by the result of
    // the select.
    o.statements = {insert, "insert into korva_pcp.mix_corte_valor values (1, 0, 1250)",
                    "select id_mix_corte_teste, peso_entrada_gramas from korva_pcp.mix_corte_teste"};
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "the plant is up to date\nID_MIX_CORTE_TESTE\tPESO_ENTRADA_GRAMAS\n1\t100000\n");
}

// A plant made before the catalogue's newer indexes gets them from
// --upgrade, once: a second run finds nothing to add.
TEST_F(Console, UpgradeAddsTheIndexesAnOlderPlantLacksOnlyOnce) {
    auto& connection = *korva::dataset::connectionOf(handle);
    // On the server, as the owner of the indexes.
    PGconn* pg = server ? PQconnectdb(server->ownerUri().c_str()) : nullptr;
    // Closes the server connection on every way out, including an ASSERT that returns early.
    // PQfinish accepts the null pointer of an SQLite run.
    struct Close {
        PGconn* c;
        ~Close() { PQfinish(c); }
    } close{pg};
    // Counts (or runs) on the plant's own engine, outside the module's SQL.
    auto raw = [&](const std::string& sqlite, const std::string& server) -> std::string {
        if (pg) {
            PGresult* r = PQexec(pg, server.c_str());
            EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)
                << PQerrorMessage(pg);
            // A DROP returns no rows and gives an empty string, while a count gives its number as
            // text.
            std::string value = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
            PQclear(r);
            return value;
        }
        // This handle belongs to the fixture's open connection, so it is used here but not closed.
        sqlite3* db = korva::dataset::nativeHandle(connection);
        std::string value;
        char* error = nullptr;
        sqlite3_exec(
            db, sqlite.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Returning 0 lets sqlite3_exec go on to the next row. Each row overwrites the
                // value, which suits a count with its single row.
                return 0;
            },
            &value, &error);
        EXPECT_EQ(error, nullptr) << error;
        // The error text is allocated by SQLite and has to be released with its own function,
        // which takes null as well.
        sqlite3_free(error);
        return value;
    };
    auto indexes = [&] {
        return raw("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_PRODUTO_CLASSIFICACAO_%'",
                   "SELECT count(*) FROM pg_indexes WHERE indexname LIKE 'IX_PRODUTO_CLASSIFICACAO_%'");
    };
    for (const char* name : {"IX_PRODUTO_CLASSIFICACAO_DESCRICAO", "IX_PRODUTO_CLASSIFICACAO_SEQUENCIAL"})
        raw(std::string("DROP INDEX ") + name, std::string("DROP INDEX \"KORVA_VEN\".\"") + name + "\"");
    // A starting count of zero makes the 2 after the upgrade mean that both indexes were added by
    // it.
    ASSERT_EQ(indexes(), "0");

    ConsoleOptions o;
    o.upgrade = true;
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(),
              "added index IX_PRODUTO_CLASSIFICACAO_DESCRICAO\nadded index IX_PRODUTO_CLASSIFICACAO_SEQUENCIAL\n");
    EXPECT_EQ(indexes(), "2");
    ASSERT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(out.str(), "the plant is up to date\n");
    // The count stays at 2, so the message of the second run agrees with what the database holds.
    EXPECT_EQ(indexes(), "2");

    char prog[] = "korva-sql", db[] = "--db", f[] = "x.db", upgrade[] = "--upgrade", init[] = "--init";
    // Creating a plant and upgrading one exclude each other, so the pair is refused while the
    // arguments are read.
    char* both[] = {prog, db, f, upgrade, init};
    EXPECT_THROW(parseArguments(5, both), std::invalid_argument);
}
