#pragma once
// What the copy of a mix reads: the mix row and its product rows exactly as
// stored (nulls included, whatever the lists show in their place), and
// whether a description is taken. The copy is written with the insert
// statements of the list and the editor, so a copy is a mix like any other.

#include <string>
#include <vector>

namespace korva::cutmix {

// One mix row; parameter ID_MIX_CORTE.
const std::vector<std::string>& D1_MixCorte();
// The mix's origin rows in the order they were added; parameter ID_MIX_CORTE.
const std::vector<std::string>& D2_OrigensDoMix();
// The mix's derived rows in the order they were added; parameter ID_MIX_CORTE.
const std::vector<std::string>& D3_DerivadosDoMix();
// How many mixes bear the description; parameter DESCRICAO.
const std::vector<std::string>& D4_ContaDescricao();

}  // namespace korva::cutmix
