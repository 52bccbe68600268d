// The PostgreSQL driver under the dataset layer, on a throwaway server with
// the demo plant: rows in pages, lists across commits, errors in the
// server's message form, several sessions at once.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <memory>

#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "demo_plant.h"
#include "pg_session.h"
#include "pg_test_database.h"

using korva::Variant;
using korva::dataset::Database;
using korva::dataset::DatabaseError;
using korva::dataset::Query;
using korva::testsupport::PgSession;
using korva::testsupport::PgTestDatabase;

namespace {

// SetUp gives each test a new plant and two sessions on it. The tests mostly act through a; b is
// the second connection, used to see only what a has committed, to run into a's locks, or to end
// a's connection from outside.
class PgDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, with all
        // three pointers null; reset() on a null unique_ptr does nothing.
        if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
        plant = std::make_unique<PgTestDatabase>(true);
        // The driver's own behaviour, on tables it may write whatever they
        // hold: as the plant's owner (the module's login is the other tests').
        a = std::make_unique<PgSession>("Pg_A", plant->ownerUri());
        b = std::make_unique<PgSession>("Pg_B", plant->ownerUri(), 0.5);
    }
    void TearDown() override {
        // The sessions go before the plant, because both are connected to its database.
        a.reset();
        b.reset();
        plant.reset();
    }
    // Turns a failure into text that can be compared. A statement that succeeds gives "(no
    // error)", so a test looking for an ORA- code fails with that text in its output instead of
    // passing unnoticed. Only DatabaseError is caught; any other exception still ends the test.
    std::string errorOf(PgSession& s, const std::string& sql) {
        try {
            s.exec(sql);
        } catch (const DatabaseError& e) {
            return e.what();
        }
        return "(no error)";
    }
    std::unique_ptr<PgTestDatabase> plant;
    std::unique_ptr<PgSession> a, b;
};

TEST_F(PgDriver, NamesComeBackInUpperCaseUnlessQuotedAndTypesFromTheDescription) {
    auto q = a->open(
        "select p.sequencial_produto, p.descricao, nvl(p.ativo, 0), p.descricao \"Descrição\", "
        "sysdate agora from korva_ven.produto p where p.sequencial_produto = 1");
    // Unquoted names fold to upper case, while the quoted alias keeps its own letters. The nvl
    // column has no alias, so it carries the name PostgreSQL gives an unnamed COALESCE, the
    // function nvl has become by the time the server describes the result.
    EXPECT_EQ(q->fieldNames(),
              (std::vector<std::string>{"SEQUENCIAL_PRODUTO", "DESCRICAO", "COALESCE", "Descrição", "AGORA"}));
    EXPECT_EQ(q->field(0).type(), korva::dataset::FieldType::Integer);
    EXPECT_EQ(q->field(1).type(), korva::dataset::FieldType::String);
    EXPECT_EQ(q->field(2).type(), korva::dataset::FieldType::Float);
    EXPECT_EQ(q->field(4).type(), korva::dataset::FieldType::DateTime);
    // An empty result still knows its fields and their types.
    auto none = a->open("select p.sequencial_produto, p.descricao from korva_ven.produto p where 1 = 0");
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(none->field(0).type(), korva::dataset::FieldType::Integer);
}

TEST_F(PgDriver, OpeningReadsOnePageAndRecordCountReadsToTheEnd) {
    auto q = a->open("select sequencial_produto, codigo_produto from korva_ven.produto order by sequencial_produto");
    EXPECT_LE(q->fetchedFromEngine(), 20u);
    // The count runs on the same session while q is only partly read, so a second statement must
    // not disturb the open list.
    const auto total = std::stoul(a->text("select count(*) from korva_ven.produto"));
    // With fewer than 21 products the page check above would pass even if opening read the whole
    // table, so the size of the table is part of the test.
    EXPECT_GT(total, 3000u);
    // The order matters: recordCount is what fetches the remaining rows, so the fetched figure
    // equals the total only after this call.
    EXPECT_EQ(q->recordCount(), total);
    EXPECT_EQ(q->fetchedFromEngine(), total);
}

