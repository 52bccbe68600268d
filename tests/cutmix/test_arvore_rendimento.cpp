// The yield tree without windows: the entry weight followed through the mixes
// that take a derived product as origin, each level split to the gram.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <numeric>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "korva/cutmix/arvore_rendimento.h"
#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/valor_arvore.h"

namespace korva::cutmix::test {
namespace {

// One printed row: level, product, grams, share of the first entry, how it ends, mix followed.
struct LinhaArvore {
    int nivel;
    std::int64_t produto;
    std::int64_t gramas;
    std::int64_t participacao;
    FimRamo fim;
    std::int64_t mix = 0;
    bool operator==(const LinhaArvore& o) const {
        return std::tie(nivel, produto, gramas, participacao, fim, mix) ==
               std::tie(o.nivel, o.produto, o.gramas, o.participacao, o.fim, o.mix);
    }
};

std::ostream& operator<<(std::ostream& os, const LinhaArvore& l) {
    return os << "{" << l.nivel << ", " << l.produto << ", " << l.gramas << "g, " << l.participacao << ", fim "
              << static_cast<int>(l.fim) << ", mix " << l.mix << "}";
}

MixArvore mix(std::int64_t id, const char* forma, std::vector<std::int64_t> origens,
              std::vector<std::pair<std::int64_t, std::int64_t>> derivados) {
    MixArvore m{id, "MIX " + std::to_string(id), forma, std::move(origens), {}};
    for (auto [produto, centesimos] : derivados)
        m.derivados.push_back({produto, std::to_string(produto), "PRODUTO " + std::to_string(produto), centesimos});
    return m;
}

// The plant: its mixes, looked up by origin product as the window's reading does.
struct Planta {
    std::vector<MixArvore> mixes;
    std::map<std::int64_t, int> consultas;  // how often each product was asked for
    MixesDaOrigem porOrigem() {
        return [this](std::int64_t produto) {
            ++consultas[produto];
            std::vector<MixArvore> r;
            for (const MixArvore& m : mixes)
                for (std::int64_t o : m.origens)
                    if (o == produto) r.push_back(m);
            return r;
        };
    }
};

std::vector<LinhaArvore> linhas(const ArvoreRendimento& a) {
    std::vector<LinhaArvore> r;
    for (const NoArvore* n : linhasDaArvore(a))
        r.push_back({n->nivel, n->produto.sequencial, n->gramas, n->participacao, n->fim, n->mixSeguido});
    return r;
}

// Each row's children add up to its grams and its share, at every depth.
void confereSomas(const std::vector<NoArvore>& nos) {
    for (const NoArvore& n : nos) {
        if (n.filhos.empty()) continue;
        std::int64_t g = 0, p = 0;
        for (const NoArvore& f : n.filhos) {
            g += f.gramas;
            p += f.participacao;
        }
        EXPECT_EQ(g, n.gramas) << "filhos do produto " << n.produto.sequencial;
        EXPECT_EQ(p, n.participacao) << "filhos do produto " << n.produto.sequencial;
        confereSomas(n.filhos);
    }
}

// Root R1: origin 1, derived 10 (60%) and 11 (40%).
const MixArvore kRaiz = mix(1, "V", {1}, {{10, 6000}, {11, 4000}});
// 10 goes on into M2 (20 and 21 half each); 20 into M3 (thirds).
const MixArvore kM2 = mix(2, "T", {10}, {{20, 5000}, {21, 5000}});
const MixArvore kM3 = mix(3, "V", {20}, {{30, 3333}, {31, 3333}, {32, 3334}});

struct CasoArvore {
    const char* nome;
    std::vector<MixArvore> planta;
    EscolhasArvore escolhas;
    std::int64_t entrada;
    std::vector<LinhaArvore> esperado;
    std::vector<std::int64_t> niveis;  // levels present
};

class Arvore : public ::testing::TestWithParam<CasoArvore> {};

TEST_P(Arvore, SegueOsMixesAoGrama) {
    const CasoArvore& c = GetParam();
    Planta planta{c.planta, {}};
    const ArvoreRendimento a = montaArvore(kRaiz, planta.porOrigem(), c.escolhas, c.entrada);
    ASSERT_EQ(a.recusa, nullptr) << a.recusa;
    EXPECT_EQ(linhas(a), c.esperado);
    confereSomas(a.nos);
    // Every level, with the final cuts above it, is the entry weight exactly.
    EXPECT_EQ(a.totaisPorNivel, std::vector<std::int64_t>(c.niveis.size(), c.entrada));
    for (const auto& [produto, vezes] : planta.consultas) EXPECT_EQ(vezes, 1) << "produto " << produto;
}

using F = FimRamo;

INSTANTIATE_TEST_SUITE_P(
    Casos, Arvore,
    ::testing::Values(
        CasoArvore{"um_nivel", {}, {}, 1000, {{1, 10, 600, 6000, F::Corte}, {1, 11, 400, 4000, F::Corte}}, {1}},
        CasoArvore{"tres_niveis",
                   {kM2, kM3},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 2},
                    {2, 20, 300, 3000, F::Segue, 3},
                    // 99,99 99,99 100,02: the two grams left go to the first two.
                    {3, 30, 100, 1000, F::Corte},
                    {3, 31, 100, 1000, F::Corte},
                    {3, 32, 100, 1000, F::Corte},
                    {2, 21, 300, 3000, F::Corte},
                    {1, 11, 400, 4000, F::Corte}},
                   {1, 2, 3}},
        // 997 g: 598,2 / 398,8 then 299,1 / 299,1 then thirds of 299.
        CasoArvore{"tres_niveis_gramas_impares",
                   {kM2, kM3},
                   {},
                   997,
                   {{1, 10, 598, 6000, F::Segue, 2},
                    {2, 20, 299, 3000, F::Segue, 3},
                    // 99,6567 99,6567 99,6866: the largest fraction first, then the tie's first.
                    {3, 30, 100, 1000, F::Corte},
                    {3, 31, 99, 1000, F::Corte},
                    {3, 32, 100, 1000, F::Corte},
                    {2, 21, 299, 3000, F::Corte},
                    {1, 11, 399, 4000, F::Corte}},
                   {1, 2, 3}},
        CasoArvore{"peso_zero",
                   {kM2},
                   {},
                   0,
                   {{1, 10, 0, 6000, F::Segue, 2},
                    {2, 20, 0, 3000, F::Corte},
                    {2, 21, 0, 3000, F::Corte},
                    {1, 11, 0, 4000, F::Corte}},
                   {1, 2}},
        // 21 goes back into the root's origin: the branch stops there.
        CasoArvore{"ciclo_volta_a_origem",
                   {kRaiz, kM2, mix(5, "V", {21}, {{1, 10000}})},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 2},
                    {2, 20, 300, 3000, F::Corte},
                    {2, 21, 300, 3000, F::Segue, 5},
                    {3, 1, 300, 3000, F::Ciclo},
                    {1, 11, 400, 4000, F::Corte}},
                   {1, 2, 3}},
        // 20 comes out of M2 and goes back into M2 (also an origin of it).
        CasoArvore{"ciclo_no_mesmo_mix",
                   {mix(2, "T", {10, 20}, {{20, 5000}, {21, 5000}})},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 2},
                    {2, 20, 300, 3000, F::Ciclo},
                    {2, 21, 300, 3000, F::Corte},
                    {1, 11, 400, 4000, F::Corte}},
                   {1, 2}},
        CasoArvore{"balanca_encerra_o_ramo",
                   {mix(2, "B", {10}, {{20, 0}, {21, 0}})},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::Balanca, 2}, {1, 11, 400, 4000, F::Corte}},
                   {1}},
        CasoArvore{"soma_errada_encerra_o_ramo",
                   {mix(2, "V", {10}, {{20, 5000}, {21, 4000}})},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::NaoSimulavel, 2}, {1, 11, 400, 4000, F::Corte}},
                   {1}},
        // 10 is origin of M2 and M4: the first by key unless the engineer picks.
        CasoArvore{"varios_segue_o_primeiro",
                   {kM2, mix(4, "V", {10}, {{40, 10000}})},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 2},
                    {2, 20, 300, 3000, F::Corte},
                    {2, 21, 300, 3000, F::Corte},
                    {1, 11, 400, 4000, F::Corte}},
                   {1, 2}},
        CasoArvore{"varios_escolhido",
                   {kM2, mix(4, "V", {10}, {{40, 10000}})},
                   {{10, 4}},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 4}, {2, 40, 600, 6000, F::Corte}, {1, 11, 400, 4000, F::Corte}},
                   {1, 2}},
        CasoArvore{"varios_nao_seguir",
                   {kM2, mix(4, "V", {10}, {{40, 10000}})},
                   {{10, kNaoSeguir}},
                   1000,
                   {{1, 10, 600, 6000, F::NaoSeguido}, {1, 11, 400, 4000, F::Corte}},
                   {1}},
        CasoArvore{"escolha_que_nao_existe_mais",
                   {kM2, mix(4, "V", {10}, {{40, 10000}})},
                   {{10, 99}},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 2},
                    {2, 20, 300, 3000, F::Corte},
                    {2, 21, 300, 3000, F::Corte},
                    {1, 11, 400, 4000, F::Corte}},
                   {1, 2}},
        // 10 and 11 both lead into M6 (a diamond): two branches, one reading of 30.
        CasoArvore{"dois_ramos_no_mesmo_mix",
                   {mix(6, "V", {10, 11}, {{30, 10000}})},
                   {},
                   1000,
                   {{1, 10, 600, 6000, F::Segue, 6},
                    {2, 30, 600, 6000, F::Corte},
                    {1, 11, 400, 4000, F::Segue, 6},
                    {2, 30, 400, 4000, F::Corte}},
                   {1, 2}}),
    [](const ::testing::TestParamInfo<CasoArvore>& i) { return std::string(i.param.nome); });

