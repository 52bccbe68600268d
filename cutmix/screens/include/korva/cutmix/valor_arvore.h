#pragma once
// What the final cuts of a yield tree cost and are worth, apart from any
// window. The first entry's cost is split over the tree's final cuts (its
// rows without children: cuts that go into no further mix, cycle stops, ends
// at a mix weighed on the scale or that cannot be simulated) exactly as one
// mix's cuts are (valorDosCortes, over the final cuts' grams, which add up to
// the entry weight to the gram): by weight, and by relative sales value.
//
// An inner row is not sold as such: it shows the sums of the final cuts
// under it (its value, its cost by weight, its cost by value), so each row
// reads as what its part of the carcass brings and costs, and the rows of
// one level with the final cuts above it add up to the whole.

#include <cstdint>
#include <optional>
#include <vector>

#include "korva/cutmix/arvore_rendimento.h"
#include "korva/cutmix/valor_cortes.h"

namespace korva::cutmix {

struct ValorArvore {
    // valorDosCortes over the final cuts, in print order: the entry's cost,
    // the value out, the value yield, and each final cut's figures.
    ValorCortes cortes;
    // Per row of linhasDaArvore: a final cut's own figures, an inner row's
    // the sums of its final cuts (cost per kg by value from those sums).
    std::vector<ValorCorte> linhas;
};

// The final cuts of ARVORE in print order.
std::vector<const NoArvore*> cortesFinais(const ArvoreRendimento& arvore);

// ARVORE's first entry at CUSTO_KG cents per kg; VALORES_KG the sales value
// per kg of each final cut, in the order of cortesFinais (none: no value).
ValorArvore valorDaArvore(const ArvoreRendimento& arvore, std::int64_t custoKg,
                          const std::vector<std::optional<std::int64_t>>& valoresKg);

}  // namespace korva::cutmix
