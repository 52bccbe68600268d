/*
 * Checks the rules of a cut mix on plain values built here, with no window or database.
 * Percentages are totalled in whole hundredths; small builders then make derived rows and a mix,
 * and three rule functions are asked for the first broken rule when saving, when closing and when
 * storing the current derived row. They answer with a message or null, so the tables also fix
 * which rule wins when several are broken. The remaining tests cover a change of weighing mode and
 * the codes that belong to list positions.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/regras.h"
#include "case_name.h"

namespace korva::cutmix::test {
namespace {

struct SomaCase {
    std::vector<double> percentuais;
    bool fechaCem;
};

class Soma : public ::testing::TestWithParam<SomaCase> {};

// Totals of two-decimal values that add up to 100,00 must read as 100 even
// where the same doubles added up miss it.
TEST_P(Soma, EmCentesimos) {
    // An integer total, because each value is rounded to hundredths before it is added: 33.33,
    // 33.33 and 33.34 give 3333 + 3333 + 3334 = 10000. By the same rounding 100.004 still closes,
    // while 100.006 becomes 10001.
    std::int64_t total = 0;
    for (double p : GetParam().percentuais) total += centesimos(korva::Variant(p));
    EXPECT_EQ(total == kCemPorCento, GetParam().fechaCem) << total;
}

INSTANTIATE_TEST_SUITE_P(Casos, Soma,
                         ::testing::Values(SomaCase{{33.33, 33.33, 33.34}, true},
                                           SomaCase{{0.76, 31.23, 17.75, 34.58, 2.38, 13.30}, true},
                                           SomaCase{{0.1, 0.2, 99.7}, true}, SomaCase{{50, 49.99}, false},
                                           SomaCase{{}, false}, SomaCase{{100.004}, true}, SomaCase{{100.006}, false}),
                         [](const ::testing::TestParamInfo<SomaCase>& info) {
                             std::string name = info.param.fechaCem ? "Fecha" : "NaoFecha";
                             // Test names cannot hold a decimal point, so each value is written in
                             // thousandths: 33.33 becomes 33330. Thousandths also keep the digit
                             // that sets 100.004 apart from 100.006.
                             for (double p : info.param.percentuais)
                                 name += "_" + std::to_string(static_cast<long long>(p * 1000 + 0.5));
                             return name;
                         });

// --- the rules over a description of the mix -----------------------------------

Derivado linha(const char* percentual, int paletizar = 0, bool modelo = false, std::int64_t etiqueta = kImprimir) {
    Derivado d;
    // A null text leaves the percentage unset, which the total counts as zero.
    if (percentual) d.percentual = korva::Variant(std::stod(percentual));
    d.paletizar = paletizar;
    d.temModeloPallet = modelo;
    d.etiqueta = etiqueta;
    return d;
}

struct RegraCase {
    const char* nome;
    Mix mix;
    // Null in these three fields means that no rule is broken at that moment.
    const char* aoGravar;          // the first broken rule when saving, or null
    const char* aoFechar;          // ... when closing
    const char* aoGravarDerivado;  // ... when the current derived row is stored
};

// Lets messages be compared by content and not by address, and turns null into a printable text,
// since a std::string must not be built from a null pointer.
std::string texto(const char* mensagem) { return mensagem ? mensagem : "(nenhuma)"; }

class Regras : public ::testing::TestWithParam<RegraCase> {};

TEST_P(Regras, QuebradaPrimeiroEmCadaMomento) {
    const RegraCase& c = GetParam();
    EXPECT_EQ(texto(regrasAoGravar(c.mix)), texto(c.aoGravar));
    EXPECT_EQ(texto(regrasAoFechar(c.mix)), texto(c.aoFechar));
    EXPECT_EQ(texto(regrasAoGravarDerivado(c.mix)), texto(c.aoGravarDerivado));
}

Mix mix(int indice, std::vector<Derivado> derivados, std::optional<std::size_t> atual = 0) {
    Mix m;
    m.indiceFormaPesagem = indice;
    m.derivados = std::move(derivados);
    // A mix without rows has no current one; the default 0 would point past the end.
    m.atual = m.derivados.empty() ? std::nullopt : atual;
    return m;
}

// Indexes 0, 1 and 2 are modes B, V and T, and -1 is none. Only V and T must total 100. The
// missing pallet model is looked for in the current row alone: with 50 and 50 and the second row
// at fault, row 0 being current, nothing is reported. Two Reutilizar rows pass on saving but are
// the first thing reported on closing, ahead of a total of 20.
INSTANTIATE_TEST_SUITE_P(
    Casos, Regras,
    ::testing::Values(
        RegraCase{"V_tres_tercos", mix(1, {linha("33.33"), linha("33.33"), linha("33.34")}), nullptr, nullptr, nullptr},
        RegraCase{"V_60_mais_50", mix(1, {linha("60"), linha("50")}), kMsgM1, kMsgM1, nullptr},
        RegraCase{"V_falta", mix(1, {linha("50"), linha("49.99")}), kMsgM1, kMsgM1, nullptr},
        RegraCase{"V_vazio", mix(1, {}), kMsgM1, kMsgM1, nullptr},
        RegraCase{"T_nulo_conta_zero", mix(2, {linha("100"), linha(nullptr)}), nullptr, nullptr, nullptr},
        RegraCase{"B_qualquer_total", mix(0, {linha("30"), linha("7")}), nullptr, nullptr, nullptr},
        RegraCase{"B_vazio", mix(0, {}), nullptr, nullptr, nullptr},
        RegraCase{"Nenhum_modo", mix(-1, {linha("37", 1)}), nullptr, nullptr, nullptr},
        RegraCase{"V_paletizado_sem_modelo", mix(1, {linha("100", 1)}), kMsgM2, kMsgM2, nullptr},
        RegraCase{"V_paletizado_com_modelo", mix(1, {linha("100", 1, true)}), nullptr, nullptr, nullptr},
        RegraCase{"V_sem_modelo_fora_da_linha_atual", mix(1, {linha("50"), linha("50", 1)}, 0), nullptr, nullptr,
                  nullptr},
        RegraCase{"B_paletizado_sem_modelo", mix(0, {linha("100", 1)}), nullptr, nullptr, nullptr},
        RegraCase{"M1_antes_de_M2", mix(1, {linha("90", 1)}), kMsgM1, kMsgM1, nullptr},
        RegraCase{"Nao_imprimir_sem_paletizar", mix(1, {linha("100", 0, false, kNaoImprimir)}), kMsgM3, nullptr,
                  kMsgM3},
        RegraCase{"Nao_imprimir_paletizado", mix(1, {linha("100", 1, true, kNaoImprimir)}), nullptr, nullptr, nullptr},
        RegraCase{"Dois_reutilizar", mix(0, {linha("0", 0, false, kReutilizar), linha("0", 0, false, kReutilizar)}),
                  nullptr, kMsgM4, kMsgM4},
        RegraCase{"M4_antes_de_M1_ao_fechar",
                  mix(1, {linha("10", 0, false, kReutilizar), linha("10", 0, false, kReutilizar)}), kMsgM1, kMsgM4,
                  kMsgM4},
        RegraCase{"M4_antes_de_M3_na_linha",
                  mix(1, {linha("50", 0, false, kNaoImprimir), linha("25", 0, false, kReutilizar),
                          linha("25", 0, false, kReutilizar)}),
                  kMsgM3, kMsgM4, kMsgM4}),
    [](const auto& info) { return std::string(info.param.nome); });

struct ParaBalancaCase {
    const char* nome;
    Mix mix;
    int novoIndice;
    bool m5;
};

class ParaBalanca : public ::testing::TestWithParam<ParaBalancaCase> {};

// The rule is asked before the change: the mix still has its old mode and novoIndice is the one
// wanted. Only a move to 0 with a Não Imprimir row present is refused.
TEST_P(ParaBalanca, M5) {
    EXPECT_EQ(texto(regraM5(GetParam().mix, GetParam().novoIndice)), texto(GetParam().m5 ? kMsgM5 : nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ParaBalanca,
    ::testing::Values(ParaBalancaCase{"Com_nao_imprimir", mix(1, {linha("100", 1, true, kNaoImprimir)}), 0, true},
                      ParaBalancaCase{"Para_totalmente_virtual", mix(1, {linha("100", 1, true, kNaoImprimir)}), 2, false},
                      ParaBalancaCase{"Paletizado_imprimindo", mix(1, {linha("100", 1, true, kImprimir)}), 0, false},
                      ParaBalancaCase{"Sem_derivados", mix(2, {}), 0, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(EtiquetaIrma, SoComLeiturasMultiplas) {
    EXPECT_TRUE(etiquetaIrmaPermitida(codigoLeituraEntrada(1)));
    // Positions outside the list are tried as well, and they must not allow the label either.
    for (int indice : {0, 2, 3, -1, 4}) EXPECT_FALSE(etiquetaIrmaPermitida(codigoLeituraEntrada(indice))) << indice;
    EXPECT_FALSE(etiquetaIrmaPermitida("0"));  // a migrated null
}

TEST(Centesimos, NuloContaZero) { EXPECT_EQ(centesimos(korva::Variant()), 0); }

TEST(FormaPesagem, CodigoPorItem) {
    // An index outside 0 to 2 gives an empty code, not a default mode.
    EXPECT_EQ(codigoFormaPesagem(0), "B");
    EXPECT_EQ(codigoFormaPesagem(1), "V");
    EXPECT_EQ(codigoFormaPesagem(2), "T");
    EXPECT_EQ(codigoFormaPesagem(-1), "");
    EXPECT_EQ(codigoFormaPesagem(3), "");
}

}  // namespace
}  // namespace korva::cutmix::test
