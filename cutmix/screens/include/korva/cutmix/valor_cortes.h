#pragma once
// What each cut of a mix costs and is worth, apart from any window. The
// entry's cost is split over the cuts two ways: by weight (every kg costs
// the same), and by relative sales value (each cut carries the cost in
// proportion to its weight x its sales value per kg, so a cut with no value
// carries none). Both splits add up to the entry's cost to the cent (the
// largest-remainder rule). The value yield is the cuts' sales value over the
// entry's cost.
//
// Money is whole cents, prices cents per kg, weights grams.

#include <cstdint>
#include <optional>
#include <vector>

namespace korva::cutmix {

// The largest price the windows take: 999.999,99 per kg (with the largest
// weight, the entry's cost still fits in 64 bits).
inline constexpr std::int64_t kPrecoMaximoCentavos = 99'999'999;

struct ValorCorte {
    std::int64_t valor = 0;                       // weight x sales value, cents
    std::int64_t custoPorPeso = 0;                // cents
    std::int64_t custoPorValor = 0;               // cents; 0 when no cut has a value
    std::optional<std::int64_t> custoPorValorKg;  // cents per kg; none for a cut of 0 g
};

struct ValorCortes {
    std::int64_t custoEntrada = 0;  // entry weight x cost per kg, cents
    std::int64_t valorSaida = 0;    // the cuts' values added up, cents
    bool temValor = false;          // some cut has weight and a value: the split by value exists
    // Value out over cost in, in hundredths of a percent (10000 is 100,00%);
    // none when the entry costs nothing.
    std::optional<std::int64_t> rendimentoValor;
    std::vector<ValorCorte> cortes;
};

// ENTRADA grams at CUSTO_KG cents per kg, spread into CORTES grams (the
// yield split: they add up to ENTRADA), each sold at VALORES_KG cents per kg
// (none: no value typed, counted as 0). Each rounded to the cent, halves up.
ValorCortes valorDosCortes(std::int64_t entrada, std::int64_t custoKg, const std::vector<std::int64_t>& cortes,
                           const std::vector<std::optional<std::int64_t>>& valoresKg);

// Money as typed ("1.234,56", "12,5"): cents; nullopt when it is not an
// amount of at most two decimals, is negative or is above
// kPrecoMaximoCentavos. DECIMAL is the session's separator, as for weights.
std::optional<std::int64_t> centavos(const char* texto, char decimal = ',');

}  // namespace korva::cutmix