// PostgreSQL by itself refuses every further statement of a transaction once one has failed, and
// its COMMIT then rolls back. The driver has to confine the failure to the insert, whose key 1 is
// already taken, so that the updates before and after it are both committed.
TEST_F(PgDriver, AFailedStatementInsideATransactionUndoesOnlyItself) {
    a->db.startTransaction();
    a->exec("update korva_ven.produto set descricao = 'PRIMEIRO' where sequencial_produto = 1");
    EXPECT_THROW(
        a->exec("insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao) values (1, 'X', 'X')"),
        DatabaseError);
    a->exec("update korva_ven.produto set descricao = 'SEGUNDO' where sequencial_produto = 2");
    a->db.commit();
    // Read through b, which sees a's changes only if they were really committed.
    EXPECT_EQ(b->text("select descricao from korva_ven.produto where sequencial_produto = 1"), "PRIMEIRO");
    EXPECT_EQ(b->text("select descricao from korva_ven.produto where sequencial_produto = 2"), "SEGUNDO");
}

// A key read from a numeric column is held as a float: a whole value must
// reach an integer column as digits (the shortest form of 300000 is
// "3e+05", which the server refuses there), a fractional one exactly.
TEST_F(PgDriver, NumbersHeldAsFloatsReachTheServerAsTheyRead) {
    // Whole values whose shortest float form has an exponent or may get one. std::to_string also
    // gives each row a product code of its own, such as "300000.000000".
    for (double key : {300000.0, 100000.0, 2000000.0, 1e9}) {
        SCOPED_TRACE(key);
        a->exec("insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao) values (:k, :c, 'X')",
                {{"k", Variant(key)}, {"c", Variant(std::to_string(key))}});
        // The key goes into this query as literal digits, 1e9 as 1000000000, so the check does not
        // depend on the parameter conversion it is testing.
        EXPECT_EQ(a->text("select count(*) from korva_ven.produto where sequencial_produto = " +
                          std::to_string(static_cast<long long>(key))),
                  "1");
    }
    // One existing row is enough: each share overwrites the one before, and the row is looked up
    // by its key every time.
    const std::string row = a->text("select min(id_mix_corte_derivado) from korva_pcp.mix_corte_derivado");
    for (const auto& [share, literal] : {std::pair{72.5, "72.5"}, {0.1, "0.1"}, {1.5e-7, "0.00000015"}, {0.0, "0"}}) {
        SCOPED_TRACE(literal);
        a->exec(
            "update korva_pcp.mix_corte_derivado set percentual_peso_entrada = :p where id_mix_corte_derivado = " + row,
            {{"p", Variant(share)}});
        // The server compares the stored value with the decimal written in the SQL text. For
        // 1.5e-7 that is 0.00000015, and a digit lost on the way makes the count 0.
        EXPECT_EQ(a->text("select count(*) from korva_pcp.mix_corte_derivado where id_mix_corte_derivado = " + row +
                          " and percentual_peso_entrada = " + literal),
                  "1");
    }
}

// One failing statement and the message it must give. Only the beginning of the message is fixed
// by starts, so whatever the driver adds after it is free; name labels the case in the output.
struct ErrorCase {
    const char* name;
    const char* sql;
    const char* starts;
};

