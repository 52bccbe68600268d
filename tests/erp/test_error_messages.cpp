/*
 * Checks the SQL function that turns technical database errors into texts for users. One test
 * feeds it a table of driver messages and compares the answers; the other walks the schema and
 * requires a stored text for its named constraints. Both use the suite's demo database, because
 * the texts live in its KORVA__ERRO_MENSAGEM table. A NULL answer means that there is no readable
 * text, and the tests keep it apart from an empty one.
 */
#include "erp_fixture.h"

#include <regex>

namespace korva::erp::test {
namespace {

class ErrorMessages : public PlantTest {
protected:
    std::optional<std::string> translate(Connection& db, const std::string& technical) {
        sqlite3_stmt* stmt = nullptr;
        // EXPECT is used because the ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), "SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(?1) MENSAGEM FROM DUAL", -1,
                                     &stmt, nullptr),
                  SQLITE_OK);
        // The message is bound, not pasted into the SQL, because the samples contain quotes and
        // line breaks. SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(stmt, 1, technical.c_str(), -1, SQLITE_TRANSIENT);
        std::optional<std::string> result;
        // SQL NULL stays nullopt instead of becoming an empty string, so a case can tell "no text
        // known" from "an empty text was returned".
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    }
};

struct Case {
    std::string technical;
    // Exact text, or "*" for any readable text (no ORA code in it), or nullopt for NULL.
    std::optional<std::string> expected;
};

TEST_F(ErrorMessages, EveryDriverFormatHasAReadableText) {
    // A duplicate key can be reported by its column list, as here, or by the constraint's name.
    // Both spellings must lead to the same text, with or without surrounding driver lines.
    const std::string origin =
        "ORA-00001: unique constraint (KORVA_PCP.MIX_CORTE_ORIGEM.ID_MIX_CORTE, "
        "KORVA_PCP.MIX_CORTE_ORIGEM.SEQUENCIAL_PRODUTO) violated";
    // Specific texts win over general ones. A repeated product in a mix gets its own sentence,
    // while a repeated primary key gets the generic duplicate text; an unknown check constraint is
    // shown by name. An ORA code counts only at the start of a line's text, so "XORA-00001" gives
    // NULL, and so does an application error with nothing after its code.
    const Case cases[] = {
        {origin, "Este produto já está entre os Produtos Origem deste mix."},
        {"General SQL error.\r\n" + origin + "\r\n", "Este produto já está entre os Produtos Origem deste mix."},
        {"ORA-00001: unique constraint (KORVA_PCP.MIX_CORTE_DERIVADO.ID_MIX_CORTE, "
         "KORVA_PCP.MIX_CORTE_DERIVADO.SEQUENCIAL_PRODUTO) violated",
         "Este produto já está entre os Produtos Derivados deste mix."},
        {"ORA-00001: unique constraint (KORVA_PCP.UK_MIX_CORTE_ORIGEM_PRODUTO) violated",
         "Este produto já está entre os Produtos Origem deste mix."},
        {"ORA-00001: unique constraint (KORVA_PCP.MIX_CORTE_DERIVADO.ID_MIX_CORTE_DERIVADO) violated",
         "Registro duplicado: já existe um registro com estes dados."},
        {"ORA-01400: cannot insert NULL into (\"KORVA_PCP\".\"MIX_CORTE\".\"DESCRICAO\")",
         "Informe a descrição do mix de corte."},
        {"ORA-01400: cannot insert NULL into (\"KORVA_PCP\".\"MIX_CORTE_ORIGEM\".\"SEQUENCIAL_PRODUTO\")",
         "O campo SEQUENCIAL_PRODUTO é de preenchimento obrigatório."},
        {"ORA-02290: check constraint (KORVA_PCP.CK_MIX_CORTE_DERIVADO_PERCENTUAL) violated",
         "O percentual do peso de entrada não pode ser negativo."},
        {"ORA-02290: check constraint (KORVA_PCP.CK_QUALQUER) violated",
         "O valor informado não é permitido (regra CK_QUALQUER)."},
        {"ORA-02291: integrity constraint violated - parent key not found", "*"},
        {"ORA-02292: integrity constraint violated - child record found", "*"},
        {"ORA-02289: sequence does not exist", "*"},
        {"ORA-03114: not connected to ORACLE", "*"},
        {"ORA-00942: table or view does not exist", "*"},
        {"ORA-00904: invalid identifier", "*"},
        {"ORA-00904: \"X\".\"NOME\": invalid identifier", "*"},
        {"ORA-01979: missing or invalid password for role 'KORVA_USER'", "*"},
        {"ORA-01924: role not granted or does not exist", "*"},
        // Application errors: the text they were raised with, without the trace.
        {"ORA-20001: Mix sem produtos derivados.\nORA-06512: at line 1", "Mix sem produtos derivados."},
        {"ORA-20999: Primeira linha\nSegunda linha", "Primeira linha\nSegunda linha"},
        // The first line the ERP knows wins over an unknown one before it.
        {"ORA-12345: some driver error\nORA-02292: integrity constraint violated - child record found", "*"},
        // The engine's own faults: disk full, a read-only file, another writer holding the lock.
        {"ORA-01653: the database file cannot grow: the disk is full (database or disk is full)", "*"},
        {"ORA-01114: IO error writing to the database file (disk I/O error)", "*"},
        {"ORA-01115: IO error reading from the database file (disk I/O error)", "*"},
        {"ORA-16000: database open for read-only access", "*"},
        {"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired", "*"},
        {"ORA-03113: end-of-file on communication channel (disk I/O error)", "*"},
        {"ORA-00600: internal error in the embedded database: out of memory", std::nullopt},
        {"ORA-12899: value too large for column", std::nullopt},
        {"ORA-20001: ", std::nullopt},
        {"Access violation at address 0040A1B2", std::nullopt},
        {"XORA-00001: not an Oracle line", std::nullopt},
        {"", std::nullopt},
    };
    Connection db(path());
    for (const auto& c : cases) {
        auto text = translate(db, c.technical);
        if (!c.expected) {
            EXPECT_EQ(text, std::nullopt) << c.technical;
        } else if (*c.expected == "*") {
            // ASSERT stops the test here, since the next two checks dereference the optional.
            ASSERT_TRUE(text) << c.technical;
            EXPECT_FALSE(text->empty()) << c.technical;
            // A readable text must not just hand the technical code back to the user.
            EXPECT_EQ(text->find("ORA-"), std::string::npos) << c.technical << " -> " << *text;
        } else {
            EXPECT_EQ(text, c.expected) << c.technical;
        }
    }
    // translate takes a string and can't pass NULL, so this case is written as a literal in the
    // SQL.
    EXPECT_EQ(db.text("SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(NULL)"), std::nullopt);
}

