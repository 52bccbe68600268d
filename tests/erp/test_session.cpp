/*
 * Exercises the SQL functions that stand in for database packages, calling them through ordinary
 * SELECT statements. The tests open two connections to the same file where they must tell state
 * held by a connection (company, NLS flag, session rows, enabled role) from data stored in the
 * file. The rights and accounting tests go on to check functions whose results depend on rows:
 * session rows name the user and screen, pending rows feed the published table. In the helpers'
 * results a SQL NULL appears as nullopt, and error() hands back the message of the failed
 * statement.
 */
#include "erp_fixture.h"

#include "korva/erp/erp.h"

#include <fstream>

namespace korva::erp::test {
namespace {

class Session : public PlantTest {};

TEST_F(Session, CompanyIsKeptPerConnectionStartingAtOne) {
    Connection a(path()), b(path());
    EXPECT_EQ(a.integer("SELECT KORVA__PKG_KORVA__GET_EMPRESA()"), 1);
    // The argument is a real, yet the next query reads back the integer 2, so a whole number in
    // floating form must be accepted. The setter itself yields NULL, which the helper turns into
    // nullopt.
    EXPECT_EQ(a.text("SELECT KORVA__PKG_KORVA__SET_EMPRESA(2.0)"), std::nullopt);
    // The same function in lower case and with FROM DUAL: both spellings must reach the value that
    // connection a has just set.
    EXPECT_EQ(a.integer("SELECT korva__pkg_korva__get_empresa() FROM DUAL"), 2);
    EXPECT_EQ(b.integer("SELECT KORVA__PKG_KORVA__GET_EMPRESA()"), 1);
    EXPECT_EQ(a.text("SELECT LOGOTIPO IS NOT NULL FROM KORVA_FIS__EMPRESA"
                     " WHERE CODIGO_EMPRESA = KORVA__PKG_KORVA__GET_EMPRESA()"),
              "1");
    auto failure = a.error("SELECT KORVA__PKG_KORVA__SET_EMPRESA('DOIS')");
    ASSERT_TRUE(failure);
    // rfind with position 0 can match at the start alone, so this is a "starts with" test; the
    // rest of the message is left open.
    EXPECT_EQ(failure->rfind("ORA-01722", 0), 0u) << *failure;
    // The refused 'DOIS' must not disturb the company set earlier: it is still 2, neither reset to
    // 1 nor cleared.
    EXPECT_EQ(a.integer("SELECT KORVA__PKG_KORVA__GET_EMPRESA()"), 2);
}

TEST_F(Session, NlsParametersAreRecordedPerConnection) {
    Connection a(path()), b(path());
    EXPECT_EQ(a.integer("SELECT KORVA__SESSION_INFO('NLS_PARAMETERS')"), 0);
    a.exec("SELECT KORVA__SET_NLS_PARAMETERS()");
    EXPECT_EQ(a.integer("SELECT KORVA__SESSION_INFO('NLS_PARAMETERS')"), 1);
    EXPECT_EQ(b.integer("SELECT KORVA__SESSION_INFO('NLS_PARAMETERS')"), 0);
}

TEST_F(Session, SessionTableIsPrivateToItsConnection) {
    Connection a(path()), b(path());
    a.exec("INSERT INTO KORVA__KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '2', 1)");
    EXPECT_EQ(a.integer("SELECT COUNT(*) FROM KORVA__KORVA_SESSION"), 1);
    EXPECT_EQ(b.integer("SELECT COUNT(*) FROM KORVA__KORVA_SESSION"), 0);
    // sqlite_master lists the objects of the main file and leaves out temporary ones, so 0 here
    // together with a successful INSERT above means that the table lives outside the file.
    EXPECT_EQ(a.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVA__KORVA_SESSION'"), 0)
        << "the session table must not be a shared table of the file";
}

TEST(SessionOnFilesWithoutSchema, NewFileOpensWithSessionAndStaysEmpty) {
    TempDir dir;
    auto path = (dir.path() / "new.db").string();
    Connection db(path);
    EXPECT_EQ(db.integer("SELECT KORVA__PKG_KORVA__GET_EMPRESA()"), 1);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA__KORVA_SESSION"), 0);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM sqlite_master"), 0);
    // Nothing was written to the main file: its page size can still be chosen.
    db.exec("PRAGMA page_size = 8192; CREATE TABLE T (X)");
    EXPECT_EQ(db.integer("PRAGMA page_size"), 8192);
    auto failure = db.error("SELECT KORVA__PKG_KORVA__GET_NO_INSERT()");
    ASSERT_TRUE(failure);
    // The function is registered even here, so the failure has to come from the table it looks up
    // and not from an unknown function name.
    EXPECT_NE(failure->find("no such table"), std::string::npos) << *failure;
}

TEST(SessionOnFilesWithoutSchema, AFileThatIsNoDatabaseStillOpensAndFailsOnUse) {
    TempDir dir;
    auto path = (dir.path() / "notes.txt").string();
    // 4096 bytes of 'x' give a file that is not empty but lacks the SQLite header. An empty file
    // would be accepted as a new database and the test would prove nothing.
    std::ofstream(path) << std::string(4096, 'x');
    install();
    sqlite3* db = nullptr;
    // SQLite reads the header lazily, so opening succeeds and the first statement reports
    // SQLITE_NOTADB. Whatever session setup runs at opening must not turn that into a failed open.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close(db);
}

class Role : public PlantTest {};

TEST_F(Role, RightPasswordEnablesTheRoleInThisConnectionOnly) {
    Connection a(path()), b(path());
    EXPECT_EQ(a.text("SELECT KORVA__SESSION_INFO('ROLE')"), std::nullopt);
    // Three accepted spellings: plain, lower case with surplus blanks, and the password in double
    // quotes.
    for (const std::string& clause :
         {"KORVA_USER IDENTIFIED BY " + rolePassword(), "  korva_user identified by  " + rolePassword() + " ",
          "KORVA_USER IDENTIFIED BY \"" + rolePassword() + "\""}) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(a.get(), "SELECT SYS__DBMS_SESSION__SET_ROLE(?1)", -1, &stmt, nullptr), SQLITE_OK);
        // Binding spares the clause from being quoted inside the SQL text, which matters for the
        // spelling with double quotes. SQLITE_TRANSIENT makes SQLite take its own copy of the
        // text.
        sqlite3_bind_text(stmt, 1, clause.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sqlite3_errmsg(a.get());
        // A refusal would surface as an error from sqlite3_step, so success is a row holding NULL.
        EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_NULL);
        sqlite3_finalize(stmt);
    }
    EXPECT_EQ(a.text("SELECT KORVA__SESSION_INFO('ROLE')"), "KORVA_USER");
    EXPECT_EQ(b.text("SELECT KORVA__SESSION_INFO('ROLE')"), std::nullopt);
}

