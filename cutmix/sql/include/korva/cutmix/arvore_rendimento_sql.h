#pragma once
// Read-only statements of the yield tree: the mixes a product is origin of,
// and each mix's origins and derived shares. Every value goes bound.

#include <string>
#include <vector>

namespace korva::cutmix {

// One mix by its key (:id_mix_corte). Columns: ID_MIX_CORTE, DESCRICAO,
// FORMA_PESAGEM.
const std::vector<std::string>& A1_Mix();

// The mixes in which :sequencial_produto is an origin product, by key; the
// same columns.
const std::vector<std::string>& A2_MixesDaOrigem();

// The origin products of :id_mix_corte. Column: SEQUENCIAL_PRODUTO.
const std::vector<std::string>& A3_OrigensDoMix();

// The derived products of :id_mix_corte as the editor lists them (products
// that exist, by code), the share in whole hundredths as saving counts it.
// Columns: SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_PRODUTO, CENTESIMOS.
const std::vector<std::string>& A4_DerivadosDoMix();

}  // namespace korva::cutmix
