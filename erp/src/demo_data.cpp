// Demo contents of a plant's database: what a meat plant running the ERP
// would hold, small enough to create in a moment.

#include "korva/erp/schema.h"

#include "demo_mixes.h"
#include "logo.h"
#include "product_catalogue.h"
#include "sqlite_util.h"

#include <optional>

namespace korva::erp {
namespace {

using detail::Statement;

void loadCompanies(sqlite3* db) {
    struct Company {
        int code;
        const char* legalName;
        const char* tradeName;
        const char* initials;
        const char* city;
        const char* state;
        detail::Rgb colour;
    };
    const Company companies[] = {
        {1, "Frigorífico Vale do Taquari Ltda.", "FRIGOVALE", "FV", "Estrela", "RS", {150, 28, 32}},
        {2, "Cooperativa Agroindustrial Serra Azul", "SERRA AZUL", "SA", "Chapecó", "SC", {24, 58, 120}},
    };
    Statement insert(db,
                     "INSERT INTO KORVA_FIS__EMPRESA"
                     " (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, MUNICIPIO, UF, LOGOTIPO)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const auto& c : companies) {
        auto logo = detail::drawLogoBmp(c.initials, c.tradeName, c.colour);
        insert.bind(1, c.code).bind(2, c.legalName).bind(3, c.tradeName).bind(4, c.city).bind(5, c.state);
        // The logo's buffer lives until the end of the loop body, past the run() that stores it.
        insert.bindBlob(6, logo.data(), static_cast<int>(logo.size())).run();
    }
}

void loadProducts(sqlite3* db) {
    Statement insert(db,
                     "INSERT INTO KORVA_VEN__PRODUTO"
                     " (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, UNIDADE, ATIVO)"
                     " VALUES (?1, ?2, ?3, ?4, 'KG', ?5)");
    // Keys count from 1 in catalogue order, so a product put in the middle shifts the keys of
    // those after it. The demo mixes are not upset by that, as they look products up by
    // description.
    int key = 0;
    for (const auto& product : detail::productCatalogue())
        insert.bind(1, ++key)
            .bind(2, std::string_view(product.code))
            .bind(3, std::string_view(product.description))
            .bind(4, product.classification)
            .bind(5, product.active ? 1 : 0)
            .run();
}

// The ids are fixed because the demo mixes name models 1 to 5 by number; renumbering here means
// changing demo_mixes.cpp too. Models 6 and 7 are inactive and no demo mix uses them. The models
// of type M have no box count, which is stored as NULL.
void loadPalletModels(sqlite3* db) {
    struct Model {
        int id;
        const char* description;
        const char* type;
        int active;
        std::optional<int> boxes;
    };
    const Model models[] = {
        {1, "PALLET PBR 1,00 X 1,20 - 40 CX 20KG", "P", 1, 40},
        {2, "PALLET PBR 1,00 X 1,20 - 60 CX VÁCUO", "P", 1, 60},
        {3, "PALLET MISTO EXPEDIÇÃO CÂMARA 2", "M", 1, std::nullopt},
        {4, "PALLET EXPORTAÇÃO CONTÊINER 40 PÉS", "P", 1, 48},
        {5, "PALLET MISTO FOOD SERVICE", "M", 1, std::nullopt},
        {6, "PALLET DESCARTÁVEL 0,80 X 1,20", "P", 0, 30},
        {7, "PALLET MISTO CÂMARA 5 (DESATIVADA)", "M", 0, std::nullopt},
    };
    Statement insert(
        db,
        "INSERT INTO KORVA_PCP__MODELO_PALLET (ID_MODELO_PALLET, DESCRICAO, TIPO, ATIVO, QUANTIDADE_CAIXAS)"
        " VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const auto& m : models)
        insert.bind(1, m.id).bind(2, m.description).bind(3, m.type).bind(4, m.active).bind(5, m.boxes).run();
}

// The flags are denials: 1 takes the right away. OPERADOR is thus refused only deletion, while
// CONSULTA is refused all three. Each user gets one row per screen, nine rows in all.
void loadRights(sqlite3* db) {
    struct Right {
        const char* user;
        int noInsert, noUpdate, noDelete;
    };
    const Right rights[] = {{"ADMIN", 0, 0, 0}, {"OPERADOR", 0, 0, 1}, {"CONSULTA", 1, 1, 1}};
    Statement insert(db,
                     "INSERT INTO KORVA__USUARIO_DIREITO (USUARIO, TELA, NO_INSERT, NO_UPDATE, NO_DELETE)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const char* screen : {"F_MixCorte", "F_TesteCadastro", "F_Produtos"})
        for (const auto& r : rights)
            insert.bind(1, r.user).bind(2, screen).bind(3, r.noInsert).bind(4, r.noUpdate).bind(5, r.noDelete).run();
}

// The three values cover a whole number, a NULL and a fraction.
void loadTestRegister(sqlite3* db) {
    detail::exec(db,
                 "INSERT INTO KORVA__TESTE_CADASTRO (ID, DESCRICAO, VALOR) VALUES"
                 " (1, 'CADASTRO DE TESTE A', 10),"
                 " (2, 'CADASTRO DE TESTE B', NULL),"
                 " (3, 'CADASTRO DE TESTE C', 2.5)");
}

// Puts each sequence strictly above the highest key of its table, so that
// whichever way the next value is taken it meets no stored row.
void raiseSequences(sqlite3* db) {
    // MAX with two arguments is SQLite's scalar form, so a counter already higher is never
    // lowered. With demo mixes 1 to 8 stored, SQ_MIX_CORTE goes from 0 to 9; for an empty table
    // IFNULL gives 0 and the counter becomes 1. A name without a WHEN branch makes the CASE null,
    // and scalar MAX is then null too, so the WHERE list keeps other sequences out. A new sequence
    // has to be added in both places.
    detail::exec(db, R"SQL(
UPDATE KORVA_SEQUENCES SET LAST_VALUE = MAX(LAST_VALUE, 1 + CASE NAME
    WHEN 'KORVA_PCP.SQ_MIX_CORTE' THEN (SELECT IFNULL(MAX(ID_MIX_CORTE), 0) FROM KORVA_PCP__MIX_CORTE)
    WHEN 'KORVA_PCP.SQ_MIX_CORTE_ORIGEM'
      THEN (SELECT IFNULL(MAX(ID_MIX_CORTE_ORIGEM), 0) FROM KORVA_PCP__MIX_CORTE_ORIGEM)
    WHEN 'KORVA_PCP.SQ_MIX_CORTE_DERIVADO'
      THEN (SELECT IFNULL(MAX(ID_MIX_CORTE_DERIVADO), 0) FROM KORVA_PCP__MIX_CORTE_DERIVADO)
    WHEN 'KORVA.SQ_TESTE_CADASTRO' THEN (SELECT IFNULL(MAX(ID), 0) FROM KORVA__TESTE_CADASTRO)
    WHEN 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO'
      THEN (SELECT IFNULL(MAX(ID_MIX_CORTE_HISTORICO), 0) FROM KORVA_PCP__MIX_CORTE_HISTORICO)
    END)
 WHERE NAME IN ('KORVA_PCP.SQ_MIX_CORTE', 'KORVA_PCP.SQ_MIX_CORTE_ORIGEM', 'KORVA_PCP.SQ_MIX_CORTE_DERIVADO',
                'KORVA.SQ_TESTE_CADASTRO', 'KORVA_PCP.SQ_MIX_CORTE_HISTORICO')
)SQL");
}

}  // namespace

// The order matters: the mixes look up product keys and name pallet models, so both are loaded
// before them, and the sequences are raised last, when all keys are in place. release() is reached
// only if every step succeeded.
void loadDemoData(sqlite3* db) {
    detail::Savepoint unit(db, "KORVA_DEMO_DATA");
    loadCompanies(db);
    loadProducts(db);
    loadPalletModels(db);
    detail::loadDemoMixes(db);
    loadRights(db);
    loadTestRegister(db);
    raiseSequences(db);
    unit.release();
}

}  // namespace korva::erp