TEST_F(Role, WrongOrMissingPasswordIsRefusedWithoutRepeatingIt) {
    Connection db(path());
    // One character changed, to one the alphabet of the password holds too.
    std::string wrong = rolePassword();
    wrong[0] = wrong[0] == 'X' ? 'Y' : 'X';
    // In order: one character changed, one too many, cut short, password left out, keywords left
    // out, role name alone. The cut one counts as wrong only while the real password is longer
    // than 28 characters.
    const std::string clauses[] = {
        "KORVA_USER IDENTIFIED BY " + wrong,
        "KORVA_USER IDENTIFIED BY " + rolePassword() + "X",
        "KORVA_USER IDENTIFIED BY " + rolePassword().substr(0, 28),
        "KORVA_USER IDENTIFIED BY",
        "KORVA_USER " + rolePassword(),
        "KORVA_USER",
    };
    for (const auto& clause : clauses) {
        auto failure = db.error("SELECT SYS__DBMS_SESSION__SET_ROLE('" + clause + "')");
        ASSERT_TRUE(failure) << clause;
        // Comparing the whole message, not a part, also shows that nothing of the clause is echoed
        // and that the six mistakes cannot be told apart.
        EXPECT_EQ(*failure, "ORA-01979: missing or invalid password for role 'KORVA_USER'");
    }
    // Here the password sits where the role name belongs. A message that quotes the unknown role
    // would leak it, hence the search for the password in the text.
    auto otherRole = db.error("SELECT SYS__DBMS_SESSION__SET_ROLE('" + rolePassword() + " IDENTIFIED BY x')");
    ASSERT_TRUE(otherRole);
    EXPECT_EQ(otherRole->find(rolePassword()), std::string::npos) << *otherRole;
    EXPECT_EQ(db.text("SELECT KORVA__SESSION_INFO('ROLE')"), std::nullopt);
}

TEST_F(Role, PasswordIsStoredOnlyAsASaltedHash) {
    Connection db(path());
    // VALUE is folded to upper case before the search, so this finds a password that has no
    // lower-case letters itself.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_SERVER_SETTINGS WHERE INSTR(UPPER(VALUE), '" + rolePassword() +
                         "') > 0"),
              0);
    auto stored = db.text("SELECT VALUE FROM KORVA_SERVER_SETTINGS WHERE NAME = 'KORVA_USER_PASSWORD_HASH'");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rfind("pbkdf2-sha256$", 0), 0u);

    // Same password, new hash: the salt differs; the role still opens.
    setRolePassword(db.get(), rolePassword());
    EXPECT_NE(db.text("SELECT VALUE FROM KORVA_SERVER_SETTINGS WHERE NAME = 'KORVA_USER_PASSWORD_HASH'"), stored);
    db.exec("SELECT SYS__DBMS_SESSION__SET_ROLE('KORVA_USER IDENTIFIED BY " + rolePassword() + "')");
}

