#pragma once
// Read-only statements of the where-used dialog and of the list's marking of
// mixes that cannot be saved as they stand. They only read the cut-mix tables;
// every value reaches them bound.

#include <string>
#include <vector>

namespace korva::cutmix {

// Every mix in which the product :sequencial_produto is an origin or a
// derived product. Columns: ID_MIX_CORTE, DESCRICAO, FORMA_PESAGEM,
// DESCRICAO_FORMA_PESAGEM, PAPEL ("Origem" / "Derivado"),
// PERCENTUAL_PESO_ENTRADA (derived rows of modes V and T only); ordered by
// mix, the origin role first.
const std::vector<std::string>& SOndeUsado();

// The product's code and description (:sequencial_produto).
const std::vector<std::string>& SProdutoPorSequencial();

// The mixes of modes V and T whose listed derived percentages do not total
// exactly 100,00 (in whole hundredths, as saving counts them), no derived row
// at all included, among the mixes whose keys are between :de and :ate.
// Columns: ID_MIX_CORTE, QTDE_DERIVADOS, SOMA_CENTESIMOS.
const std::vector<std::string>& SMixesACorrigir();

// The product search over every product, for where-used from the list.
const std::string& SPesquisaTodosProdutos();

}  // namespace korva::cutmix
