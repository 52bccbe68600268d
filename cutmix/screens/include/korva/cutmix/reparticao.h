#pragma once
// A whole amount split in proportion to weights, to the unit, by the
// largest-remainder rule: each part gets the whole units of its exact share,
// and the units left over go one each to the parts with the largest
// fractions left, ties to the part listed first. The parts add up to the
// amount exactly. The same rule spreads an entry weight over the shares
// (grams), proposes shares from weighed cuts (hundredths) and splits a cost
// over the cuts (cents).

#include <cstdint>
#include <vector>

namespace korva::cutmix {

// Weights may be products such as grams x cents per kg, beyond 64 bits.
using Peso128 = __int128;

// TOTAL (>= 0) in proportion to PESOS (each >= 0). All zero when every
// weight is zero. TOTAL x any weight must fit in 127 bits.
std::vector<std::int64_t> reparteProporcional(std::int64_t total, const std::vector<Peso128>& pesos);

// A / B rounded to the nearest whole, halves away from zero; B > 0.
std::int64_t divideArredondado(Peso128 a, Peso128 b);

}  // namespace korva::cutmix
