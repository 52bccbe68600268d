// Oracle text in, engine text out, for the constructs whose rewriting can be
// judged by reading it.

#include <gtest/gtest.h>

#include "korva/sql/oracle_adapter.h"
#include "case_name.h"

using korva::sql::Catalogue;
using korva::sql::Dialect;
using korva::sql::translate;
using korva::sql::TranslationError;

namespace {

// Builds a fresh value on each call, so a test can extend its copy without touching the others. No
// tables are listed, and table names the catalogue does not know, such as T, still translate. The
// kind of an object matters: a Function may stand in an expression and a Procedure as a statement
// of a block, and the Constructs cases below expect an error for either one used the other way
// round.
Catalogue catalogue() {
    Catalogue c;
    c.schemas = {"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS"};
    c.objects = {
        {"KORVA.PKG_KORVA.GET_EMPRESA", Catalogue::Kind::Function},
        {"KORVA.PKG_KORVA.SET_EMPRESA", Catalogue::Kind::Procedure},
        {"KORVA.PKG_ERRO.MENSAGEM_ERRO", Catalogue::Kind::Function},
        {"KORVA.SET_NLS_PARAMETERS", Catalogue::Kind::Procedure},
        {"KORVA.GET_VERSAO", Catalogue::Kind::Function},
        {"KORVA_PCP.SQ_MIX_CORTE", Catalogue::Kind::Sequence},
    };
    return c;
}

// Checks that the text gave exactly one statement and returns its engine text. EXPECT is used
// because a fatal ASSERT cannot return from a function with a result; the empty check then keeps
// the index in bounds, and the caller's comparison fails as well.
std::string sqlite(std::string_view oracle) {
    const auto t = translate(oracle, catalogue(), Dialect::SQLite);
    EXPECT_EQ(t.statements.size(), 1u) << oracle;
    return t.statements.empty() ? std::string() : t.statements[0].text;
}

// Same contract as sqlite(), for the other dialect: one statement expected, an empty string when
// there is none.
std::string postgres(std::string_view oracle) {
    const auto t = translate(oracle, catalogue(), Dialect::PostgreSQL);
    EXPECT_EQ(t.statements.size(), 1u) << oracle;
    return t.statements.empty() ? std::string() : t.statements[0].text;
}

// One row of a text-to-text table. The oracle member is also handed to namedBy, which supplies the
// test names, and GoogleTest needs those to be unique within one instantiation, so no two rows of
// a table should share the same text.
struct Case {
    const char* oracle;
    const char* expected;
};

class SqliteText : public ::testing::TestWithParam<Case> {};

TEST_P(SqliteText, Translates) { EXPECT_EQ(sqlite(GetParam().oracle), GetParam().expected); }

// Unquoted names fold to upper case and a schema is joined to its object with two underscores,
// while quoted names keep their case. A plain column gets an explicit alias so the result column
// carries Oracle's name; literals and stars get none. Without a table alias, a qualifier such as
// mix_corte must become the full engine name, the only name that table has in the query. KEY is
// quoted because it is an SQLite keyword.
INSTANTIATE_TEST_SUITE_P(
    Names, SqliteText,
    ::testing::Values(Case{"select id from korva_pcp.mix_corte", "SELECT ID AS ID FROM KORVA_PCP__MIX_CORTE"},
                      Case{"select p.id from KORVA_PCP.MIX_CORTE p", "SELECT P.ID AS ID FROM KORVA_PCP__MIX_CORTE P"},
                      Case{"select mix_corte.id from korva_pcp.mix_corte",
                           "SELECT KORVA_PCP__MIX_CORTE.ID AS ID FROM KORVA_PCP__MIX_CORTE"},
                      Case{"select korva_pcp.mix_corte.id from korva_pcp.mix_corte",
                           "SELECT KORVA_PCP__MIX_CORTE.ID AS ID FROM KORVA_PCP__MIX_CORTE"},
                      Case{"select p.descricao \"Descrição\" from dual p",
                           "SELECT P.DESCRICAO AS \"Descrição\" FROM DUAL P"},
                      Case{"select \"Código\" from t", "SELECT \"Código\" AS \"Código\" FROM T"},
                      Case{"select x \"a\"\"b\" from t", "SELECT X AS \"a\"\"b\" FROM T"},
                      Case{"select \"order\", key from t", "SELECT \"order\" AS \"order\", \"KEY\" AS \"KEY\" FROM T"},
                      Case{"select i.*, 1 um from t i", "SELECT I.*, 1 AS UM FROM T I"},
                      Case{"select * from korva_fis.empresa", "SELECT * FROM KORVA_FIS__EMPRESA"},
                      Case{"select 1 from sys.dual", "SELECT 1 FROM DUAL"},
                      Case{"select rowid, p.x from t p", "SELECT ROWID AS ROWID, P.X AS X FROM T P"}),
    korva::testsupport::namedBy(&Case::oracle));

// DECODE treats two NULLs as equal, hence IS instead of =. Its arguments after the first go in
// pairs and an odd one left over is the ELSE: in null,'n','','e',a+1,'a','z' the '' counts as NULL
// and 'z' is the default. A string compared with a number is converted explicitly, as SQLite would
// otherwise order 1 before 'abc' by type alone. Division goes through a function since SQLite
// truncates 1/2 to 0. The space in - -1 must survive, or the text would start a comment.
INSTANTIATE_TEST_SUITE_P(
    Functions, SqliteText,
    ::testing::Values(
        Case{"select nvl(a,0) from dual", "SELECT COALESCE(A, 0) FROM DUAL"},
        Case{"select decode(t,'P','Produto','M','Misto') x from dual",
             "SELECT CASE WHEN T IS 'P' THEN 'Produto' WHEN T IS 'M' THEN 'Misto' END AS X FROM DUAL"},
        Case{"select decode(t,null,'n','', 'e', a+1, 'a', 'z') from dual",
             "SELECT CASE WHEN T IS NULL THEN 'n' WHEN T IS NULL THEN 'e' WHEN T IS (A + 1) THEN 'a' "
             "ELSE 'z' END FROM DUAL"},
        Case{"select decode(a+b, 1, 2) from dual", "SELECT CASE WHEN (A + B) IS 1 THEN 2 END FROM DUAL"},
        Case{"select nvl2(a, 1, 2) from dual", "SELECT CASE WHEN A IS NOT NULL THEN 1 ELSE 2 END FROM DUAL"},
        Case{"select rpad(' ',2) conector from dual where 1 = 0",
             "SELECT RPAD(' ', 2) AS CONECTOR FROM DUAL WHERE 1 = 0"},
        Case{"select substr(d, 1, 250) descricao from t", "SELECT KORVA_SUBSTR(D, 1, 250) AS DESCRICAO FROM T"},
        Case{"select Upper(\"Descrição\"), lower(x) from t", "SELECT UPPER(\"Descrição\"), LOWER(X) FROM T"},
        Case{"select to_date('28/02/2026', 'DD-MM-YYYY') from dual",
             "SELECT KORVA_TO_DATE('28/02/2026', 'DD-MM-YYYY') FROM DUAL"},
        Case{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT KORVA_SYSDATE() AS \"Data\" FROM DUAL"},
        Case{"select trim(x) from t", "SELECT NULLIF(TRIM(X), '') FROM T"},
        Case{"select count(*), count(distinct x), max(y) from t", "SELECT COUNT(*), COUNT(DISTINCT X), MAX(Y) FROM T"},
        Case{"select a || b || 'c' from t", "SELECT KORVA_CONCAT(A, B, 'c') FROM T"},
        Case{"select (a || b) || c from t", "SELECT KORVA_CONCAT((KORVA_CONCAT(A, B)), C) FROM T"},
        Case{"select a + b || c from t", "SELECT KORVA_CONCAT(A + B, C) FROM T"},
        Case{"select - -1, -(-a) from dual", "SELECT - -1, -(-A) FROM DUAL"},
        Case{"select a * b / c, a / b * c from t", "SELECT KORVA_DIVIDE(A * B, C), KORVA_DIVIDE(A, B) * C FROM T"},
        Case{"select 1 x from dual where 1 < 'abc' and 'x' || 'y' = 2 and 3 in ('1', 2) and 4 between 'a' and 5",
             "SELECT 1 AS X FROM DUAL WHERE 1 < KORVA_TO_NUMBER('abc') AND KORVA_TO_NUMBER(KORVA_CONCAT('x', 'y')) = 2 "
             "AND 3 IN (KORVA_TO_NUMBER('1'), 2) AND 4 BETWEEN KORVA_TO_NUMBER('a') AND 5"},
        Case{"select '' descricao, x from t where y = ''", "SELECT NULL AS DESCRICAO, X AS X FROM T WHERE Y = NULL"},
        Case{"select case when a = 1 then 'x' else 'y' end k from t",
             "SELECT CASE WHEN A = 1 THEN 'x' ELSE 'y' END AS K FROM T"}),
    korva::testsupport::namedBy(&Case::oracle));

// A function written without brackets gains an empty pair, since SQLite would read the bare name
// as a column. NEXTVAL becomes a function call with the dotted Oracle name as a string, and a
// sequence absent from the catalogue still translates, so this step does not report it. A
// procedure call in a block turns into a SELECT of the function that stands for it.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, SqliteText,
    ::testing::Values(
        Case{"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual",
             "SELECT KORVA__PKG_KORVA__GET_EMPRESA() AS EMPRESA FROM DUAL"},
        Case{"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual",
             "SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(?1) AS MENSAGEM FROM DUAL"},
        Case{"select korva.get_versao v from dual", "SELECT KORVA__GET_VERSAO() AS V FROM DUAL"},
        Case{"SELECT KORVA_PCP.SQ_MIX_CORTE.NEXTVAL SEQUENCIAL FROM DUAL",
             "SELECT KORVA_NEXTVAL('KORVA_PCP.SQ_MIX_CORTE') AS SEQUENCIAL FROM DUAL"},
        Case{"select korva_pcp.sq_inexistente.nextval from dual",
             "SELECT KORVA_NEXTVAL('KORVA_PCP.SQ_INEXISTENTE') FROM DUAL"},
        // Hostile names stay names: the quote of a sequence name is doubled
        // inside the literal, a procedure name is one quoted identifier.
        Case{"select \"x')||(select korva_nextval('KORVA_PCP.SQ_MIX_CORTE'))||('\".nextval from dual",
             "SELECT KORVA_NEXTVAL('x'')||(select korva_nextval(''KORVA_PCP.SQ_MIX_CORTE''))||(''') FROM DUAL"},
        Case{"BEGIN KORVA.\"X(); DELETE FROM KORVA_PCP__MIX_CORTE; --\"; END;",
             "SELECT \"KORVA__X(); DELETE FROM KORVA_PCP__MIX_CORTE; --\"()"},
        Case{"BEGIN KORVA.\"P\"\"Q\"(1); END;", "SELECT \"KORVA__P\"\"Q\"(1)"}),
    korva::testsupport::namedBy(&Case::oracle));

