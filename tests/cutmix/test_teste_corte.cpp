// The cutting test's arithmetic and the cuts' value without windows: shares
// proposed from weights to the hundredth, kept tests taken together, and the
// entry's cost split over the cuts to the cent.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/teste_corte.h"
#include "korva/cutmix/valor_cortes.h"

namespace korva::cutmix::test {
namespace {

using Lista = std::vector<std::int64_t>;
using Pesos = std::vector<std::optional<std::int64_t>>;
// No value, which is not the same as 0: a derived product weighed at 0 g is accepted with a share
// of 0, while one without a weight refuses the test.
constexpr auto nada = std::nullopt;

// Weights are in grams; shares and the tolerance are in hundredths of a percent, so 10000 is the
// whole. An empty diferencaGramas or marcados means the case does not check it, and a refused case
// is expected to have no rows.
struct PropostaCase {
    const char* nome;
    std::optional<std::int64_t> entrada, perda;
    Pesos derivados;
    Lista atuais;
    std::int64_t tolerancia;
    RecusaTeste recusa;
    Lista propostos = {};
    Lista diferencaGramas = {};
    std::vector<bool> marcados = {};
    std::int64_t naoPesado = 0;
    std::size_t linhaSemPeso = 0;
};

class Proposta : public ::testing::TestWithParam<PropostaCase> {};

TEST_P(Proposta, DosPesosAosPercentuais) {
    const PropostaCase& c = GetParam();
    const PropostaTeste p = propoeTeste({c.entrada, c.perda, c.derivados}, c.atuais, c.tolerancia);
    ASSERT_EQ(p.recusa, c.recusa);
    if (!p.aceita()) {
        EXPECT_TRUE(p.linhas.empty());
        // The row index counts from 0: in {500, nada, 200} it is 1. It is checked for this refusal
        // alone.
        if (c.recusa == RecusaTeste::DerivadoSemPeso) {
            EXPECT_EQ(p.linhaSemPeso, c.linhaSemPeso);
        }
        return;
    }
    Lista propostos, gramas;
    std::vector<bool> marcados;
    for (const LinhaProposta& l : p.linhas) {
        propostos.push_back(l.proposto);
        gramas.push_back(l.diferencaGramas);
        marcados.push_back(l.foraDaTolerancia);
        EXPECT_EQ(l.diferenca, l.proposto - l.atual);
    }
    EXPECT_EQ(propostos, c.propostos);
    // Rounded down one by one the shares can miss 100%, so the sum is checked on all accepted
    // cases: three times 3333 is 9999, and the hundredth left must land on a row.
    EXPECT_EQ(std::accumulate(propostos.begin(), propostos.end(), std::int64_t{0}), 10000);
    if (!c.diferencaGramas.empty()) {
        EXPECT_EQ(gramas, c.diferencaGramas);
    }
    if (!c.marcados.empty()) {
        EXPECT_EQ(marcados, c.marcados);
    }
    // The entry less the loss and the weighed products: 100000 - 4000 - 90000 = 6000 in
    // perda_e_resto.
    EXPECT_EQ(p.naoPesado, c.naoPesado);
}

// Shares are taken over the products' sum, not the entry: in perda_espalhada 60000 of 90000 is
// 6667. The difference in grams is then taken over the entry: 6,67% of 100000 g is 6670 g. Marks
// follow the share and not the grams, so in tres_iguais a difference of one hundredth is marked
// though it is 0,3 g and shows as 0. The loss counts against the entry too: 600 + 300 + 101 passes
// 1000 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, Proposta,
    ::testing::Values(
        // Three equal weights: the hundredth left over goes to the first row.
        PropostaCase{"tres_iguais_empate_ao_primeiro",
                     3000,
                     nada,
                     {1000, 1000, 1000},
                     {3333, 3333, 3334},
                     0,
                     RecusaTeste::Nenhuma,
                     {3334, 3333, 3333},
                     {0, 0, 0},
                     {true, false, true}},
        // The loss spread over the products by their weights.
        PropostaCase{"perda_espalhada",
                     100000,
                     10000,
                     {60000, 30000},
                     {6000, 4000},
                     50,
                     RecusaTeste::Nenhuma,
                     {6667, 3333},
                     {6670, -6670},
                     {true, true}},
        // Without a loss line the rest of the entry is shown as not weighed.
        PropostaCase{"resto_nao_pesado",
                     100000,
                     nada,
                     {50000, 40000},
                     {5556, 4444},
                     0,
                     RecusaTeste::Nenhuma,
                     {5556, 4444},
                     {0, 0},
                     {false, false},
                     10000},
        PropostaCase{
            "perda_e_resto", 100000, 4000, {50000, 40000}, {}, 0, RecusaTeste::Nenhuma, {5556, 4444}, {}, {}, 6000},
        // The tolerance is "more than": exactly at it is not marked.
        PropostaCase{"tolerancia_no_limite",
                     10000,
                     nada,
                     {5050, 4950},
                     {5000, 5000},
                     50,
                     RecusaTeste::Nenhuma,
                     {5050, 4950},
                     {50, -50},
                     {false, false}},
        PropostaCase{"tolerancia_passada",
                     10000,
                     nada,
                     {5051, 4949},
                     {5000, 5000},
                     50,
                     RecusaTeste::Nenhuma,
                     {5051, 4949},
                     {51, -51},
                     {true, true}},
        // A gram and a half of difference is two grams, away from zero either way.
        PropostaCase{"diferenca_grama_e_meio",
                     15000,
                     nada,
                     {5001, 4999},
                     {5000, 5000},
                     100,
                     RecusaTeste::Nenhuma,
                     {5001, 4999},
                     {2, -2},
                     {false, false},
                     5000},
        PropostaCase{"produto_nao_obtido",
                     2000,
                     nada,
                     {0, 2000},
                     {1000, 9000},
                     0,
                     RecusaTeste::Nenhuma,
                     {0, 10000},
                     {-200, 200}},
        PropostaCase{"pesos_exatos_com_perda", 1000, 100, {900}, {10000}, 0, RecusaTeste::Nenhuma, {10000}, {0}},
        PropostaCase{"pesos_enormes",
                     kPesoMaximoGramas,
                     nada,
                     {kPesoMaximoGramas - 1, 1},
                     {5000, 5000},
                     0,
                     RecusaTeste::Nenhuma,
                     {10000, 0},
                     {500000000000, -500000000000}},
        PropostaCase{"sem_derivados", 1000, nada, {}, {}, 0, RecusaTeste::SemDerivados},
        PropostaCase{"sem_entrada", nada, nada, {500}, {10000}, 0, RecusaTeste::SemPesoEntrada},
        PropostaCase{"entrada_zero", 0, nada, {0}, {10000}, 0, RecusaTeste::SemPesoEntrada},
        PropostaCase{
            "derivado_sem_peso", 1000, nada, {500, nada, 200}, {}, 0, RecusaTeste::DerivadoSemPeso, {}, {}, {}, 0, 1},
        PropostaCase{"soma_zero", 1000, nada, {0, 0}, {}, 0, RecusaTeste::SomaZero},
        PropostaCase{"acima_da_entrada", 1000, nada, {600, 401}, {}, 0, RecusaTeste::AcimaDaEntrada},
        PropostaCase{"acima_com_perda", 1000, 101, {600, 300}, {}, 0, RecusaTeste::AcimaComPerda}),
    [](const auto& info) { return std::string(info.param.nome); });

// Kept tests taken together: each product's weights added up, by product
// whatever order each test kept them in.
TEST(SomaTestes, SomaPorProdutoERecusaTestesDeOutroMix) {
    // The second test keeps its products in the other order and has no loss. Adding by position
    // would give 69000 for product 11 instead of 70000, and a missing loss must count as nothing
    // instead of voiding the total.
    const std::vector<TesteGuardado> testes = {
        {1, 100000, 5000, {{11, 60000}, {12, 35000}}},
        {2, 20000, nada, {{12, 9000}, {11, 10000}}},
    };
    const MediaTestes m = somaTestes(testes, {11, 12});
    ASSERT_EQ(m.recusa, RecusaMedia::Nenhuma);
    EXPECT_EQ(m.pesos.entrada, std::optional<std::int64_t>(120000));
    EXPECT_EQ(m.pesos.perda, std::optional<std::int64_t>(5000));
    EXPECT_EQ(m.pesos.derivados, (Pesos{70000, 44000}));
    // The weight-weighted average: 70 / 114 and 44 / 114.
    const PropostaTeste p = propoeTeste(m.pesos, {5000, 5000}, 0);
    ASSERT_TRUE(p.aceita());
    // 70000 of 114000 is 6140,35 and 44000 is 3859,65; the hundredth left goes to the larger
    // fraction, the second. Averaging the two tests' own shares would give about 5789 for the
    // first, since the small test would weigh as much as the big one.
    EXPECT_EQ(p.linhas.at(0).proposto, 6140);
    EXPECT_EQ(p.linhas.at(1).proposto, 3860);

    struct Caso {
        const char* nome;
        Lista produtos;
        RecusaMedia recusa;
        std::int64_t teste, produto;
    };
    // The mix and the kept tests must have the same products. Both tests lack 13 and both have 12,
    // and the one reported is the first.
    for (const Caso& c : {Caso{"produto_novo_no_mix", {11, 12, 13}, RecusaMedia::ProdutoFaltando, 1, 13},
                          Caso{"produto_que_saiu_do_mix", {11}, RecusaMedia::ProdutoAMais, 1, 12}}) {
        const MediaTestes r = somaTestes(testes, c.produtos);
        EXPECT_EQ(r.recusa, c.recusa) << c.nome;
        EXPECT_EQ(r.teste, c.teste) << c.nome;
        EXPECT_EQ(r.produto, c.produto) << c.nome;
    }
    EXPECT_EQ(somaTestes({}, {11}).recusa, RecusaMedia::NenhumTeste);
}

// Weights are in grams, costs and values in cents, prices in cents per kg. rendimentoValor is the
// output's value over the entry's cost in hundredths of a percent, 140000 over 100000 giving
// 14000, and is empty when the entry cost nothing. custoPorValorKg is empty for a cut of zero
// grams, which would divide by zero.
struct ValorCase {
    const char* nome;
    std::int64_t entrada, custoKg;
    Lista cortes;
    std::vector<std::optional<std::int64_t>> valoresKg;
    std::int64_t custoEntrada, valorSaida;
    std::optional<std::int64_t> rendimentoValor;
    Lista custoPorPeso, custoPorValor;
    std::vector<std::optional<std::int64_t>> custoPorValorKg;
};

class Valor : public ::testing::TestWithParam<ValorCase> {};

TEST_P(Valor, CustoRepartidoAoCentavo) {
    const ValorCase& c = GetParam();
    // The cost is split twice, over the weights and over weight times price. In dois_cortes the
    // sales are 120000 and 20000, so by value the first cut takes 100000 * 120 / 140 = 85714,29
    // and the second 14285,71; the cent left goes to the larger fraction, giving 85714 and 14286.
    // Per kg the first is 85714 / 60, rounded to 1429.
    const ValorCortes v = valorDosCortes(c.entrada, c.custoKg, c.cortes, c.valoresKg);
    EXPECT_EQ(v.custoEntrada, c.custoEntrada);
    EXPECT_EQ(v.valorSaida, c.valorSaida);
    EXPECT_EQ(v.rendimentoValor, c.rendimentoValor);
    Lista porPeso, porValor;
    std::vector<std::optional<std::int64_t>> porValorKg;
    for (const ValorCorte& corte : v.cortes) {
        porPeso.push_back(corte.custoPorPeso);
        porValor.push_back(corte.custoPorValor);
        porValorKg.push_back(corte.custoPorValorKg);
    }
    EXPECT_EQ(porPeso, c.custoPorPeso);
    EXPECT_EQ(porValor, c.custoPorValor);
    EXPECT_EQ(porValorKg, c.custoPorValorKg);
    // No drift: both splits are the entry's cost to the cent (when a value exists).
    EXPECT_EQ(std::accumulate(porPeso.begin(), porPeso.end(), std::int64_t{0}), v.custoEntrada);
    // With no price above zero there is nothing to split by: the value split is all zeros while
    // the entry still has its cost, so the sum cannot be checked then.
    if (v.temValor) {
        EXPECT_EQ(std::accumulate(porValor.begin(), porValor.end(), std::int64_t{0}), v.custoEntrada);
    }
}

// In centavo_que_sobra the value of each cut rounds to 33, hence 99 in all, yet the cent left goes
// to the third cut: the split must use the unrounded 33,3, 33,3 and 33,4. In
// pesos_e_precos_enormes weight times price is about 10^20 before the division by 1000, beyond the
// 9,2 * 10^18 a signed 64-bit integer holds, so these limits need a wider intermediate.
INSTANTIATE_TEST_SUITE_P(
    Casos, Valor,
    ::testing::Values(
        // 100 kg at 10,00: 60 kg sold at 20,00 and 40 kg at 5,00.
        ValorCase{"dois_cortes",
                  100000,
                  1000,
                  {60000, 40000},
                  {2000, 500},
                  100000,
                  140000,
                  14000,
                  {60000, 40000},
                  {85714, 14286},
                  {1429, 357}},
        ValorCase{"corte_sem_valor_nao_leva_custo",
                  100000,
                  1000,
                  {60000, 40000},
                  {2000, nada},
                  100000,
                  120000,
                  12000,
                  {60000, 40000},
                  {100000, 0},
                  {1667, 0}},
        ValorCase{
            "nenhum_valor", 100000, 1000, {60000, 40000}, {nada, 0}, 100000, 0, 0, {60000, 40000}, {0, 0}, {0, 0}},
        ValorCase{"entrada_sem_custo", 100000, 0, {60000, 40000}, {2000, 500}, 0, 140000, nada, {0, 0}, {0, 0}, {0, 0}},
        // 1,00 over 333 + 333 + 334 g: the cent left goes to the largest fraction.
        ValorCase{"centavo_que_sobra",
                  1000,
                  100,
                  {333, 333, 334},
                  {100, 100, 100},
                  100,
                  99,
                  9900,
                  {33, 33, 34},
                  {33, 33, 34},
                  {99, 99, 102}},
        ValorCase{
            "corte_de_zero_grama", 1000, 100, {0, 1000}, {500, 100}, 100, 100, 10000, {0, 100}, {0, 100}, {nada, 100}},
        // Half a cent is a cent: 1 g at 5,00 per kg is 0,005.
        ValorCase{"meio_centavo", 1, 500, {1}, {500}, 1, 1, 10000, {1}, {1}, {1000}},
        ValorCase{"pesos_e_precos_enormes",
                  kPesoMaximoGramas,
                  kPrecoMaximoCentavos,
                  {kPesoMaximoGramas - 1, 1},
                  {kPrecoMaximoCentavos, kPrecoMaximoCentavos},
                  99999998999900000,
                  99999998999900000,
                  10000,
                  {99999998999800000, 100000},
                  {99999998999800000, 100000},
                  {99999999, 100000000}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Centavos, ComoODinheiroEDigitado) {
    struct Caso {
        const char* texto;
        std::optional<std::int64_t> esperado;
    };
    // The comma marks decimals and the dot groups thousands. A single decimal is tenths, so 12,5
    // is 1250; three decimals are refused and not rounded. 999.999,99 is still accepted, and one
    // cent more gives no value. Zero is an amount, while empty text, letters and a negative number
    // give none.
    for (const Caso& c :
         {Caso{"12,5", 1250}, Caso{"1.234,56", 123456}, Caso{"0", 0}, Caso{"999.999,99", 99999999},
          Caso{"1.000.000,00", nada}, Caso{"1,234", nada}, Caso{"-1", nada}, Caso{"", nada}, Caso{"abc", nada}})
        EXPECT_EQ(centavos(c.texto), c.esperado) << c.texto;
}

}  // namespace
}  // namespace korva::cutmix::test
