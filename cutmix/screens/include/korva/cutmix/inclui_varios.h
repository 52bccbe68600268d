#pragma once
// Adding several products at once to the editor's origin or derived list:
// the multi-select dialog F_PesquisaGlobal5Report over the single search's
// products, the ticked ones written in one transaction with keys from the
// lists' sequences and a new row's defaults. A product that is in the list
// by then (another workstation added it meanwhile) is skipped, and one
// message names all those skipped.

#include <cstdint>
#include <string>
#include <vector>

namespace korva::search {
class TF_PesquisaGlobal5Report;
}

namespace korva::cutmix {

class TF_MixCorteDetalhe;

// The dialog's texts as product keys, each once, in the order picked; texts
// that are not a key (none should be) are left out.
std::vector<std::int64_t> chavesEscolhidas(const std::vector<std::string>& textos);

// The message for the products skipped, one "code - description" line each.
std::string mensagemIgnorados(const std::vector<std::string>& produtos);

// The shared multi-select dialog; created (owned by the application, kept
// for later searches) when there is none yet.
korva::search::TF_PesquisaGlobal5Report& F_PesquisaGlobal5Report();

// Puts "Incluir Vários Produtos" under each list's "Incluir Produto"
// (btnInserirVariosOrigem, btnInserirVariosDerivado) and in the lists'
// context menu (AdicionaVarios1, Ctrl+Shift+Ins, acting on the list that has
// the focus). Read-only editors disable them with the other buttons.
void instalaIncluiVarios(TF_MixCorteDetalhe& editor);

}  // namespace korva::cutmix
