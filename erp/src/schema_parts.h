#pragma once
// Pieces of the schema kept apart from the table definitions.

#include <sqlite3.h>

#include <array>
#include <span>

namespace korva::erp::detail {

// Sequences the ERP keeps, by Oracle name.
inline constexpr std::array<const char*, 5> kSequences{
    "KORVA_PCP.SQ_MIX_CORTE",           "KORVA_PCP.SQ_MIX_CORTE_ORIGEM", "KORVA_PCP.SQ_MIX_CORTE_DERIVADO",
    "KORVA_PCP.SQ_MIX_CORTE_HISTORICO", "KORVA.SQ_TESTE_CADASTRO",
};

inline constexpr std::array<const char*, 5> kSchemas{"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS", "SYS"};

// The ERP's own tables and indexes (not the engine's system tables), as
// SQLite statements: the one definition both engines are built from.
std::span<const char* const> tableDefinitions();

// The mixes' history table, which plants created before it lack.
const char* cutMixHistoryDefinition();

// Rows of KORVA_CATALOGUE and KORVA_SEQUENCES.
void loadCatalogue(sqlite3* db);

// Readable texts of KORVA__ERRO_MENSAGEM.
void loadErrorTexts(sqlite3* db);

}  // namespace korva::erp::detail
