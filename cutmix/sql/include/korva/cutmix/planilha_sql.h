#pragma once
// What the mixes' spreadsheet file reads besides the list's and the
// editor's statements: a product by the code users see, whether a pallet
// model is offered, and a mix's rows with the product codes the file
// carries. Bound parameters only.

#include <string>
#include <vector>

namespace korva::cutmix {

// A product by its code. Parameter CODIGO_PRODUTO.
const std::vector<std::string>& P1_ProdutoPorCodigo();
// Whether a pallet model is active (offered in the editor's list).
// Parameter ID_MODELO_PALLET.
const std::vector<std::string>& P2_ModeloAtivo();
// A mix's origin products by code. Parameter ID_MIX_CORTE.
const std::vector<std::string>& P3_CodigosOrigem();
// A mix's derived rows with the product's code and description, by code.
// Parameter ID_MIX_CORTE.
const std::vector<std::string>& P4_DerivadosComCodigo();
// A product's code, description and classification. Parameter
// SEQUENCIAL_PRODUTO.
const std::vector<std::string>& P5_ProdutoPorSequencial();

}  // namespace korva::cutmix
