#pragma once
// What adding several products at once sends besides the editor's own insert
// statements: the product searches with the tick column the multi-select
// dialog edits, whether a product is in a mix's list already, and a
// product's code and description for the message about those skipped.

#include <cstdint>
#include <string>
#include <vector>

namespace korva::cutmix {

// The single search's text (origin or derived) under a leading SEL column
// holding 0, so it offers the same products in the same order.
std::string V1_PesquisaComMarca(const std::string& pesquisa);
// How many rows of the mix's origin (derived) list hold the product;
// parameters ID_MIX_CORTE and SEQUENCIAL_PRODUTO.
const std::vector<std::string>& V2_ContaOrigem();
const std::vector<std::string>& V3_ContaDerivado();
// A product's code and description; parameter SEQUENCIAL_PRODUTO.
const std::vector<std::string>& V4_Produto();

}  // namespace korva::cutmix