TEST_F(PgDriver, ServerErrorsReadAsTheOracleMessagesTheModuleExpects) {
    const ErrorCase cases[] = {
        {"unique", "insert into korva_pcp.mix_corte (id_mix_corte, descricao) values (1, 'DUPLICADO')",
         "ORA-00001: unique constraint (KORVA_PCP.PK_MIX_CORTE) violated"},
        {"not null", "insert into korva_pcp.mix_corte (id_mix_corte, descricao) values (990, null)",
         "ORA-01400: cannot insert NULL into (\"KORVA_PCP\".\"MIX_CORTE\".\"DESCRICAO\")"},
        {"check", "update korva_pcp.mix_corte_derivado set percentual_peso_entrada = -1",
         "ORA-02290: check constraint (KORVA_PCP.CK_MIX_CORTE_DERIVADO_PERCENTUAL) violated"},
        {"parent missing",
         "insert into korva_pcp.mix_corte_origem (id_mix_corte_origem, id_mix_corte, sequencial_produto) values (990, 9999, 1)",
         "ORA-02291: integrity constraint (KORVA_PCP.FK_MIX_CORTE_ORIGEM_MIX) violated - parent key not found"},
        {"child found",
         "delete from korva_pcp.modelo_pallet where id_modelo_pallet in (select id_modelo_pallet from korva_pcp.mix_corte_derivado)",
         "ORA-02292: integrity constraint (KORVA_PCP.FK_MIX_CORTE_DERIVADO_PALLET) violated - child record found"},
        {"missing sequence", "select korva_pcp.sq_nao_existe.nextval from dual", "ORA-02289: sequence does not exist"},
        {"unknown table", "select * from korva_pcp.nao_existe", "ORA-00942: table or view does not exist"},
        {"unknown column", "select nao_existe from korva_pcp.mix_corte",
         "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
        {"invalid number", "BEGIN KORVA.PKG_KORVA.SET_EMPRESA('abc'); END;", "ORA-01722: invalid number"},
    };
    for (const auto& c : cases) {
        // Stays empty if the statement succeeds, and the comparison below then fails.
        std::string message;
        try {
            // rfind with position 0 matches only at the very beginning, so this asks whether the
            // text starts with lower-case "select". Those statements are opened as queries; the
            // inserts, updates, deletes and BEGIN blocks are executed.
            if (std::string(c.sql).rfind("select", 0) == 0)
                a->open(c.sql);
            else
                a->exec(c.sql);
        } catch (const DatabaseError& e) {
            message = e.what();
        }
        // substr gives the whole message when it is shorter than the expected beginning, so a
        // short or empty message is a plain mismatch and not an exception.
        EXPECT_EQ(message.substr(0, std::string(c.starts).size()), c.starts) << c.name << ": " << message;
        // A failure outside a transaction must not leave one open, or the next case would run
        // inside it.
        EXPECT_FALSE(a->db.inTransaction()) << c.name;
    }
    // The server's message table turns them into readable text.
    EXPECT_EQ(a->text("select korva.pkg_erro.mensagem_erro('ORA-00001: unique constraint "
                      "(KORVA_PCP.UK_MIX_CORTE_DERIVADO_PRODUTO) violated') from dual"),
              "Este produto já está entre os Produtos Derivados deste mix.");
    EXPECT_EQ(a->text("select korva.pkg_erro.mensagem_erro('ORA-01400: cannot insert NULL into "
                      "(\"KORVA_PCP\".\"MIX_CORTE\".\"DESCRICAO\")') from dual"),
              "Informe a descrição do mix de corte.");
    // For ORA-20001 the text after the code is the message itself and comes back without the code;
    // a text with no ORA- code, as below, gives an empty string.
    EXPECT_EQ(a->text("select korva.pkg_erro.mensagem_erro('ORA-20001: Texto da aplicação') from dual"),
              "Texto da aplicação");
    EXPECT_EQ(a->text("select korva.pkg_erro.mensagem_erro('nada de Oracle') from dual"), "");
}

TEST_F(PgDriver, ARowHeldByAnotherSessionIsRefusedWithTheLockMessageNotAnEndlessWait) {
    // The open transaction keeps a's lock on row 1 until the rollback below, so b's update meets
    // it.
    a->db.startTransaction();
    a->exec("update korva_pcp.mix_corte set descricao = 'EM EDICAO' where id_mix_corte = 1");
    // Taken after a's own update, so that only b's wait is measured.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(*b, "update korva_pcp.mix_corte set descricao = 'OUTRO' where id_mix_corte = 1").substr(0, 9),
              "ORA-00054");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    a->db.rollback();
    // The same statement changes one row once the lock is gone, which shows that the lock alone
    // was the reason for the refusal.
    EXPECT_EQ(b->exec("update korva_pcp.mix_corte set descricao = 'OUTRO' where id_mix_corte = 1"), 1);
}