TEST(ArvoreNotas, OMixQueEncerraORamoDizPorQue) {
    Planta planta{{mix(2, "B", {10}, {}), mix(4, "V", {10}, {{40, 10000}}), mix(7, "", {11}, {{50, 10000}})}, {}};
    const ArvoreRendimento a = montaArvore(kRaiz, planta.porOrigem(), {}, 1000);
    ASSERT_EQ(a.nos.size(), 2u);
    const NoArvore& dez = a.nos[0];
    EXPECT_EQ(dez.fim, FimRamo::Balanca);
    EXPECT_STREQ(dez.nota, kMsgSimulacaoBalanca);
    EXPECT_EQ(dez.descricaoMix, "MIX 2");
    // Both mixes are offered, in key order.
    ASSERT_EQ(dez.candidatos.size(), 2u);
    EXPECT_EQ(dez.candidatos[0].id, 2);
    EXPECT_EQ(dez.candidatos[1].id, 4);
    EXPECT_EQ(a.nos[1].fim, FimRamo::NaoSimulavel);
    EXPECT_STREQ(a.nos[1].nota, kMsgSimulacaoSemPesagem);
}

TEST(ArvoreRecusa, ARaizPrecisaDePercentuais) {
    const struct {
        MixArvore raiz;
        std::int64_t entrada;
        const char* recusa;
    } casos[] = {
        {mix(1, "B", {1}, {{10, 6000}, {11, 4000}}), 1000, kMsgSimulacaoBalanca},
        {mix(1, "V", {1}, {}), 1000, kMsgSimulacaoSemDerivados},
        {mix(1, "V", {1}, {{10, 6000}, {11, 3999}}), 1000, kMsgSimulacaoSoma},
        {kRaiz, -1, kMsgPesoInvalido},
    };
    for (const auto& c : casos) {
        const ArvoreRendimento a = montaArvore(c.raiz, {}, {}, c.entrada);
        ASSERT_NE(a.recusa, nullptr);
        EXPECT_STREQ(a.recusa, c.recusa);
        EXPECT_TRUE(a.nos.empty());
    }
}

