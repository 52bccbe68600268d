/*
 * Runs Oracle statements against an in-memory SQLite database, so tests can check the translated
 * SQL by its effect. The constructor opens the database, registers the functions, then creates and
 * fills the tables. run passes a text through translate and hands each resulting statement to
 * step, which binds, executes and collects rows as text. The fake package routines are SQLite
 * functions that receive the fixture's FakeServer as user data, so tests and SQL share the same
 * counters, company number and sequences.
 */
#include "engine_fixture.h"

#include <stdexcept>

#include "korva/sql/sqlite_functions.h"

namespace korva::sql::testing {
namespace {

// A schema-qualified name is stored with a double underscore for the dot, as in
// KORVA_PCP__MIX_CORTE. Some rows hold edge cases on purpose of lookups: product 15 has no code,
// origin 104 and derived row 203 point to product 999, which has no row, and derived row 202 names
// pallet model 9, also absent. Changing a row can change what such a join returns.
const char* const kSchema = R"SQL(
CREATE TABLE DUAL (DUMMY TEXT);
INSERT INTO DUAL VALUES ('X');

CREATE TABLE KORVA_PCP__MIX_CORTE (ID_MIX_CORTE INTEGER PRIMARY KEY, DESCRICAO TEXT, FORMA_PESAGEM TEXT,
                                   INCLUIR_ETIQUETAS_IRMAS INTEGER, LEITURA_ENTRADA TEXT);
INSERT INTO KORVA_PCP__MIX_CORTE VALUES (1, 'MIX A', 'B', 1, 'M'), (2, 'MIX B', 'V', NULL, NULL),
                                        (3, 'MIX C', 'X', 0, 'A');

-- declared in lower case on purpose: result names must still come out in upper case
CREATE TABLE KORVA_VEN__PRODUTO (sequencial_produto INTEGER PRIMARY KEY, codigo_produto TEXT, descricao TEXT,
                                 tipo_classificacao TEXT);
INSERT INTO KORVA_VEN__PRODUTO VALUES (10, '001', 'PERNIL SUINO', 'CCO'), (11, '002', 'PALETA', 'CCO'),
                                      (12, '003', 'pernil defumado', 'CCO'), (13, '004', 'AÇÃO TESTE', 'OUT'),
                                      (15, NULL, 'SEM CODIGO', 'CCO'), (9, '005', 'TOUCINHO', 'OUT');

CREATE TABLE KORVA_PCP__MIX_CORTE_ORIGEM (ID_MIX_CORTE_ORIGEM INTEGER PRIMARY KEY, ID_MIX_CORTE INTEGER,
                                          SEQUENCIAL_PRODUTO INTEGER);
INSERT INTO KORVA_PCP__MIX_CORTE_ORIGEM VALUES (100, 1, 10), (101, 1, 15), (102, 1, 11), (103, 2, 12),
                                               (104, 1, 999);

CREATE TABLE KORVA_PCP__MIX_CORTE_DERIVADO (ID_MIX_CORTE_DERIVADO INTEGER PRIMARY KEY, ID_MIX_CORTE INTEGER,
                                            SEQUENCIAL_PRODUTO INTEGER, REUTILIZA_ETIQUETA INTEGER,
                                            PERCENTUAL_PESO_ENTRADA REAL, PALETIZAR INTEGER,
                                            ID_MODELO_PALLET INTEGER);
INSERT INTO KORVA_PCP__MIX_CORTE_DERIVADO VALUES (200, 2, 10, 1, 60, 1, 1), (201, 2, 11, NULL, 40, NULL, NULL),
                                                 (202, 2, 13, 2, NULL, 1, 9), (203, 2, 999, 0, NULL, 0, NULL);

CREATE TABLE KORVA_PCP__MODELO_PALLET (ID_MODELO_PALLET INTEGER PRIMARY KEY, DESCRICAO TEXT, TIPO TEXT,
                                       ATIVO INTEGER);
INSERT INTO KORVA_PCP__MODELO_PALLET VALUES (1, 'PALLET PADRAO', 'P', 1), (2, 'PALLET MISTO', 'M', 1),
                                            (3, 'INATIVO', 'P', 0), (4, 'OUTRO', 'Z', 1), (5, 'SEM TIPO', NULL, 1);

CREATE TABLE KORVA_FIS__EMPRESA (CODIGO_EMPRESA INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT, LOGOTIPO BLOB);
INSERT INTO KORVA_FIS__EMPRESA VALUES (1, 'Frigorífico Korva Ltda', x'424D'), (3, 'Filial Três', NULL);

CREATE TABLE KORVA__KORVA_SESSION (NAME TEXT, C_VALUE TEXT, N_VALUE INTEGER);
INSERT INTO KORVA__KORVA_SESSION VALUES ('*BDE*DEFAULT COMPANY', '3', 2), ('*BDE*LANGUAGE', '2', 1),
                                        ('OUTRA', 'x', 0);

CREATE TABLE KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA INTEGER, DATA TEXT, CHAVE TEXT,
                                                       ESPECIE TEXT, DOCUMENTO TEXT, DESCRICAO_ERRO TEXT);
)SQL";

