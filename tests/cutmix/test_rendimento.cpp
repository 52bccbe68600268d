// The yield arithmetic without windows: weights spread to the gram by the
// largest-remainder rule, what is refused, and the entry weight as typed.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "korva/cutmix/rendimento.h"

namespace korva::cutmix::test {
namespace {

using Gramas = std::vector<std::int64_t>;

// One call to simulaRendimento and its expected outcome; recusa decides whether the grams or the
// refusal are checked. The shares in centesimos are hundredths of a percent, so 3333 is 33,33 and
// a complete mix adds up to 10000.
struct SimulaCase {
    const char* nome;
    const char* forma;
    std::int64_t peso;
    std::vector<std::int64_t> centesimos;
    Gramas esperado;               // when accepted
    // Null means the call must succeed, so an accepted case leaves it out.
    const char* recusa = nullptr;  // when refused
};

class Simula : public ::testing::TestWithParam<SimulaCase> {};

TEST_P(Simula, EspalhaOPesoAoGrama) {
    const SimulaCase& c = GetParam();
    const Simulacao s = simulaRendimento(c.forma, c.peso, c.centesimos);
    if (c.recusa) {
        // By text: a message's literal may sit at another address in each unit.
        ASSERT_NE(s.recusa, nullptr);
        EXPECT_STREQ(s.recusa, c.recusa);
        // A refusal comes with no grams at all, not with a partial spread.
        EXPECT_TRUE(s.gramas.empty());
        return;
    }
    // The streamed text is evaluated only when the assertion fails, and by then recusa is not
    // null.
    ASSERT_EQ(s.recusa, nullptr) << s.recusa;
    EXPECT_EQ(s.gramas, c.esperado);
    // Never a gram lost or invented.
    EXPECT_EQ(std::accumulate(s.gramas.begin(), s.gramas.end(), std::int64_t{0}), c.peso);
}

// At this weight the product of peso and a share no longer fits in 64 bits, so a plain
// multiplication would overflow. The exact shares end in ,4731 ,4731 and ,0538: one gram is left
// over, and the first of the two tied rows takes it.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// In tercos_1kg the exact shares are 333,3 333,3 and 333,4; rounding down gives 999, and the gram
// left goes to the third row. Equal fractions are settled by position, the earlier row first, and
// a row at zero gets nothing even when it stands first. 11000 with -1000 adds up to 10000, so the
// sum check alone would let it through and the sign needs a check of its own.
INSTANTIATE_TEST_SUITE_P(
    Casos, Simula,
    ::testing::Values(SimulaCase{"tercos_1kg", "V", 1000, {3333, 3333, 3334}, {333, 333, 334}},
                      SimulaCase{"tercos_1kg_maior_primeiro", "T", 1000, {3334, 3333, 3333}, {334, 333, 333}},
                      // 7,5772 311,3631 176,9675 344,7626 23,7286 132,6010: four grams left
                      // go to the four largest fractions.
                      SimulaCase{"seis_997g", "V", 997, {76, 3123, 1775, 3458, 238, 1330}, {7, 311, 177, 345, 24, 133}},
                      SimulaCase{"empate_primeiro_da_grade", "V", 1, {5000, 5000}, {1, 0}},
                      SimulaCase{"empate_quatro_quartos_2g", "V", 2, {2500, 2500, 2500, 2500}, {1, 1, 0, 0}},
                      SimulaCase{"zero_por_cento_nunca_ganha", "V", 1, {0, 5000, 5000}, {0, 1, 0}},
                      SimulaCase{"um_so_derivado", "T", 123456, {10000}, {123456}},
                      SimulaCase{"peso_zero", "V", 0, {3333, 3333, 3334}, {0, 0, 0}},
                      SimulaCase{"peso_maximo_64_bits",
                                 "V",
                                 kMax,
                                 {3333, 3333, 3334},
                                 {3074149899883696777, 3074149899883696776, 3075072237087382254}},
                      SimulaCase{"balanca", "B", 1000, {5000, 5000}, {}, kMsgSimulacaoBalanca},
                      SimulaCase{"sem_forma", "", 1000, {10000}, {}, kMsgSimulacaoSemPesagem},
                      SimulaCase{"sem_derivados", "V", 1000, {}, {}, kMsgSimulacaoSemDerivados},
                      SimulaCase{"soma_99_99", "V", 1000, {5000, 4999}, {}, kMsgSimulacaoSoma},
                      SimulaCase{"soma_100_01", "T", 1000, {5000, 5001}, {}, kMsgSimulacaoSoma},
                      SimulaCase{"negativo_que_completa_100", "V", 1000, {11000, -1000}, {}, kMsgSimulacaoNegativo},
                      SimulaCase{"peso_negativo", "V", -1, {10000}, {}, kMsgPesoInvalido}),
    [](const auto& info) { return std::string(info.param.nome); });

// Every weight up to 5 kg over an awkward mix: the total is exact and no
// product is more than a gram away from its exact share.
TEST(Rendimento, CadaProdutoFicaAMenosDeUmGramaDaSuaParte) {
    // Adds up to 10000, which simulaRendimento requires before it spreads a weight.
    const std::vector<std::int64_t> c = {76, 3123, 1775, 3458, 238, 1330};
    for (std::int64_t peso = 0; peso <= 5000; ++peso) {
        const Simulacao s = simulaRendimento("T", peso, c);
        ASSERT_EQ(s.recusa, nullptr);
        std::int64_t total = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const std::int64_t exato10000 = peso * c[i];  // the share, in 1/10000 g
            // Kept in 1/10000 g so that the comparison stays in integers. At 997 g the first row
            // is owed 75772 and gets 7 g, or 70000: a difference of -5772. Both limits are
            // exclusive because a share is rounded down and then given one gram at most.
            const std::int64_t diferenca = s.gramas[i] * 10000 - exato10000;
            ASSERT_GT(diferenca, -10000) << peso << " g, row " << i;
            ASSERT_LT(diferenca, 10000) << peso << " g, row " << i;
            total += s.gramas[i];
        }
        ASSERT_EQ(total, peso);
    }
}

// The text is in kilograms and gramas in grams; nullopt stands for a text that is refused.
struct PesoCase {
    const char* nome;
    const char* texto;
    std::optional<std::int64_t> gramas;
};

class Peso : public ::testing::TestWithParam<PesoCase> {};

// With the comma as decimal mark a lone point still counts as decimal, so 1.000 and 1,000 are both
// one kilogram. When both marks appear, the last one is the decimal.
TEST_P(Peso, LidoComoOUsuarioDigita) { EXPECT_EQ(pesoEmGramas(GetParam().texto, ','), GetParam().gramas); }

INSTANTIATE_TEST_SUITE_P(
    Casos, Peso,
    ::testing::Values(PesoCase{"um_kg_virgula", "1,000", 1000}, PesoCase{"um_kg_ponto", "1.000", 1000},
                      PesoCase{"inteiro", " 997 ", 997000}, PesoCase{"meio_kg", "0,5", 500},
                      PesoCase{"milhar_e_decimal", "1.234,567", 1234567}, PesoCase{"ingles", "1,234.5", 1234500},
                      PesoCase{"maximo", "999.999.999,999", 999999999999},
                      PesoCase{"acima_do_maximo", "1.000.000.000,000", std::nullopt},
                      PesoCase{"digitos_demais", "99999999999999999999999", std::nullopt},
                      PesoCase{"quatro_casas", "1,0005", std::nullopt}, PesoCase{"negativo", "-1", std::nullopt},
                      PesoCase{"dois_pontos_sem_virgula", "1.2.3", std::nullopt},
                      PesoCase{"milhar_fora_do_lugar", "12.34,5", std::nullopt},
                      PesoCase{"letras", "1 kg", std::nullopt}, PesoCase{"vazio", "  ", std::nullopt},
                      PesoCase{"so_virgula", ",", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

// With the point as the session's decimal mark (English) the comma only
// groups: "12,345" is twelve thousand kilograms, as an English reader takes it.
TEST(Rendimento, PesoComPontoDecimal) {
    EXPECT_EQ(pesoEmGramas("99,999.200", '.'), 99999200);
    EXPECT_EQ(pesoEmGramas("1.5", '.'), 1500);
    EXPECT_EQ(pesoEmGramas("12,345", '.'), 12345000);
    EXPECT_EQ(pesoEmGramas("1,000", '.'), 1000000);
    // A comma that only groups needs three digits after it, so 1,5 is refused instead of being
    // taken for one and a half.
    EXPECT_EQ(pesoEmGramas("1,5", '.'), std::nullopt);
    EXPECT_EQ(pesoEmGramas("1,2345", '.'), std::nullopt);
    // formataKg takes the decimal mark first and the grouping mark second; here it writes
    // 1,234,567.890, and reading that back must give the same grams.
    EXPECT_EQ(pesoEmGramas(formataKg(1234567890, '.', ','), '.'), 1234567890);
}

TEST(Rendimento, FormataKgEPercentual) {
    EXPECT_EQ(formataKg(1234567), "1.234,567");
    EXPECT_EQ(formataKg(0), "0,000");
    EXPECT_EQ(formataKg(5), "0,005");
    EXPECT_EQ(formataKg(999999999999), "999.999.999,999");
    // The whole kilograms are zero here and an integer zero carries no sign, so the minus has to
    // come from the grams.
    EXPECT_EQ(formataKg(-5), "-0,005");
    EXPECT_EQ(formataKg(1500, '.', ','), "1.500");
    EXPECT_EQ(formataPercentual(10000), "100,00");
    EXPECT_EQ(formataPercentual(76), "0,76");
}

}  // namespace
}  // namespace korva::cutmix::test