// Oracle sorts NULLs last ascending and first descending, while SQLite takes them as the smallest
// value, so each ORDER BY key gets an explicit NULLS clause unless the text already has one.
// SQLite accepts no qualifier on the left of SET, so x.a becomes A there but X.B stays in the
// WHERE. Binds are numbered by name regardless of case: :x, :X, :y give ?1, ?1, ?2.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqliteText,
    ::testing::Values(
        Case{"delete korva.korva_session where name like '*BDE*%'",
             "DELETE FROM KORVA__KORVA_SESSION WHERE NAME LIKE '*BDE*%'"},
        Case{"update t x set x.a = 1 where x.b = 2", "UPDATE T AS X SET A = 1 WHERE X.B = 2"},
        Case{"insert into korva_pcp.mix_corte (id, d) values (:id, :D)",
             "INSERT INTO KORVA_PCP__MIX_CORTE (ID, D) VALUES (?1, ?2)"},
        Case{"select a from t where b = :x or c = :X or d = :y",
             "SELECT A AS A FROM T WHERE B = ?1 OR C = ?1 OR D = ?2"},
        Case{"select a from t where b in (1, 2) and c not between 1 and 2 and d is not null and e not like 'x%' "
             "escape '\\'",
             "SELECT A AS A FROM T WHERE B IN (1, 2) AND C NOT BETWEEN 1 AND 2 AND D IS NOT NULL AND E NOT LIKE "
             "'x%' ESCAPE '\\'"},
        Case{"select a from t where b != 1 and c ^= 2", "SELECT A AS A FROM T WHERE B <> 1 AND C <> 2"},
        Case{"select a from t minus select a from u", "SELECT A AS A FROM T EXCEPT SELECT A AS A FROM U"},
        Case{"select a, b from t order by a, b desc, 2 nulls first",
             "SELECT A AS A, B AS B FROM T ORDER BY A NULLS LAST, B DESC NULLS FIRST, 2 NULLS FIRST"},
        Case{"select 1 x from dual union select 2 from dual order by 1",
             "SELECT 1 AS X FROM DUAL UNION SELECT 2 FROM DUAL ORDER BY 1 NULLS LAST"},
        Case{"select a from (select a from t order by a desc) /* Clausula WHERE */ where a > 1",
             "SELECT A AS A FROM (SELECT A AS A FROM T ORDER BY A DESC NULLS FIRST) WHERE A > 1"}),
    korva::testsupport::namedBy(&Case::oracle));

