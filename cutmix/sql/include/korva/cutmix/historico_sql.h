#pragma once
// Statements of a mix's history (KORVA_PCP.MIX_CORTE_HISTORICO): who changed
// what in a mix and when, written with each save, read by the editor's
// history page.

#include <string>
#include <vector>

namespace korva::cutmix {

// One history row. Parameters: id_mix_corte, descricao_mix, usuario, item
// ('M' the mix, 'O' an origin row, 'D' a derived row), operacao ('I' added,
// 'A' changed, 'E' removed), sequencial_produto, produto ("code -
// description" then), campo, alteracao (the change as the page shows it),
// valor_anterior, valor_novo. The key comes
// from the history's own sequence and the time from the database's clock.
const std::vector<std::string>& H1_InsereHistorico();

// A mix's history, newest first. Parameter id_mix_corte.
const std::vector<std::string>& H2_HistoricoDoMix();

// Reads nothing, and fails when the plant keeps no history (a plant
// database from before the history table).
const std::vector<std::string>& H3_HistoricoExiste();

// The session's user as the host named it (session row USUARIO).
const std::vector<std::string>& H4_UsuarioDaSessao();

// A product's code and description. Parameter sequencial_produto.
const std::vector<std::string>& H5_Produto();

inline constexpr const char* kSqMixCorteHistorico = "KORVA_PCP.SQ_MIX_CORTE_HISTORICO";

}  // namespace korva::cutmix