// A constraint added to the schema without a text would show users the
// generic wording; keep the two in step.
TEST_F(ErrorMessages, EveryNamedConstraintOfTheSchemaHasItsOwnText) {
    Connection db(path());
    sqlite3_stmt* stmt = nullptr;
    // sqlite_master holds the CREATE statement of tables and indexes. The indexes SQLite makes by
    // itself have a NULL sql and are left out.
    ASSERT_EQ(
        sqlite3_prepare_v2(db.get(), "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL", -1, &stmt, nullptr),
        SQLITE_OK);
    // Matches the schema's text, not its meaning: a constraint has to be written as CONSTRAINT
    // CK_name CHECK with single spaces to be found. Group 1 is the bare name, the key used in the
    // message table.
    std::regex check(R"(CONSTRAINT (CK_\w+) CHECK)");
    int constraints = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        // The count goes up in the loop header, so constraints skipped by the continue below are
        // counted as well.
        for (std::sregex_iterator it(sql.begin(), sql.end(), check), end; it != end; ++it, ++constraints) {
            if (name == "KORVA__USUARIO_DIREITO") continue;  // maintained by the ERP's own screens
            // Exactly one row is required: 0 means the constraint has no text, 2 would make the
            // choice between texts ambiguous. 2290 is the number in ORA-02290, the check
            // constraint error.
            EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA__ERRO_MENSAGEM WHERE CODIGO_ERRO = 2290 AND OBJETO = '" +
                                 (*it)[1].str() + "'"),
                      1)
                << (*it)[1];
        }
        // Unique indexes are recognised by the name of their sqlite_master row, so they need no
        // regex. rfind at position 0 tests the prefix.
        if (name.rfind("UK_", 0) == 0 && name != "UK_ERRO_MENSAGEM") {
            // Unique constraints are stored with their owner in front, so the pattern accepts
            // anything that ends in a dot and the name, such as
            // KORVA_PCP.UK_MIX_CORTE_ORIGEM_PRODUTO.
            EXPECT_EQ(db.integer("SELECT COUNT(*) FROM KORVA__ERRO_MENSAGEM WHERE CODIGO_ERRO = 1"
                                 " AND OBJETO LIKE '%.' || '" +
                                 name + "'"),
                      1)
                << name;
        }
    }
    sqlite3_finalize(stmt);
    // Guards the loop itself: if the pattern stopped matching the schema's wording, the check
    // constraint part would otherwise pass without checking anything.
    EXPECT_GT(constraints, 0);
}

}  // namespace
}  // namespace korva::erp::test