// Conditions marked (+) move from WHERE into the ON of a LEFT JOIN, and the tables are reordered
// so that each one follows those its condition uses: from d, c, a with d depending on c and c on a
// comes out as A, C, D. A constant test such as c.ativo(+) = 1 must go to the ON too, because in
// the WHERE it would discard the rows of A that have no match. Unmarked conditions stay in the
// WHERE, an OR among them included.
INSTANTIATE_TEST_SUITE_P(
    OuterJoin, SqliteText,
    ::testing::Values(
        Case{"select a.x from a, b, c where c.id(+) = a.id and b.id = a.id",
             "SELECT A.X AS X FROM A JOIN B LEFT JOIN C ON C.ID = A.ID WHERE B.ID = A.ID"},
        Case{"select a.x from c, a where c.id(+) = a.id and c.ativo(+) = 1",
             "SELECT A.X AS X FROM A LEFT JOIN C ON C.ID = A.ID AND C.ATIVO = 1"},
        Case{"select a.x from d, c, a where d.id(+) = c.d_id and c.id(+) = a.id and a.k = 1",
             "SELECT A.X AS X FROM A LEFT JOIN C ON C.ID = A.ID LEFT JOIN D ON D.ID = C.D_ID WHERE A.K = 1"},
        Case{"select a.x from a left outer join b on b.id = a.id inner join c on c.id = b.id cross join d",
             "SELECT A.X AS X FROM A LEFT JOIN B ON B.ID = A.ID JOIN C ON C.ID = B.ID JOIN D"},
        Case{"select a.x from a, (select id from b) s where s.id(+) = a.id and (a.k = 1 or a.k = 2)",
             "SELECT A.X AS X FROM A LEFT JOIN (SELECT ID AS ID FROM B) S ON S.ID = A.ID WHERE (A.K = 1 OR A.K = 2)"},
        Case{"select a.x from a, c where (c.id(+) = a.id)", "SELECT A.X AS X FROM A LEFT JOIN C ON C.ID = A.ID"},
        Case{"select a.x from a, korva_pcp.modelo_pallet where modelo_pallet.id(+) = a.id",
             "SELECT A.X AS X FROM A LEFT JOIN KORVA_PCP__MODELO_PALLET ON KORVA_PCP__MODELO_PALLET.ID = A.ID"}),
    korva::testsupport::namedBy(&Case::oracle));

