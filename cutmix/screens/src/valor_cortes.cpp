/*
 * Works out in cents what a set of cuts costs and is worth. valorDosCortes spreads the entry cost
 * over the cuts twice, by weight and by weight times price, and centavos turns a typed price into
 * the cents this takes. Weights are grams and prices cents per kilo, hence the divisions by 1000.
 */
#include "korva/cutmix/valor_cortes.h"

#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/reparticao.h"

namespace korva::cutmix {

ValorCortes valorDosCortes(std::int64_t entrada, std::int64_t custoKg, const std::vector<std::int64_t>& cortes,
                           const std::vector<std::optional<std::int64_t>>& valoresKg) {
    ValorCortes v;
    // Widened before multiplying so the product cannot overflow 64 bits. 12500 g at 1850 cents per
    // kg costs 23125 cents.
    v.custoEntrada = divideArredondado(static_cast<Peso128>(entrada) * custoKg, 1000);
    std::vector<Peso128> porPeso, porValor;
    for (std::size_t i = 0; i < cortes.size(); ++i) {
        // A missing price, or a list shorter than the cuts, counts as zero.
        const std::int64_t preco = i < valoresKg.size() ? valoresKg[i].value_or(0) : 0;
        const Peso128 gramasVezesPreco = static_cast<Peso128>(cortes[i]) * preco;
        porPeso.push_back(cortes[i]);
        porValor.push_back(gramasVezesPreco);
        if (gramasVezesPreco > 0) v.temValor = true;
        ValorCorte c;
        c.valor = divideArredondado(gramasVezesPreco, 1000);
        v.valorSaida += c.valor;
        v.cortes.push_back(c);
    }
    const std::vector<std::int64_t> custoPeso = reparteProporcional(v.custoEntrada, porPeso);
    const std::vector<std::int64_t> custoValor = reparteProporcional(v.custoEntrada, porValor);
    for (std::size_t i = 0; i < v.cortes.size(); ++i) {
        v.cortes[i].custoPorPeso = custoPeso[i];
        v.cortes[i].custoPorValor = custoValor[i];
        if (cortes[i] > 0)
            v.cortes[i].custoPorValorKg = divideArredondado(static_cast<Peso128>(custoValor[i]) * 1000, cortes[i]);
    }
    // Hundredths of a percent: 27750 over 23125 gives 12000, shown as 120.00. Without an entry
    // cost it stays unset.
    if (v.custoEntrada > 0)
        v.rendimentoValor = divideArredondado(static_cast<Peso128>(v.valorSaida) * 10000, v.custoEntrada);
    return v;
}

std::optional<std::int64_t> centavos(const char* texto, char decimal) {
    // A price reads as a weight does, with two decimals instead of three.
    const std::optional<std::int64_t> milesimos = pesoEmGramas(texto, decimal);
    // 12.34 reads as 12340 and gives 1234 cents; 12.345 leaves a remainder and is refused.
    if (!milesimos || *milesimos % 10 != 0) return std::nullopt;
    const std::int64_t c = *milesimos / 10;
    if (c > kPrecoMaximoCentavos) return std::nullopt;
    return c;
}

}  // namespace korva::cutmix
