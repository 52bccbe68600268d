/*
 * Divides in integers without losing units. reparteProporcional splits a total by weights so that
 * the parts add up to it, and divideArredondado rounds a single quotient. Both expect non-negative
 * weights or a positive divisor.
 */
#include "korva/cutmix/reparticao.h"

#include <algorithm>
#include <numeric>

namespace korva::cutmix {

std::vector<std::int64_t> reparteProporcional(std::int64_t total, const std::vector<Peso128>& pesos) {
    std::vector<std::int64_t> partes(pesos.size(), 0);
    const Peso128 soma = std::accumulate(pesos.begin(), pesos.end(), Peso128{0});
    // With no weights, or with a sum of zero, nothing is shared out and the parts stay 0.
    if (soma <= 0) return partes;
    std::vector<Peso128> sobra(pesos.size());
    std::int64_t distribuido = 0;
    for (std::size_t i = 0; i < pesos.size(); ++i) {
        const Peso128 exato = static_cast<Peso128>(total) * pesos[i];
        partes[i] = static_cast<std::int64_t>(exato / soma);
        sobra[i] = exato % soma;
        distribuido += partes[i];
    }
    // Fewer units are left than parts with a fraction: the fractions add up
    // to those units, and each is below one.
    std::int64_t faltam = total - distribuido;
    std::vector<std::size_t> ordem(pesos.size());
    std::iota(ordem.begin(), ordem.end(), std::size_t{0});
    // Stable, so equal fractions favour the earlier part: 100 over weights 1, 1, 1 gives 33 each,
    // and the unit left makes it 34, 33, 33.
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return sobra[a] > sobra[b]; });
    for (std::size_t i = 0; faltam > 0 && i < ordem.size(); ++i, --faltam) ++partes[ordem[i]];
    return partes;
}

// Halves round away from zero: -5 over 2 works on 5, gets (5 + 1) / 2 = 3 and returns -3.
std::int64_t divideArredondado(Peso128 a, Peso128 b) {
    const bool negativo = a < 0;
    const Peso128 m = negativo ? -a : a;
    const Peso128 q = (m + b / 2) / b;
    return static_cast<std::int64_t>(negativo ? -q : q);
}

}  // namespace korva::cutmix
