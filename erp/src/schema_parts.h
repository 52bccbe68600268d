#pragma once
// Pieces of the schema kept apart from the table definitions.

#include <sqlite3.h>

#include <array>
#include <span>

struct pg_conn;

namespace korva::erp::detail {

// Sequences the ERP keeps, by Oracle name.
inline constexpr std::array<const char*, 6> kSequences{
    "KORVA_PCP.SQ_MIX_CORTE",           "KORVA_PCP.SQ_MIX_CORTE_ORIGEM", "KORVA_PCP.SQ_MIX_CORTE_DERIVADO",
    "KORVA_PCP.SQ_MIX_CORTE_HISTORICO", "KORVA.SQ_TESTE_CADASTRO",       "KORVA_PCP.SQ_MIX_CORTE_TESTE",
};

inline constexpr std::array<const char*, 5> kSchemas{"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS", "SYS"};

// The ERP's own tables and indexes (not the engine's system tables), as
// SQLite statements: the one definition both engines are built from.
std::span<const char* const> tableDefinitions();

// The mixes' history table, which plants created before it lack.
const char* cutMixHistoryDefinition();

// The cutting tests and the cuts' values kept per mix (cut_test_schema.cpp), and adding them to
// a plant made before them: false when it has them already. The server's
// step runs in a transaction of its own.
const char* cutTestDefinition();
bool addCutTests(sqlite3* db);
bool addPgCutTests(pg_conn* conn);

// Rows of KORVA_CATALOGUE and KORVA_SEQUENCES.
void loadCatalogue(sqlite3* db);

// Readable texts of KORVA__ERRO_MENSAGEM.
void loadErrorTexts(sqlite3* db);

}  // namespace korva::erp::detail