// The cast relies on every fake being registered with &server_ as its user data.
FakeServer& serverOf(sqlite3_context* ctx) { return *static_cast<FakeServer*>(sqlite3_user_data(ctx)); }

// Runs one or more statements without returning rows. SQLite allocates the error text, so it is
// copied before being freed and then thrown.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error(message);
    }
}

// Increments first and returns the new value: KORVA_PCP.SQ_MIX_CORTE starts at 3, so its first
// number is 4. An unknown name is an error and does not create a sequence.
void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    auto& sequences = serverOf(ctx).sequences;
    const auto it = sequences.find(name ? name : "");
    if (it == sequences.end()) {
        sqlite3_result_error(ctx, "ORA-02289: sequence does not exist", -1);
        return;
    }
    sqlite3_result_int64(ctx, ++it->second);
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    serverOf(ctx).empresa = sqlite3_value_int64(argv[0]);
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, serverOf(ctx).empresa); }

void setNls(sqlite3_context* ctx, int, sqlite3_value**) {
    ++serverOf(ctx).nlsCalls;
    sqlite3_result_null(ctx);
}

// GET_NO_INSERT and GET_NO_UPDATE answer NULL through this function, while GET_NO_DELETE answers
// 1, so both kinds of answer occur.
void noRight(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }
void noDelete(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); }

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string out = std::string("Erro traduzido: ") + (text ? text : "");
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because out dies when the
    // function returns.
    sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
}

// Adds two rows through the connection that is running the calling statement. The later date, K2,
// goes in first, so insertion order differs from date order. The table has no key, so a second
// call adds both rows again.
void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    const int rc = sqlite3_exec(sqlite3_context_db_handle(ctx),
                                "INSERT INTO KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO VALUES "
                                "(1, '2026-02-28 00:00:00', 'K2', 'NF', 'D2', 'Conta inexistente'), "
                                "(1, '2026-02-27 00:00:00', 'K1', 'NF', 'D1', 'Centro de custo ausente')",
                                nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqlite3_result_error(ctx, "cannot record the inconsistencies", -1);
    sqlite3_result_null(ctx);
}

// Only counts the call; rows already in the inconsistency table stay there.
void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    ++serverOf(ctx).resets;
    sqlite3_result_null(ctx);
}

// Picks the SQLite type from the variant's current alternative. A zero is bound as a number, while
// an unset value and an empty text both end in the last branch.
void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (const auto* i = std::get_if<long long>(&value)) {
        sqlite3_bind_int64(stmt, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* s = std::get_if<std::string>(&value); s && !s->empty()) {
        sqlite3_bind_text(stmt, index, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(stmt, index);  // an empty text is NULL, as in Oracle
    }
}

// Runs a single statement: prepare compiles just the first one in the text. Errors from compiling
// and from running are both thrown, after the statement has been finalized.
Result step(sqlite3* db, const std::string& sql, const std::vector<std::string>& params, const Binds& binds) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        throw std::runtime_error(message + " in: " + sql);
    }
    // Parameters are bound by position, and SQLite counts from 1, so params[0] goes to index 1. A
    // name missing from binds becomes NULL rather than an error.
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto it = binds.find(params[i]);
        bindValue(stmt, static_cast<int>(i + 1), it == binds.end() ? Value{} : it->second);
    }
    Result result;
    // The names are read before the first row, so a query without rows still reports its columns.
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) result.columns.emplace_back(sqlite3_column_name(stmt, c));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row r;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Each value is read as text, so a REAL 60 comes back as "60.0", and NULL becomes
            // nullopt. The text is copied because SQLite's pointer does not outlive the next step.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            r.push_back(text ? std::optional<std::string>(text) : std::nullopt);
        }
        result.rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        throw std::runtime_error(message);
    }
    sqlite3_finalize(stmt);
    return result;
}

}  // namespace