TEST(LiteralsAndComments, PassThroughUntouched) {
    // Holds a doubled quote, both comment openers, something shaped like a bind and non-ASCII
    // letters, so a scanner that looks inside literals would change it or find a parameter in it.
    const std::string literal = "'it''s -- not /* a comment */ :x nor ação'";
    EXPECT_EQ(sqlite("select " + literal + " s from dual"), "SELECT " + literal + " AS S FROM DUAL");
    EXPECT_EQ(sqlite("select a -- trailing :p\n, b /* :q ; */ from t"), "SELECT A AS A, B AS B FROM T");
    EXPECT_EQ(sqlite("SELECT * FROM (\nselect a from t\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"),
              "SELECT * FROM (SELECT A AS A FROM T)");
    // A text of nothing but a comment is valid and yields no statement. It calls translate
    // directly because sqlite() expects exactly one.
    EXPECT_TRUE(translate("/* inserido para permitir alterar */", catalogue(), Dialect::SQLite).statements.empty());
}

// Numbers follow the first use in the text, not the spelling: :Novo is 1, :1 is 2, :OLD_a is 3,
// and :novo falls back on 1. The params list is in that order, so its entry i belongs to ?(i+1).
TEST(Parameters, NumberedByFirstUseAndNamedInUpperCase) {
    const auto t =
        translate("update t set a = :Novo, b = :1 where a = :OLD_a and c = :novo", catalogue(), Dialect::SQLite);
    ASSERT_EQ(t.statements.size(), 1u);
    EXPECT_EQ(t.statements[0].text, "UPDATE T SET A = ?1, B = ?2 WHERE A = ?3 AND C = ?1");
    EXPECT_EQ(t.statements[0].params, (std::vector<std::string>{"NOVO", "1", "OLD_A"}));
    // Unlike params above, parameterNames keeps the spelling of the first use. The :no inside the
    // literal and the :dois in the comment are not binds, and the comment ends at the newline, so
    // :1 after it still counts.
    EXPECT_EQ(korva::sql::parameterNames("select ':no' from t where a = :Um and b = :um -- :dois\n and c = :1"),
              (std::vector<std::string>{"Um", "1"}));
}