// A long chain of mixes, each passing all on to the next: the depth is the
// plant's, and the largest weight stays exact at the bottom.
TEST(ArvoreProfunda, CadeiaLongaComPesoMaximo) {
    Planta planta;
    for (std::int64_t i = 10; i < 60; ++i) planta.mixes.push_back(mix(i, "V", {i}, {{i + 1, 3333}, {1000 + i, 6667}}));
    const MixArvore raiz = mix(1, "V", {1}, {{10, 10000}});
    const ArvoreRendimento a = montaArvore(raiz, planta.porOrigem(), {}, kPesoMaximoGramas);
    ASSERT_EQ(a.recusa, nullptr);
    EXPECT_EQ(a.totaisPorNivel.size(), 51u);
    for (std::int64_t t : a.totaisPorNivel) EXPECT_EQ(t, kPesoMaximoGramas);
    confereSomas(a.nos);
}

// What the final cuts cost and are worth over the three-level tree of 1 kg
// (final cuts 30, 31, 32 of 100 g, 21 of 300 g, 11 of 400 g): each final cut
// as valorDosCortes gives it over the final cuts' grams, each inner row the
// sums of the final cuts under it.
struct CasoValor {
    const char* nome;
    std::int64_t custoKg;
    std::vector<std::optional<std::int64_t>> valoresKg;  // 30, 31, 32, 21, 11
    // Per row in print order (10, 20, 30, 31, 32, 21, 11).
    std::vector<std::int64_t> valor, custoPorPeso, custoPorValor;
    std::int64_t valorSaida;
    std::optional<std::int64_t> rendimento;
};