// Tells translate which dotted names are functions, procedures or sequences. Each routine listed
// here needs a fake of the same name in the constructor, with double underscores for dots, and
// each sequence needs an entry in server_.sequences.
Catalogue moduleCatalogue() {
    Catalogue c;
    c.schemas = {"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS"};
    c.objects = {
        {"KORVA.PKG_KORVA.GET_EMPRESA", Catalogue::Kind::Function},
        {"KORVA.PKG_KORVA.SET_EMPRESA", Catalogue::Kind::Procedure},
        {"KORVA.PKG_KORVA.GET_NO_INSERT", Catalogue::Kind::Function},
        {"KORVA.PKG_KORVA.GET_NO_UPDATE", Catalogue::Kind::Function},
        {"KORVA.PKG_KORVA.GET_NO_DELETE", Catalogue::Kind::Function},
        {"KORVA.PKG_ERRO.MENSAGEM_ERRO", Catalogue::Kind::Function},
        {"KORVA.SET_NLS_PARAMETERS", Catalogue::Kind::Procedure},
        {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", Catalogue::Kind::Procedure},
        {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", Catalogue::Kind::Procedure},
        {"KORVA_PCP.SQ_MIX_CORTE", Catalogue::Kind::Sequence},
        {"KORVA_PCP.SQ_MIX_CORTE_ORIGEM", Catalogue::Kind::Sequence},
        {"KORVA_PCP.SQ_MIX_CORTE_DERIVADO", Catalogue::Kind::Sequence},
    };
    return c;
}

EngineFixture::EngineFixture() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
    // A double-quoted name that matches no column must be an error, never a string.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // SQLite's LIKE ignores ASCII case by default. With this on, 'PERNIL%' matches 'PERNIL SUINO'
    // but not 'pernil defumado', as in Oracle.
    exec(db_, "PRAGMA case_sensitive_like = ON");
    registerOracleFunctions(db_);
    // Each sequence starts at the highest id seeded in its table, so the next number, such as 104
    // for derived rows after 203 becoming 204, does not collide.
    server_.sequences = {{"KORVA_PCP.SQ_MIX_CORTE", 3},
                         {"KORVA_PCP.SQ_MIX_CORTE_ORIGEM", 104},
                         {"KORVA_PCP.SQ_MIX_CORTE_DERIVADO", 203}};
    struct Fake {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // The second value is the argument count SQLite enforces, which is why the one-argument fakes
    // can read argv[0] without checking.
    const Fake fakes[] = {
        {"KORVA_NEXTVAL", 1, nextval},
        {"KORVA__PKG_KORVA__SET_EMPRESA", 1, setEmpresa},
        {"KORVA__PKG_KORVA__GET_EMPRESA", 0, getEmpresa},
        {"KORVA__PKG_KORVA__GET_NO_INSERT", 0, noRight},
        {"KORVA__PKG_KORVA__GET_NO_UPDATE", 0, noRight},
        {"KORVA__PKG_KORVA__GET_NO_DELETE", 0, noDelete},
        {"KORVA__PKG_ERRO__MENSAGEM_ERRO", 1, mensagemErro},
        {"KORVA__SET_NLS_PARAMETERS", 0, setNls},
        {"KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, gravaInconsistencia},
        {"KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, zeraInconsistencia},
    };
    for (const Fake& f : fakes)
        sqlite3_create_function_v2(db_, f.name, f.args, SQLITE_UTF8, &server_, f.fn, nullptr, nullptr, nullptr);
    exec(db_, kSchema);
}

// sqlite3_close refuses to close while a statement is open, so step has to finalize its statement
// on the error paths too.
EngineFixture::~EngineFixture() { sqlite3_close(db_); }

// Outside a block, statements run one after another, and a failure keeps the effects of the
// earlier ones. A block is all or nothing and returns an empty Result.
Result EngineFixture::run(std::string_view oracleSql, const Binds& binds) {
    const Translation t = translate(oracleSql, moduleCatalogue(), Dialect::SQLite);
    if (!t.block) {
        Result last;
        for (const Statement& s : t.statements) last = step(db_, s.text, s.params, binds);
        return last;
    }
    exec(db_, "SAVEPOINT korva_block");
    try {
        for (const Statement& s : t.statements) step(db_, s.text, s.params, binds);
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow.
        // Only the database is undone: sequence numbers and counters in server_ keep their new
        // values.
        exec(db_, "ROLLBACK TO korva_block; RELEASE korva_block");
        throw;
    }
    exec(db_, "RELEASE korva_block");
    return {};
}

// Skips translation, so names must be given in their stored form, such as KORVA_PCP__MIX_CORTE.
Result EngineFixture::engine(const std::string& sql) { return step(db_, sql, {}, {}); }

Row row(std::initializer_list<const char*> cells) {
    Row r;
    for (const char* c : cells) r.push_back(c ? std::optional<std::string>(c) : std::nullopt);
    return r;
}

}  // namespace korva::sql::testing