// The first call is not in the catalogue's objects yet translates, its schema KORVA_FIS being
// listed; PACOTE.PROC, whose first part is no schema, is among the rejected texts below. The two
// statements keep their order in the block.
TEST(Blocks, EachStatementOfTheBlockIsTranslated) {
    const auto t = translate(
        "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
        "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
        catalogue(), Dialect::SQLite);
    EXPECT_TRUE(t.block);
    ASSERT_EQ(t.statements.size(), 2u);
    EXPECT_EQ(t.statements[0].text, "SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
    EXPECT_EQ(t.statements[1].text, "DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO");

    const auto call = translate("BEGIN\n  KORVA.PKG_KORVA.SET_EMPRESA(:empresa);\nEND;", catalogue(), Dialect::SQLite);
    ASSERT_EQ(call.statements.size(), 1u);
    EXPECT_EQ(call.statements[0].text, "SELECT KORVA__PKG_KORVA__SET_EMPRESA(?1)");
    EXPECT_EQ(call.statements[0].params, std::vector<std::string>{"EMPRESA"});
    // The flag tells a block from a plain statement even when both hold a single statement.
    EXPECT_FALSE(translate("select 1 from dual", catalogue(), Dialect::SQLite).block);
}

struct Bad {
    const char* oracle;
    const char* named;  // the message must name this
};

class Unsupported : public ::testing::TestWithParam<Bad> {};

// Catches the exception by hand because the message matters as well as the type. Only a
// TranslationError is caught here; GoogleTest reports another kind of exception as a failure of
// the case.
TEST_P(Unsupported, RaisesNamingTheConstruct) {
    try {
        translate(GetParam().oracle, catalogue(), Dialect::SQLite);
        FAIL() << "no error for " << GetParam().oracle;
    } catch (const TranslationError& e) {
        // Looks for a fragment, so the rest of the wording may change as long as the construct is
        // still named.
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Unsupported,
    ::testing::Values(
        Bad{"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF"}, Bad{"BEGIN LOOP NULL; END LOOP; END;", "LOOP"},
        Bad{"DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"}, Bad{"BEGIN x := 1; END;", "assignment"},
        Bad{"BEGIN korva.pkg_korva.get_empresa; END;", "KORVA.PKG_KORVA.GET_EMPRESA"},
        Bad{"BEGIN pacote.proc; END;", "PACOTE.PROC"},
        Bad{"select korva.pkg_korva.nao_existe from dual", "KORVA.PKG_KORVA.NAO_EXISTE"},
        Bad{"select a.b.c from dual", "A.B.C"}, Bad{"select x.f(1) from dual", "X.F"},
        Bad{"select korva.pkg_korva.set_empresa from dual", "KORVA.PKG_KORVA.SET_EMPRESA"},
        Bad{"select to_char(sysdate) from dual", "TO_CHAR"}, Bad{"select rownum from dual", "ROWNUM"},
        Bad{"select level from dual connect by level < 3", "CONNECT BY"},
        Bad{"select a from t for update", "FOR UPDATE"}, Bad{"select row_number() over (order by a) from t", "OVER"},
        Bad{"select a from t, u where t.x(+) = u.x or t.y = 1", "OR"},
        Bad{"select a from t, u where t.x(+) = u.x(+)", "two tables"}, Bad{"select t.x(+) from t", "(+)"},
        Bad{"select korva_pcp.sq_mix_corte.currval from dual", "CURRVAL"}, Bad{"select q'[x]' from dual", "q-quoted"},
        Bad{"select 'abc from dual", "Unterminated string"},
        Bad{"select a from t /* unterminated", "Unterminated comment"}, Bad{"create table x (a number)", "CREATE"},
        Bad{"select 1 from dual; select 2 from dual", "after the end"},
        Bad{"with x as (select 1 from dual) select * from x", "WITH"},
        Bad{"select date '2026-01-01' from dual", "DATE literal"}, Bad{"select a from t@link", "'@'"},
        Bad{"select 1 from dual where 1 = 1 \x01", "byte 0x01"},
        Bad{"select \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" from dual",
            "too long"}),
    korva::testsupport::namedBy(&Bad::oracle));

// A NUL inside the text must reach the message as a visible code, and the
// message as a whole: C strings end at the first NUL.
TEST(Tokenizer, ANulByteIsNamedAndDoesNotCutTheMessage) {
    // The length is passed because the constructor taking only a C string would stop at the NUL.
    // It must match the literal: 24 characters, the NUL counted as one.
    const std::string text("select 'a\0b' x from dual", 24);
    try {
        translate(text, catalogue(), Dialect::SQLite);
        FAIL();
    } catch (const TranslationError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.find('\0'), std::string::npos);
        // Positions count from 1: seven characters for the word select and its space, the quote,
        // the letter a, then the NUL as the tenth.
        EXPECT_NE(m.find("byte 0x00 at position 10"), std::string::npos) << m;
        // The compared prefix is 34 characters long, including the space after the second colon; a
        // changed text needs a changed count.
        EXPECT_EQ(e.oracleMessage().substr(0, 34), "ORA-00900: invalid SQL statement: ");
    }
}

// Text nested far deeper than any statement of the module must end in a
// clear error, not in a stack overflow of the parser or of any later pass.
TEST(Nesting, DeepTextGivesADepthErrorInsteadOfOverflowingTheStack) {
    // Builds the repeated part of each text; n copies of s without a separator, so s brings its
    // own spaces.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // WHAT labels a failure, since printing a text of tens of thousands of characters would bury
    // it. The rows cover separate ways to go deep: brackets, prefix operators, subqueries in the
    // list and in FROM, and chains of and or plus. The chains look flat but count as depth too,
    // which is why the accepted text at the end of the test includes 300 ands beside its 50
    // brackets.
    struct Deep {
        const char* what;
        std::string sql;
    } cases[] = {
        {"8000 brackets", "select " + repeat("(", 8000) + "1" + repeat(")", 8000) + " x from dual"},
        {"25000 x not", "select 1 x from dual where " + repeat("not ", 25000) + "1 = 1"},
        {"50000 x unary minus", "select " + repeat("- ", 50000) + "1 x from dual"},
        {"8000 nested subqueries",
         "select " + repeat("(select ", 8000) + "1" + repeat(" from dual)", 8000) + " x from dual"},
        {"8000 subqueries in from", "select * from " + repeat("(select * from ", 8000) + "dual" + repeat(")", 8000)},
        {"20000 chained and", "select 1 x from dual where 1 = 1" + repeat(" and 1 = 1", 20000)},
        {"20000 chained plus", "select 1" + repeat(" + 1", 20000) + " x from dual"},
    };
    // A stack overflow could not be caught here; it would end the whole test program instead of
    // failing one row.
    for (const Deep& c : cases) {
        try {
            translate(c.sql, catalogue(), Dialect::SQLite);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TranslationError& e) {
            EXPECT_NE(std::string(e.what()).find("too deeply"), std::string::npos) << c.what << ": " << e.what();
            // 900 is the number behind ORA-00900, the same code the NUL byte test finds in its
            // message.
            EXPECT_EQ(e.oracleCode(), 900) << c.what;
        }
    }
    // What the module itself nests stays far below the limit.
    EXPECT_NO_THROW(translate(
        "select " + repeat("(", 50) + "1" + repeat(")", 50) + " x from dual where 1 = 1" + repeat(" and 1 = 1", 300),
        catalogue(), Dialect::SQLite));
}

// Catalogue that lists its tables: quoted names must match them exactly,
// as the server's dictionary does.
TEST(QuotedNames, KeepTheirExactCaseUnderASchema) {
    // Starts from the shared catalogue and adds tables, keyed by their SQLite names with the
    // double underscore. With these entries present, a name under the schema that matches none of
    // them is an error.
    Catalogue c = catalogue();
    c.tables["KORVA_PCP__MIX_CORTE"] = {{"ID_MIX_CORTE", "INT"}, {"DESCRICAO", "TEXT"}};
    // A table created under a quoted mixed-case name: the schema part is upper case, the table
    // part keeps its case.
    c.tables["KORVA_PCP__Mixed"] = {{"ID", "INT"}};
    // Each name differs from a listed one in case alone, either in the table or in the schema
    // part. Select, delete and update are all tried, so the check is not limited to FROM.
    for (const char* wrong : {"select 1 x from korva_pcp.\"mix_corte\"", "select 1 x from \"korva_pcp\".mix_corte",
                              "delete korva_pcp.\"Mix_Corte\"", "update korva_pcp.\"mix_corte\" set descricao = 'x'",
                              "select 1 x from korva_pcp.\"MIXED\""}) {
        try {
            translate(wrong, c, Dialect::SQLite);
            ADD_FAILURE() << wrong;
        } catch (const TranslationError& e) {
            // 942 is Oracle's code for a table or view that does not exist, which is what a server
            // answers to a quoted name in the wrong case.
            EXPECT_EQ(e.oracleCode(), 942) << wrong;
            EXPECT_EQ(e.oracleMessage().substr(0, 10), "ORA-00942:") << e.oracleMessage();
        }
    }
    // Quoting a name that is already in upper case is correct in Oracle, so this succeeds, and the
    // output keeps the quotes. The at(0) throws on an empty list instead of reading past it.
    EXPECT_EQ(translate("select 1 x from korva_pcp.\"MIX_CORTE\"", c, Dialect::SQLite).statements.at(0).text,
              "SELECT 1 AS X FROM \"KORVA_PCP__MIX_CORTE\"");
    EXPECT_EQ(translate("select id from korva_pcp.\"Mixed\"", c, Dialect::SQLite).statements.at(0).text,
              "SELECT ID AS ID FROM \"KORVA_PCP__Mixed\"");
}

TEST(PostgreSQL, CheapRewrites) {
    // Every name goes out quoted, unquoted ones in upper case as Oracle folds them.
    EXPECT_EQ(
        postgres("select * from (select a from korva_pcp.mix_corte where b = :b and c = :B) where a = :a"),
        R"(SELECT * FROM (SELECT "A" FROM "KORVA_PCP"."MIX_CORTE" WHERE "B" = $1 AND "C" = $1) AS KORVA_SUBQ1 WHERE "A" = $2)");
    // Here a plain column gets no added alias, unlike the SQLite text; an alias in the source is
    // kept, its case preserved if quoted and folded to upper case if not.
    EXPECT_EQ(postgres("select p.descricao \"Descrição\", p.x Apelido from korva_ven.produto p"),
              R"(SELECT "P"."DESCRICAO" AS "Descrição", "P"."X" AS "APELIDO" FROM "KORVA_VEN"."PRODUTO" "P")");
    // IS NOT DISTINCT FROM is the equality that takes two NULLs as equal, as DECODE needs. The
    // ORDER BY gets no NULLS clause because PostgreSQL already sorts NULLs where Oracle does.
    EXPECT_EQ(postgres("select decode(t,'P','Produto') from dual order by 1"),
              R"(SELECT CASE WHEN "T" IS NOT DISTINCT FROM 'P' THEN 'Produto' END FROM "DUAL" ORDER BY 1)");
    // CONCAT skips NULLs as Oracle's || does, whereas PostgreSQL's own || would make 'x' || NULL a
    // NULL. When both sides are NULL, CONCAT gives an empty string, and NULLIF turns that back
    // into NULL.
    EXPECT_EQ(postgres("select a || b from t"), R"(SELECT NULLIF(CONCAT("A", "B"), '') FROM "T")");
    // PostgreSQL demands a condition on a plain JOIN, so the join to B must be written CROSS JOIN
    // where SQLite gets JOIN.
    EXPECT_EQ(
        postgres("select a.x from a, b, c where c.id(+) = a.id and b.id = a.id"),
        R"(SELECT "A"."X" FROM "A" CROSS JOIN "B" LEFT JOIN "C" ON "C"."ID" = "A"."ID" WHERE "B"."ID" = "A"."ID")");
    // The string holds double quotes around each part because NEXTVAL folds unquoted names in its
    // argument to lower case and would miss the upper-case sequence.
    EXPECT_EQ(postgres("select korva_pcp.sq_mix_corte.nextval from dual"),
              R"(SELECT NEXTVAL('"KORVA_PCP"."SQ_MIX_CORTE"') FROM "DUAL")");
    // The server clock as the stand-in keeps it (with its offset).
    EXPECT_EQ(postgres("select sysdate from sys.dual"), R"(SELECT "KORVA_SYSDATE"() FROM "DUAL")");
    // SUBSTR and RPAD can give an empty string, which Oracle holds to be NULL, so they are
    // wrapped. STRPOS returns a number and needs no wrapping.
    EXPECT_EQ(postgres("select substr(d, 1, 250), rpad(' ', 2), instr(a, 'x') from t"),
              R"(SELECT NULLIF(SUBSTR("D", 1, 250), ''), NULLIF(RPAD(' ', 2), ''), STRPOS("A", 'x') FROM "T")");
    // TO_TIMESTAMP yields a value with a time zone; the cast removes the zone yet keeps the time
    // of day, which an Oracle DATE also carries and a cast to DATE would lose.
    EXPECT_EQ(postgres("select to_date('28/02/2026', 'DD-MM-YYYY') from dual"),
              R"(SELECT CAST(TO_TIMESTAMP('28/02/2026', 'DD-MM-YYYY') AS TIMESTAMP) FROM "DUAL")");
    // Two integers would divide to 0; with one side NUMERIC the result is 0.5, as in Oracle.
    EXPECT_EQ(postgres("select 1/2 from dual"), R"(SELECT CAST(1 AS NUMERIC) / 2 FROM "DUAL")");
    // Rounding half away from zero, as Oracle rounds a NUMBER, whatever type the value has on the server.
    EXPECT_EQ(postgres("select round(a * 100), round(b, 2) from t"),
              R"(SELECT ROUND(CAST("A" * 100 AS NUMERIC)), ROUND(CAST("B" AS NUMERIC), 2) FROM "T")");
    // NVL takes the first value's type: a number literal goes as text the server types.
    EXPECT_EQ(postgres("select nvl(leitura_entrada, 0), nvl(a, b) from t"),
              R"(SELECT COALESCE("LEITURA_ENTRADA", '0'), COALESCE("A", "B") FROM "T")");
    // Packages have no counterpart: the member is a function of the owner's schema.
    EXPECT_EQ(postgres("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
              R"(SELECT "KORVA"."PKG_KORVA__SET_EMPRESA"($1))");
    EXPECT_EQ(postgres("select korva.pkg_korva.get_empresa empresa from dual"),
              R"(SELECT "KORVA"."PKG_KORVA__GET_EMPRESA"() AS "EMPRESA" FROM "DUAL")");
    // ctid is a system column with a lower-case name, so it is written without quotes instead of
    // being folded to upper case like the others.
    EXPECT_EQ(postgres("select p.rowid \"ROWID\", rowid from korva_ven.produto p"),
              R"(SELECT "P".ctid AS "ROWID", ctid FROM "KORVA_VEN"."PRODUTO" "P")");
    // Oracle reads start 0 as 1 while PostgreSQL counts from before the first character:
    // substr('abc', 0, 2) is 'ab' in one and 'a' in the other. A start of 0 is refused, not
    // translated to something different.
    EXPECT_THROW(postgres("select substr(d, 0) from t"), TranslationError);
    // Oracle's GREATEST is NULL as soon as one argument is, PostgreSQL's ignores NULLs, so the
    // name must not pass through unchanged.
    EXPECT_THROW(postgres("select greatest(a, b) from t"), TranslationError);
}

// A search dialog wraps its caller's ordered SELECT and orders the rows by the
// clicked title: the server must see one query it can answer from an index,
// not a sorted subquery sorted again.
TEST(PostgreSQL, AnOrderedQueryDropsTheOrderOfItsSubqueriesInFrom) {
    // Hides the Case of the namespace inside this test and adds a name to print with a failing
    // row.
    struct Case {
        const char* name;
        const char* oracle;
        const char* expected;
    };
    // The inner order goes only if the query around it, or the whole compound, has an order of its
    // own. In the parameter row $1 occurs nowhere but in the inner order, so dropping that would
    // leave a bind the text no longer mentions. An unnamed subquery in FROM receives the alias
    // KORVA_SUBQ1, while one called x becomes "X".
    const Case cases[] = {
        {"outer order drops the inner one", "select * from (select a, b from t order by a) order by b",
         R"(SELECT * FROM (SELECT "A", "B" FROM "T") AS KORVA_SUBQ1 ORDER BY "B")"},
        {"nested subqueries all lose theirs",
         "select * from (select * from (select a from t order by a desc) order by a) x order by 1",
         R"(SELECT * FROM (SELECT * FROM (SELECT "A" FROM "T") AS KORVA_SUBQ1) "X" ORDER BY 1)"},
        {"an unordered outer query keeps the inner order", "select * from (select a from t order by a)",
         R"(SELECT * FROM (SELECT "A" FROM "T" ORDER BY "A") AS KORVA_SUBQ1)"},
        {"a compound query's order counts as the outer order",
         "select a from (select a from t order by a) union select a from u order by 1",
         R"(SELECT "A" FROM (SELECT "A" FROM "T") AS KORVA_SUBQ1 UNION SELECT "A" FROM "U" ORDER BY 1)"},
        {"an inner order with a parameter is kept",
         "select * from (select a from t order by decode(a, :x, 0, 1)) order by a",
         R"(SELECT * FROM (SELECT "A" FROM "T" ORDER BY CASE WHEN "A" IS NOT DISTINCT FROM $1 THEN 0 ELSE 1 END) AS KORVA_SUBQ1 ORDER BY "A")"},
        {"a subquery in a condition keeps its text", "select a from t where a in (select b from u) order by a",
         R"(SELECT "A" FROM "T" WHERE "A" IN (SELECT "B" FROM "U") ORDER BY "A")"},
    };
    for (const Case& c : cases) EXPECT_EQ(postgres(c.oracle), c.expected) << c.name;
    // SQLite drops such an order in its own planner; its text stays as written.
    EXPECT_EQ(sqlite("select * from (select a from t order by a) order by a"),
              "SELECT * FROM (SELECT A AS A FROM T ORDER BY A NULLS LAST) ORDER BY A NULLS LAST");
}

TEST(TranslatorCache, ReturnsTheSameTranslationForTheSameText) {
    korva::sql::Translator translator(catalogue(), Dialect::SQLite);
    const auto& first = translator.translate("select a from t where b = :b");
    const auto& second = translator.translate("select a from t where b = :b");
    // Compares addresses, not contents: the second call must hand back the stored entry and not an
    // equal new one.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.statements.at(0).text, "SELECT A AS A FROM T WHERE B = ?1");
    EXPECT_THROW(translator.translate("select rownum from dual"), TranslationError);
}

// With room for 3, the loop brings in 50 further texts, so at least 48 entries must be dropped. At
// i = 3 the cache holds 0, 1 and 2, and 1 is the oldest because 0 was asked for again after 2; so
// 1 goes and 0 stays.
TEST(TranslatorCache, KeepsAtMostItsCapacityDroppingTheLeastRecentlyUsed) {
    korva::sql::Translator translator(catalogue(), Dialect::SQLite, 3);
    const auto& kept = translator.translate("select 0 x from dual");
    for (int i = 1; i <= 50; ++i) {
        translator.translate("select " + std::to_string(i) + " x from dual");
        EXPECT_EQ(&translator.translate("select 0 x from dual"), &kept);  // in use: stays
        EXPECT_LE(translator.size(), 3u);
    }
    // Reads through the reference taken before the loop, so an entry that stays in use must not
    // move while others come and go.
    EXPECT_EQ(kept.statements.at(0).text, "SELECT 0 AS X FROM DUAL");
}

// The joined form is also the key used for the tables of a catalogue in the QuotedNames test. For
// PostgreSQL the dotted name comes back as it was given, without the quotes seen in translated
// text.
TEST(EngineName, JoinsPartsWithDoubleUnderscoreOnSqliteOnly) {
    EXPECT_EQ(korva::sql::engineName("KORVA_PCP.MIX_CORTE", Dialect::SQLite), "KORVA_PCP__MIX_CORTE");
    EXPECT_EQ(korva::sql::engineName("KORVA.PKG_KORVA.GET_EMPRESA", Dialect::SQLite), "KORVA__PKG_KORVA__GET_EMPRESA");
    EXPECT_EQ(korva::sql::engineName("KORVA_PCP.MIX_CORTE", Dialect::PostgreSQL), "KORVA_PCP.MIX_CORTE");
}

}  // namespace
