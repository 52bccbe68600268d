// Several users of one plant on the server, each a session of its own, with
// the cut-mix statements as the screens send them; and a plant file moved
// onto the server.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "console.h"
#include "demo_plant.h"
#include "korva/cutmix/historico_sql.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "korva/dataset/update_sql.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/pg_plant.h"
#include "pg_test_database.h"

using namespace korva::cutmix;
using korva::Variant;
using korva::dataset::Database;
using korva::dataset::DatabaseError;
using korva::dataset::Query;
using korva::dataset::UpdateSQL;
using korva::testsupport::PgTestDatabase;

namespace {

// Opens a query on the Database registered under this name, such as "User_A". Parameters are set
// after the SQL, which defines them, and before open, which sends them. The caller owns the query
// and has to keep it for as long as it reads rows.
std::unique_ptr<Query> open(const std::string& database, const std::vector<std::string>& sql,
                            std::initializer_list<std::pair<const char*, Variant>> params = {}) {
    auto q = std::make_unique<Query>(database);
    q->setSql(sql);
    for (auto& [n, v] : params) q->paramByName(n).value = v;
    q->open();
    return q;
}

// Each call uses up a key. A test that only wants to see where a sequence stands still moves it
// one step on.
std::int64_t nextKey(const std::string& database, const char* sequence) {
    auto q = open(database, {std::string("SELECT ") + sequence + ".NEXTVAL SEQUENCIAL FROM DUAL"});
    return q->fieldByName("SEQUENCIAL").asInteger();
}

// First field of the first row. No row gives an empty string, and std::stoll then throws on it, so
// a missing row is not mistaken for the number 0.
std::string text(const std::string& database, const std::string& sql) {
    auto q = open(database, {sql});
    return q->isEmpty() ? std::string() : q->field(0).asString();
}

// Adds a derived product to a mix outside any transaction of its own. The key comes from a
// separate statement beforehand, so an insert the server refuses has used one up all the same. A
// refusal reaches the caller as DatabaseError.
void insertDerived(const std::string& database, std::int64_t mix, std::int64_t product) {
    Query q(database);
    q.setSql(S11_InsereDerivado());
    q.paramByName("id_mix_corte_derivado").value = Variant(nextKey(database, kSqMixCorteDerivado));
    q.paramByName("id_mix_corte").value = Variant(mix);
    q.paramByName("sequencial_produto").value = Variant(product);
    q.paramByName("reutiliza_etiqueta").value = Variant(0);
    // An empty Variant sends null: this row has no share of the input weight and, with paletizar
    // 0, no pallet model.
    q.paramByName("percentual_peso_entrada").value = Variant();
    q.paramByName("paletizar").value = Variant(0);
    q.paramByName("id_modelo_pallet").value = Variant();
    q.execSQL();
}

// Two users of one plant. Queries find their session by the names User_A and User_B, which is why
// the helpers above take a name and not a Database. SetUp only sets the parameters; the first
// query on a name makes the connection.
class PgPlant : public ::testing::Test {
protected:
    void SetUp() override {
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        plant = std::make_unique<PgTestDatabase>(true);
        a = std::make_unique<Database>("User_A");
        b = std::make_unique<Database>("User_B");
        a->setParams({"SERVER NAME=" + plant->uri()});
        b->setParams({"SERVER NAME=" + plant->uri()});
    }
    void TearDown() override {
        // Both databases close before the plant they are connected to goes.
        a.reset();
        b.reset();
        plant.reset();
    }
    std::unique_ptr<PgTestDatabase> plant;
    std::unique_ptr<Database> a, b;
};

// The session rows (user, screen, language) are each server session's own,
// whichever session wrote first or last.
TEST_F(PgPlant, EachSessionSeesOnlyItsOwnSessionRows) {
    for (const auto& [database, user] : {std::pair{"User_A", "ANA"}, std::pair{"User_B", "BRUNO"}}) {
        Query q(database);
        q.setSql("insert into korva.korva_session (name, c_value, n_value) values ('USUARIO', :u, 1)");
        q.paramByName("u").setAsString(user);
        q.execSQL();
    }
    // Both users have written by now, so rows shared between the sessions would give 2 here.
    EXPECT_EQ(text("User_A", "select count(*) from korva.korva_session"), "1");
    EXPECT_EQ(text("User_A", "select c_value from korva.korva_session"), "ANA");
    EXPECT_EQ(text("User_B", "select count(*) from korva.korva_session"), "1");
    EXPECT_EQ(text("User_B", "select c_value from korva.korva_session"), "BRUNO");
}

TEST_F(PgPlant, SavingAMixAnotherUserJustDeletedSaysSoAndLosesNothing) {
    // Declared before the list, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the list goes first.
    UpdateSQL upd;
    upd.modifySQL = S2_AlteraMixCorte();
    upd.insertSQL = S3_InsereMixCorte();
    upd.deleteSQL = S4_ExcluiMixCorte();
    auto list = open("User_A", S1_ListaMixCorte());
    // With cached updates post() keeps the change in memory until applyUpdates(), so A's edit has
    // not reached the server, and holds no lock there, when B deletes the mix.
    list->cachedUpdates = true;
    list->updateObject = &upd;
    ASSERT_TRUE(list->locate({"ID_MIX_CORTE"}, {Variant(3)}));
    list->edit();
    list->fieldByName("DESCRICAO").setValue("ALTERADO POR A");
    list->post();

    // B's delete runs without a transaction of its own and is committed at once, before A begins
    // to save.
    Query remove("User_B");
    remove.setSql(S4_ExcluiMixCorte());
    remove.paramByName("OLD_id_mix_corte").value = Variant(3.0);
    remove.execSQL();
    EXPECT_EQ(remove.rowsAffected(), 1);

    // The editor's save: one transaction, apply, commit; on failure roll back.
    a->startTransaction();
    std::string message;
    try {
        // The modify statement finds no row with key 3. That must be raised as an error, because
        // an update of no rows is a success to the server. The commit is then passed over and the
        // handler rolls back.
        list->applyUpdates();
        a->commit();
    } catch (const DatabaseError& e) {
        message = e.what();
        a->rollback();
    }
    EXPECT_NE(message.find("excluído por outro usuário"), std::string::npos) << message;
    EXPECT_FALSE(a->inTransaction());
    EXPECT_TRUE(list->updatesPending());  // A's typing is still there to act on
    EXPECT_EQ(list->fieldByName("DESCRICAO").asString(), "ALTERADO POR A");
    EXPECT_EQ(text("User_B", "select count(*) from korva_pcp.mix_corte where id_mix_corte = 3"), "0");
    // Nothing of either session is left waiting on the server.
    EXPECT_EQ(text("User_B", "select count(*) from korva_pcp.mix_corte where descricao = 'ALTERADO POR A'"), "0");
}

TEST_F(PgPlant, TwoUsersAddingTheSameDerivedProductGetTheUniqueRulesMessage) {
    // The lowest product not yet in mix 2, so that A's insert succeeds whatever derived rows the
    // demo plant holds.
    const std::int64_t product =
        std::stoll(text("User_A",
                        "select min(sequencial_produto) from korva_ven.produto where sequencial_produto not in "
                        "(select sequencial_produto from korva_pcp.mix_corte_derivado where id_mix_corte = 2)"));
    // Committed at once, as no transaction is open. B's insert therefore meets a finished row and
    // gets the unique error instead of waiting for A.
    insertDerived("User_A", 2, product);
    std::string message;
    try {
        insertDerived("User_B", 2, product);
    } catch (const DatabaseError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "ORA-00001: unique constraint (KORVA_PCP.UK_MIX_CORTE_DERIVADO_PRODUTO) violated");
    // The raw message goes back to the server as a parameter, as it stands, and pkg_erro finds the
    // text for this constraint.
    Query readable("User_B");
    readable.setSql("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
    readable.paramByName("1").setAsString(message);
    readable.open();
    EXPECT_EQ(readable.fieldByName("MENSAGEM").asString(),
              "Este produto já está entre os Produtos Derivados deste mix.");
    EXPECT_FALSE(b->inTransaction());
}

// Real processes, each with a connection of its own, draw keys from one sequence while the others'
// transactions are still open. Every insert has to succeed: a key handed out twice would fail on
// the mix's primary key and be counted by the child.
TEST_F(PgPlant, SequencesHandOutDistinctKeysToConcurrentSavesFromSeveralProcesses) {
    constexpr int kProcesses = 4, kSaves = 25;
    // Counted before the fork, so the children's rows are exactly the difference: 4 processes with
    // 25 saves each add 100.
    const std::int64_t before = std::stoll(text("User_A", "select count(*) from korva_pcp.mix_corte"));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A process of its own: its own session, never the parent's.
            int failures = 0;
            // The child has inherited the parent's open connection. Using it would mix both
            // processes' traffic on one socket, so the child talks to the server through libpq on
            // a new one.
            PGconn* c = PQconnectdb(plant->uri().c_str());
            // A lost connection ends the loop early; the rows that are then missing show up in the
            // parent's count below.
            for (int i = 0; i < kSaves && PQstatus(c) == CONNECTION_OK; ++i) {
                PGresult* r = PQexec(c, "BEGIN");
                PQclear(r);
                r = PQexec(c, "SELECT nextval('\"KORVA_PCP\".\"SQ_MIX_CORTE\"')");
                // The key is copied into a string because PQclear frees the result's memory. If
                // nextval failed the key is empty, the insert is refused as an invalid number, and
                // the failure is counted there.
                std::string key = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "";
                PQclear(r);
                const std::string description = "CONCORRENTE " + std::to_string(p) + "-" + std::to_string(i);
                const char* values[] = {key.c_str(), description.c_str()};
                // Null types let the server infer them from the columns, null lengths and formats
                // mean text parameters, and the last 0 asks for text results. The strings behind
                // values must stay alive until the call returns.
                r = PQexecParams(
                    c,
                    "INSERT INTO \"KORVA_PCP\".\"MIX_CORTE\" (\"ID_MIX_CORTE\", \"DESCRICAO\", \"FORMA_PESAGEM\")"
                    " VALUES ($1, $2, 'B')",
                    2, nullptr, values, nullptr, nullptr, 0);
                if (PQresultStatus(r) != PGRES_COMMAND_OK) ++failures;
                PQclear(r);
                // After a failed insert PostgreSQL treats COMMIT as a rollback, so the next round
                // can begin a new transaction either way.
                PQclear(PQexec(c, "COMMIT"));
            }
            PQfinish(c);
            // _exit skips destructors and exit handlers. With a normal exit the child could run
            // the test program's own clean-up on things that still belong to the parent.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // All children are waited for before the rows are counted. WIFEXITED comes first because
        // the exit code means something only for a process that ended by itself and not by a
        // signal.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(std::stoll(text("User_A", "select count(*) from korva_pcp.mix_corte")), before + kProcesses * kSaves);
    EXPECT_EQ(text("User_A",
                   "select count(distinct id_mix_corte) from korva_pcp.mix_corte where descricao like 'CONCORRENTE%'"),
              std::to_string(kProcesses * kSaves));
    // The module's own next key still lies above all of them.
    EXPECT_GT(nextKey("User_A", kSqMixCorte),
              std::stoll(text("User_A", "select max(id_mix_corte) from korva_pcp.mix_corte")));
}

// What S1, S5 and S9 return, row by row, for every mix.
std::string cutMixListing(const std::string& database) {
    std::ostringstream out;
    // One line for each row, tabs between the fields. It starts from the first row wherever the
    // query stands and leaves it at the end.
    auto dump = [&](Query& q) {
        for (q.first(); !q.eof(); q.next()) {
            for (std::size_t i = 0; i < q.fieldCount(); ++i) out << (i ? "\t" : "") << q.field(i).asString();
            out << "\n";
        }
    };
    auto mixes = open(database, S1_ListaMixCorte());
    dump(*mixes);
    // dump left the mixes at their end, so the walk goes back to the first one. Each mix's origins
    // and derived products follow in list order, so two plants give the same text only if rows,
    // order and values all agree.
    for (mixes->first(); !mixes->eof(); mixes->next()) {
        const Variant id(mixes->fieldByName("ID_MIX_CORTE").asFloat());
        auto origem = open(database, S5_Origem(), {{"id_mix_corte", id}});
        dump(*origem);
        auto derivados = open(database, S9_Derivados(), {{"id_mix_corte", id}});
        dump(*derivados);
    }
    return out.str();
}

// Creating a plant (the library at start-up, korva-sql --init and --copy)
// fills only a database with nothing of its own: a plant is recognised at
// once by its catalogue, anything else by its first object.
TEST(PgEmptyDatabase, OnlyADatabaseWithNothingOfItsOwnIsEmpty) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    // demoPlant chooses what the database is created with; setUp is SQL run on it afterwards, or
    // null for nothing; empty is the answer expected.
    struct Case {
        const char* name;
        bool demoPlant;
        const char* setUp;
        bool empty;
    };
    // The foreign objects come one kind at a time, so a check that looked at tables alone would
    // fail on the sequence, the function or the view.
    const Case cases[] = {
        {"new database", false, nullptr, true},
        {"the demo plant", true, nullptr, false},
        {"a table of another application", false, "CREATE TABLE public.outra (x int)", false},
        {"a sequence only", false, "CREATE SEQUENCE public.sq_outra", false},
        {"a function only", false, "CREATE FUNCTION public.f() RETURNS int LANGUAGE sql AS 'SELECT 1'", false},
        {"a schema's view only", false, "CREATE SCHEMA s; CREATE VIEW s.v AS SELECT 1 AS x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so that one case's objects do not count in the next.
        PgTestDatabase database(c.demoPlant);
        PGconn* conn = PQconnectdb(database.uri().c_str());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        if (c.setUp) {
            // PQexec accepts several statements in one string, which the schema and view case
            // needs. It stops at the first error, so the status checked below covers them all.
            PGresult* r = PQexec(conn, c.setUp);
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
            PQclear(r);
        }
        EXPECT_EQ(korva::erp::isEmptyPgDatabase(conn), c.empty);
        PQfinish(conn);
    }
}

TEST(PgCopy, MovesAPlantFileOntoTheServerWithTheSameListsKeysAndSequences) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    const auto file = korva::testsupport::freshDemoPlant("korva-copy");
    PgTestDatabase target(false);
    std::string before, after, nextBefore, productsBefore;
    {
        // The block closes the source before the copy reads the file; what has to be compared
        // later is kept in the strings declared outside it.
        Database source("Plant_File");
        source.setParams({"SERVER NAME=" + file.string()});
        // A mix of the plant's own, with a derived row, beside the demo ones.
        Query add("Plant_File");
        add.setSql(
            "insert into korva_pcp.mix_corte (id_mix_corte, descricao, forma_pesagem, incluir_etiquetas_irmas, leitura_entrada)"
            " values (korva_pcp.sq_mix_corte.nextval, 'MIX DA PLANTA', 'V', null, 'M')");
        add.execSQL();
        before = cutMixListing("Plant_File");
        // This takes a key from the file's sequence before the copy. If it returns 8, the file
        // stands at 8 and the server's first key must be 9.
        nextBefore = std::to_string(nextKey("Plant_File", kSqMixCorte));
        productsBefore = text("Plant_File", "select count(*) from korva_ven.produto");
    }
    ::setenv("KORVA_ROLE_PASSWORD", korva::testsupport::kRolePassword, 1);
    korva::tools::ConsoleOptions o;
    o.copyFrom = file.string();
    o.dbPath = target.uri();
    // An empty input: the copy has to finish without an answer from anyone.
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(korva::tools::runConsole(o, in, out, err), 0) << err.str();

    Database server("Plant_Server");
    // The copy ran with the database's own URI, the reading uses the station's. Equal listings
    // therefore also show that a station may read the copied tables.
    server.setParams({"SERVER NAME=" + target.stationUri()});
    after = cutMixListing("Plant_Server");
    EXPECT_EQ(after, before);
    // Guards the comparison above, which two empty listings would pass as well.
    EXPECT_NE(before.find("MIX DA PLANTA"), std::string::npos);
    // The sequence goes on where the file left it.
    EXPECT_EQ(std::to_string(nextKey("Plant_Server", kSqMixCorte)), std::to_string(std::stoll(nextBefore) + 1));
    EXPECT_EQ(text("Plant_Server", "select count(*) from korva_ven.produto"), productsBefore);
    // The stored logos arrive byte for byte.
    EXPECT_EQ(text("Plant_Server", "select length(logotipo) from korva_fis.empresa where codigo_empresa = 1"), [&] {
        // The first source is gone by now, so the file is opened once more under another name,
        // only for as long as the lambda runs.
        Database again("Plant_File_Again");
        again.setParams({"SERVER NAME=" + file.string()});
        return text("Plant_File_Again", "select length(logotipo) from korva_fis.empresa where codigo_empresa = 1");
    }());
    server.close();

    // A second copy into the same (no longer empty) database is refused.
    std::ostringstream out2, err2;
    // The same options again, but with new output streams, so the text searched below can only
    // come from this second run.
    EXPECT_EQ(korva::tools::runConsole(o, in, out2, err2), 1);
    EXPECT_NE(err2.str().find("already exists"), std::string::npos) << err2.str();
    // Removes the whole directory, not just the file, so freshDemoPlant must give each plant a
    // directory of its own.
    std::filesystem::remove_all(file.parent_path());
}

// The mixes' history moves with the plant, its sequence where the file left
// it; a plant file from before the history table moves too, and the server
// gets the table, empty. The module's role may add to the history and read
// it, never rewrite it.
TEST(PgCopy, MovesTheMixHistoryAndPlantsFromBeforeIt) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    for (const bool semHistorico : {false, true}) {
        SCOPED_TRACE(semHistorico ? "plant from before the history" : "plant with history");
        const auto file = korva::testsupport::freshDemoPlant("korva-copy-history");
        // Makes an older plant out of the new one. The table, its sequence and the catalogue entry
        // go together, through SQLite directly, so nothing in the file still points to a history.
        if (semHistorico) {
            sqlite3* c = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(c,
                                   "DROP TABLE KORVA_PCP__MIX_CORTE_HISTORICO;"
                                   " DELETE FROM KORVA_SEQUENCES WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO';"
                                   " DELETE FROM KORVA_CATALOGUE WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO';",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // Closed before the copy opens the same file.
            sqlite3_close(c);
        } else {
            Database source("Plant_File");
            source.setParams({"SERVER NAME=" + file.string()});
            Query add("Plant_File");
            add.setSql(H1_InsereHistorico());
            // One change to mix 3 itself rather than to one of its products, so both product
            // fields are null. The accented value and the nulls have to pass through the copy too.
            const std::pair<const char*, Variant> values[] = {{"id_mix_corte", Variant(3)},
                                                              {"descricao_mix", Variant("CORTE FRANGO INTEIRO")},
                                                              {"usuario", Variant("ADMIN")},
                                                              {"item", Variant("M")},
                                                              {"operacao", Variant("A")},
                                                              {"sequencial_produto", Variant()},
                                                              {"produto", Variant()},
                                                              {"campo", Variant("Pesagem")},
                                                              {"alteracao", Variant("Mix: Pesagem")},
                                                              {"valor_anterior", Variant("Balança")},
                                                              {"valor_novo", Variant("Totalmente Virtual")}};
            for (const auto& [n, v] : values) add.paramByName(n).value = v;
            add.execSQL();
        }
        // A target for each run, because a copy into a database that already holds a plant is
        // refused.
        PgTestDatabase target(false);
        ::setenv("KORVA_ROLE_PASSWORD", korva::testsupport::kRolePassword, 1);
        korva::tools::ConsoleOptions o;
        o.copyFrom = file.string();
        o.dbPath = target.uri();
        std::istringstream in;
        std::ostringstream out, err;
        ASSERT_EQ(korva::tools::runConsole(o, in, out, err), 0) << err.str();
        {
            Database server("Plant_Server");
            server.setParams({"SERVER NAME=" + target.stationUri()});
            // The row added above is the only one expected; for the older plant the table must
            // exist and be empty, since a missing table would throw here.
            EXPECT_EQ(text("Plant_Server", "select count(*) from korva_pcp.mix_corte_historico"),
                      semHistorico ? "0" : "1");
            if (!semHistorico)
                EXPECT_EQ(text("Plant_Server", "select valor_novo from korva_pcp.mix_corte_historico"),
                          "Totalmente Virtual");
            // The next key meets no copied row.
            const std::int64_t next = nextKey("Plant_Server", kSqMixCorteHistorico);
            // A table created new on the server starts its keys at 1. With a copied history the
            // key must lie above the highest copied one, or the next history entry would collide
            // with it.
            if (semHistorico)
                EXPECT_EQ(next, 1);
            else
                EXPECT_GT(next,
                          std::stoll(text("Plant_Server",
                                          "select max(id_mix_corte_historico) from korva_pcp.mix_corte_historico")));
        }
        PGconn* c = PQconnectdb(target.uri().c_str());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        // Asks about the module's role by name while connected with the database's own URI, so
        // nothing has to be written to learn what the role may do. unnest gives one row for each
        // of the four rights.
        const std::string question = "SELECT has_table_privilege('" + korva::erp::modulePgRoleName(target.name()) +
                                     "', '\"KORVA_PCP\".\"MIX_CORTE_HISTORICO\"', p)"
                                     " FROM unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE']) p";
        PGresult* r = PQexec(c, question.c_str());
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
        std::string rights;
        // PostgreSQL sends booleans as "t" and "f", so the answers join into one word in the order
        // of the array: "ttff" means SELECT and INSERT granted, UPDATE and DELETE not.
        for (int i = 0; i < PQntuples(r); ++i) rights += PQgetvalue(r, i, 0);
        EXPECT_EQ(rights, "ttff");
        PQclear(r);
        PQfinish(c);
        std::filesystem::remove_all(file.parent_path());
    }
}

}  // namespace