class Rights : public PlantTest {};

TEST_F(Rights, FollowTheUserAndScreenNamedInTheSession) {
    // The flags are negative: 1 means the action is denied, 0 that it is granted. OPERADOR with 0,
    // 0, 1 may insert and update but not delete.
    struct Case {
        const char* user;    // nullptr: no USUARIO row
        const char* screen;  // nullptr: no TELA row
        int noInsert, noUpdate, noDelete;
    };
    const Case cases[] = {
        {"ADMIN", "F_MixCorte", 0, 0, 0},
        {"admin", "F_MIXCORTE", 0, 0, 0},
        {"OPERADOR", "F_MixCorte", 0, 0, 1},
        {"CONSULTA", "F_MixCorte", 1, 1, 1},
        {"ADMIN", "F_TesteCadastro", 0, 0, 0},
        {"OPERADOR", "F_TesteCadastro", 0, 0, 1},
        {"CONSULTA", "F_TesteCadastro", 1, 1, 1},
        // Nobody is granted what the rights table does not grant.
        {"VISITANTE", "F_MixCorte", 1, 1, 1},
        {"ADMIN", "F_OutraTela", 1, 1, 1},
        {"ADMIN", nullptr, 1, 1, 1},
        {nullptr, nullptr, 1, 1, 1},
    };
    Connection db(path());
    for (const auto& c : cases) {
        // One connection serves all cases, so the rows of the previous case must go first;
        // otherwise the cases without a user or screen would inherit the last ones.
        db.exec("DELETE FROM KORVA__KORVA_SESSION");
        if (c.user)
            db.exec(std::string("INSERT INTO KORVA__KORVA_SESSION (NAME, C_VALUE) VALUES ('USUARIO', '") + c.user +
                    "')");
        if (c.screen)
            db.exec(std::string("INSERT INTO KORVA__KORVA_SESSION (NAME, C_VALUE) VALUES ('TELA', '") + c.screen +
                    "')");
        // Joining the flags gives one text per case, such as "001" for OPERADOR, and a single
        // comparison covers the three functions.
        auto flags = db.text(
            "SELECT KORVA__PKG_KORVA__GET_NO_INSERT() || KORVA__PKG_KORVA__GET_NO_UPDATE()"
            " || KORVA__PKG_KORVA__GET_NO_DELETE()");
        EXPECT_EQ(flags, std::to_string(c.noInsert) + std::to_string(c.noUpdate) + std::to_string(c.noDelete))
            << (c.user ? c.user : "(no user)") << " on " << (c.screen ? c.screen : "(no screen)");
    }
}

class Accounting : public PlantTest {};

TEST_F(Accounting, GravaPublishesPendingRowsAndZeraClearsThem) {
    Connection db(path());
    db.exec(
        "INSERT INTO KORVA_FIS__INCONSISTENCIA_PENDENTE"
        " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES"
        " (1, '2026-12-14 00:00:00', 1501, 'NOTA FISCAL', '000123', 'Conta contábil não informada'),"
        " (1, '2026-12-14 00:00:00', 1502, 'DUPLICATA', '000124', 'Centro de custo inativo')");
    const std::string count = "SELECT COUNT(*) FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO";

    // As the adapter sends a one-procedure block: a SELECT under a savepoint.
    db.exec("SAVEPOINT BLOCO; SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA(); RELEASE BLOCO");
    // RELEASE of the outermost savepoint commits, so both pending rows are published and stored by
    // now.
    EXPECT_EQ(db.integer(count), 2);
    EXPECT_EQ(db.text("SELECT DESCRICAO_ERRO FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE = 1502"),
              "Centro de custo inativo");
    // And on its own, in autocommit; a second run does not duplicate.
    EXPECT_EQ(db.text("SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"), std::nullopt);
    // The pending rows are still there on the second run, yet the count stays 2 and does not
    // become 4.
    EXPECT_EQ(db.integer(count), 2);
    Connection other(path());
    EXPECT_EQ(other.integer(count), 2) << "the rows must be committed";

    // The DELETE empties the published table in the same block, so the 0 after the next GRAVA call
    // means that it found nothing pending to publish.
    db.exec(
        "SAVEPOINT BLOCO; SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA();"
        " DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO; RELEASE BLOCO");
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA_FIS__INCONSISTENCIA_PENDENTE"), 0);
    db.exec("SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(db.integer(count), 0);
}

}  // namespace
}  // namespace korva::erp::test