class ValorDaArvore : public ::testing::TestWithParam<CasoValor> {};

TEST_P(ValorDaArvore, FolhasComoUmMixInternasSomadas) {
    const CasoValor& c = GetParam();
    Planta planta{{kM2, kM3}, {}};
    const ArvoreRendimento a = montaArvore(kRaiz, planta.porOrigem(), {}, 1000);
    std::vector<std::int64_t> finais;
    for (const NoArvore* n : cortesFinais(a)) finais.push_back(n->produto.sequencial);
    EXPECT_EQ(finais, (std::vector<std::int64_t>{30, 31, 32, 21, 11}));
    const ValorArvore v = valorDaArvore(a, c.custoKg, c.valoresKg);
    std::vector<std::int64_t> valor, porPeso, porValor;
    for (const ValorCorte& l : v.linhas) {
        valor.push_back(l.valor);
        porPeso.push_back(l.custoPorPeso);
        porValor.push_back(l.custoPorValor);
    }
    EXPECT_EQ(valor, c.valor);
    EXPECT_EQ(porPeso, c.custoPorPeso);
    EXPECT_EQ(porValor, c.custoPorValor);
    EXPECT_EQ(v.cortes.custoEntrada, c.custoKg);  // 1 kg in
    EXPECT_EQ(v.cortes.valorSaida, c.valorSaida);
    EXPECT_EQ(v.cortes.rendimentoValor, c.rendimento);
    // The level-1 rows hold the whole: the entry's cost to the cent, both ways.
    EXPECT_EQ(porPeso[0] + porPeso[6], c.custoKg);
    EXPECT_EQ(porValor[0] + porValor[6], v.cortes.temValor ? c.custoKg : 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, ValorDaArvore,
                         ::testing::Values(
                             // 10,00 /kg; 31 has no value and carries no cost by value. By value
                             // 250 + 0 + 83,33 + 500 + 166,67: the cent left goes to 11's ,67.
                             CasoValor{"custo_e_valores",
                                       1000,
                                       {3000, std::nullopt, 1000, 2000, 500},
                                       {1000, 400, 300, 0, 100, 600, 200},
                                       {600, 300, 100, 100, 100, 300, 400},
                                       {833, 333, 250, 0, 83, 500, 167},
                                       1200,
                                       12000},
                             // An entry that costs nothing: the values still add up, no yield.
                             CasoValor{"custo_zero",
                                       0,
                                       {3000, std::nullopt, 1000, 2000, 500},
                                       {1000, 400, 300, 0, 100, 600, 200},
                                       {0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0},
                                       1200,
                                       std::nullopt},
                             // No cut has a value: the cost goes by weight only.
                             CasoValor{"sem_valores",
                                       1000,
                                       {},
                                       {0, 0, 0, 0, 0, 0, 0},
                                       {600, 300, 100, 100, 100, 300, 400},
                                       {0, 0, 0, 0, 0, 0, 0},
                                       0,
                                       0}),
                         [](const ::testing::TestParamInfo<CasoValor>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace korva::cutmix::test