TEST_F(PgDriver, SessionStateBelongsToEachConnection) {
    a->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;", {{"e", Variant(2.0)}});
    EXPECT_EQ(a->text("select korva.pkg_korva.get_empresa empresa from dual"), "2");
    EXPECT_EQ(b->text("select korva.pkg_korva.get_empresa empresa from dual"), "1");
    a->exec("insert into korva.korva_session (name, c_value, n_value) values ('USUARIO', 'OPERADOR', 1)");
    a->exec("insert into korva.korva_session (name, c_value, n_value) values ('TELA', 'F_MixCorte', 2)");
    // With a user and a screen named in this session, deleting is barred (1) and inserting is not
    // (0). Session b asks the same about inserting without such rows and gets 1.
    EXPECT_EQ(a->text("select korva.pkg_korva.get_no_delete from dual"), "1");
    EXPECT_EQ(a->text("select korva.pkg_korva.get_no_insert from dual"), "0");
    EXPECT_EQ(b->text("select count(*) from korva.korva_session"), "0");
    EXPECT_EQ(b->text("select korva.pkg_korva.get_no_insert from dual"), "1");  // nobody named: nothing granted
}

TEST_F(PgDriver, TheRolePasswordIsCheckedAgainstTheStoredHashAndNeverEchoed) {
    const std::string wrong = "SENHAERRADA123";
    std::string message;
    try {
        a->exec("BEGIN SYS.DBMS_SESSION.SET_ROLE(:r); END;", {{"r", Variant("KORVA_USER IDENTIFIED BY " + wrong)}});
    } catch (const DatabaseError& e) {
        message = e.what();
    }
    // The whole message is compared, not just its code, so there is no room in it for the wrong
    // password.
    EXPECT_EQ(message, "ORA-01979: missing or invalid password for role 'KORVA_USER'");
    a->exec("BEGIN SYS.DBMS_SESSION.SET_ROLE(:r); END;",
            {{"r", Variant(std::string("KORVA_USER IDENTIFIED BY ") + korva::testsupport::kRolePassword)}});
    EXPECT_EQ(a->text("select korva.session_info('ROLE') from dual"), "KORVA_USER");
    EXPECT_EQ(b->text("select korva.session_info('ROLE') from dual"), "");
}

TEST_F(PgDriver, ALostConnectionIsAnErrorToReadAndTheNextActionConnectsAgain) {
    a->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;", {{"e", Variant(2.0)}});
    a->killFrom(*b);
    // The statement that meets the dead connection must report it rather than be repeated
    // silently. The update sets descricao to itself, so running it again below changes no data.
    std::string first = errorOf(*a, "update korva_pcp.mix_corte set descricao = descricao where id_mix_corte = 1");
    EXPECT_EQ(first.substr(0, 9), "ORA-03113") << first;
    EXPECT_EQ(a->exec("update korva_pcp.mix_corte set descricao = descricao where id_mix_corte = 1"), 1);
    // One lost connection, one reconnect: the repeated update above made it without the test
    // opening the session again.
    EXPECT_EQ(korva::dataset::pgCursorCounts(a->db.connection()).reconnected, 1u);
}

TEST_F(PgDriver, ThePasswordOfTheSettingsNeverReachesAMessage) {
    Database db("Pg_Wrong");
    // The server is the real test server, but the database name does not exist on it, so open()
    // fails. pgTestServer() can be dereferenced here because SetUp skips the test when it is
    // empty.
    db.setParams({"SERVER NAME=" + korva::testsupport::pgUriFor(*korva::testsupport::pgTestServer(), "nao_existe_db"),
                  "USER NAME=korva_test", "PASSWORD=SEGREDO_DA_PLANTA"});
    std::string message;
    try {
        db.open();
    } catch (const DatabaseError& e) {
        message = e.what();
    }
    // Checked before the password: if open() had succeeded, message would be empty and the search
    // below would pass without proving anything.
    EXPECT_EQ(message.substr(0, 9), "ORA-12154") << message;
    EXPECT_EQ(message.find("SEGREDO_DA_PLANTA"), std::string::npos) << message;
}

}  // namespace
