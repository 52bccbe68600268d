// Two states of a mix side by side, and a past state rebuilt from the
// history lines, as tables of cases without a database.
#include <gtest/gtest.h>

#include "korva/cutmix/compara_mix.h"

namespace korva::cutmix::test {
namespace {

using korva::Variant;
using I = ItemHistorico;
using O = OperacaoHistorico;
using TD = TipoDiferenca;

// Starting state for both suites: comparaMix takes it as the left side, and estadoAntes takes it
// as the present state to walk back from. Each call builds a new object, so a case can change its
// copy freely. Expected texts and list indexes below depend on these values, so a change here must
// be carried into the case tables.
EstadoMix base() {
    EstadoMix m;
    m.descricao = "DESOSSA";
    m.formaPesagem = "V";
    m.leituraEntrada = "A";
    m.origens = {10, 11};
    // The row initialisers are positional: product, share, palletise flag, pallet model, product
    // label. The label codes show as 0 "Imprimir", 1 "Reutilizar" and 2 "Não Imprimir". Product 20
    // has a null pallet model, which is why its summary in derivado_trocado has no "Modelo Pallet"
    // part.
    m.derivados = {{20, Variant(60.0), 0, Variant(), 1}, {21, Variant(40.0), 1, Variant(std::int64_t{3}), 0}};
    return m;
}

// One row of the comparison table. The name becomes the suffix of the test name, so it must be
// unique and keep to letters, digits and underscores.
struct ComparaCase {
    const char* nome;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*muda)(EstadoMix&);
    // Compared as a whole vector, so the order of the differences is part of what is expected.
    std::vector<Diferenca> esperadas;
};

class Compara : public ::testing::TestWithParam<ComparaCase> {};

TEST_P(Compara, DiferencasEmOrdem) {
    EstadoMix b = base();
    GetParam().muda(b);
    // The untouched state goes on the left and gives the old values. Swapping the arguments would
    // turn Removido into Adicionado and exchange the two value columns.
    EXPECT_EQ(comparaMix(base(), b), GetParam().esperadas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Compara,
    ::testing::Values(ComparaCase{"iguais", [](EstadoMix&) {}, {}},
                      // Order of the rows does not count; shares compare at two decimals.
                      ComparaCase{"ordem_e_arredondamento",
                                  [](EstadoMix& m) {
                                      std::swap(m.origens[0], m.origens[1]);
                                      std::swap(m.derivados[0], m.derivados[1]);
                                      // After the swap above, index 1 holds product 20. Its 60.001
                                      // rounds to 60.00, equal to the 60.0 on the left, so no
                                      // difference is expected.
                                      m.derivados[1].percentual = Variant(60.001);
                                  },
                                  {}},
                      ComparaCase{"mestre",
                                  [](EstadoMix& m) {
                                      m.descricao = "SERRA";
                                      m.formaPesagem = "B";
                                      // base() leaves this field at its default, which the
                                      // expected line shows as "Não".
                                      m.etiquetaIrma = 1;
                                  },
                                  {{I::Mix, TD::Alterado, 0, "Descrição", "DESOSSA", "SERRA"},
                                   {I::Mix, TD::Alterado, 0, "Pesagem", "Virtual na Saída", "Balança"},
                                   {I::Mix, TD::Alterado, 0, "Etiqueta irmã", "Não", "Sim"}}},
                      ComparaCase{
                          "origens",
                          [](EstadoMix& m) {
                              // From {10, 11} to {11, 12}: 10 is removed, 12 is added and the
                              // shared 11 gives no line. The removal is expected before the
                              // addition.
                              m.origens = {11, 12};
                          },
                          {{I::Origem, TD::Removido, 10, "", "", ""}, {I::Origem, TD::Adicionado, 12, "", "", ""}}},
                      ComparaCase{"derivado_alterado",
                                  [](EstadoMix& m) {
                                      // One hundredth away from 40.00, the smallest step still
                                      // visible at two decimals.
                                      m.derivados[1].percentual = Variant(39.99);
                                      m.derivados[1].modeloPallet = Variant(std::int64_t{4});
                                      m.derivados[1].etiqueta = 2;
                                  },
                                  {{I::Derivado, TD::Alterado, 21, "Percentual", "40,00", "39,99"},
                                   {I::Derivado, TD::Alterado, 21, "Modelo Pallet", "3", "4"},
                                   {I::Derivado, TD::Alterado, 21, "Etiqueta Produto", "Imprimir", "Não Imprimir"}}},
                      ComparaCase{"derivado_trocado",
                                  [](EstadoMix& m) { m.derivados[0].sequencial = 22; },
                                  {{I::Derivado, TD::Removido, 20, "",
                                    "Percentual: 60,00; Paletizar: Não; Etiqueta Produto: Reutilizar", ""},
                                   {I::Derivado, TD::Adicionado, 22, "", "",
                                    "Percentual: 60,00; Paletizar: Não; Etiqueta Produto: Reutilizar"}}}),
    [](const ::testing::TestParamInfo<ComparaCase>& info) { return std::string(info.param.nome); });

// --- rebuilding a past state -------------------------------------------------------------------

struct ReconstrucaoCase {
    const char* nome;
    std::vector<LinhaHistorico> linhas;  // newest first
    // Only Nenhuma leads on to the state check. The failing cases cover a line that creates the
    // mix, a new value that disagrees with the present state ("Totalmente Virtual" where the mix
    // shows "Virtual na Saída"), and a share that is not a number ("muito").
    FalhaReconstrucao falha;
    // May be null when a failure is expected, because the test returns before calling it.
    void (*esperado)(EstadoMix&);  // from base(), what the past state was
};

class Reconstroi : public ::testing::TestWithParam<ReconstrucaoCase> {};

TEST_P(Reconstroi, DesfazDoMaisNovo) {
    const ReconstrucaoCase& c = GetParam();
    const Reconstrucao r = estadoAntes(base(), c.linhas);
    EXPECT_EQ(r.falha, c.falha);
    if (c.falha != FalhaReconstrucao::Nenhuma) return;
    EstadoMix esperado = base();
    c.esperado(esperado);
    // Equality is judged through comparaMix, so a row put back at another position still passes
    // and shares need to agree only at two decimals.
    EXPECT_EQ(comparaMix(esperado, r.estado), std::vector<Diferenca>{});
    // Checks the number of origins directly, independently of what the comparison reports.
    EXPECT_EQ(r.estado.origens.size(), esperado.origens.size());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Reconstroi,
    ::testing::Values(
        ReconstrucaoCase{"nada", {}, FalhaReconstrucao::Nenhuma, [](EstadoMix&) {}},
        ReconstrucaoCase{"mestre",
                         {{I::Mix, O::Alteracao, {}, "Pesagem", "Balança", "Virtual na Saída"},
                          {I::Mix, O::Alteracao, {}, "Descrição", "VELHA", "DESOSSA"}},
                         FalhaReconstrucao::Nenhuma,
                         [](EstadoMix& m) {
                             // The history holds display texts, so "Balança" has to be turned back
                             // into the code "B". The line fits because its new value, "Virtual na
                             // Saída", is how the present "V" is shown.
                             m.formaPesagem = "B";
                             m.descricao = "VELHA";
                         }},
        ReconstrucaoCase{"origem_incluida_e_excluida",
                         {{I::Origem, O::Inclusao, 11, "", "", ""}, {I::Origem, O::Exclusao, 12, "", "", ""}},
                         FalhaReconstrucao::Nenhuma,
                         [](EstadoMix& m) {
                             // Undoing the inclusion takes 11 out and undoing the exclusion puts
                             // 12 back, so {10, 11} becomes {10, 12}.
                             m.origens = {10, 12};
                         }},
        ReconstrucaoCase{"derivado_excluido_volta_com_valores",
                         {{I::Derivado, O::Exclusao, 22, "",
                           "Percentual: 12,50; Paletizar: Sim; Modelo Pallet: 3; "
                           "Etiqueta Produto: Não Imprimir",
                           ""}},
                         FalhaReconstrucao::Nenhuma,
                         [](EstadoMix& m) {
                             // The whole row is rebuilt from the summary text in the old value:
                             // "12,50" gives 12.5, "Sim" gives 1, the model gives 3 and "Não
                             // Imprimir" gives 2.
                             m.derivados.push_back({22, Variant(12.5), 1, Variant(std::int64_t{3}), 2});
                         }},
        ReconstrucaoCase{"derivado_sem_percentual",
                         {{I::Derivado, O::Exclusao, 22, "", "Paletizar: Não; Etiqueta Produto: Imprimir", ""}},
                         FalhaReconstrucao::Nenhuma,
                         [](EstadoMix& m) {
                             // A part absent from the summary comes back as a null Variant, not as
                             // zero; here that applies to both the share and the pallet model.
                             m.derivados.push_back({22, Variant(), 0, Variant(), 0});
                         }},
        // One save changed the product and the share of a row: both undone.
        ReconstrucaoCase{"produto_e_percentual_na_mesma_gravacao",
                         {{I::Derivado, O::Alteracao, 21, "Produto", "25", "21"},
                          {I::Derivado, O::Alteracao, 21, "Percentual", "30,00", "40,00"}},
                         FalhaReconstrucao::Nenhuma,
                         [](EstadoMix& m) {
                             // Both lines carry key 21, the product after the save. Undoing the
                             // first turns the row into 25, yet the second line still names 21 and
                             // must reach that same row to take its share from 40 back to 30.
                             m.derivados[1].sequencial = 25;
                             m.derivados[1].percentual = Variant(30.0);
                         }},
        ReconstrucaoCase{"percentual_vazio_antes",
                         {{I::Derivado, O::Alteracao, 20, "Percentual", "", "60,00"}},
                         FalhaReconstrucao::Nenhuma,
                         [](EstadoMix& m) { m.derivados[0].percentual = Variant(); }},
        ReconstrucaoCase{
            "antes_da_criacao", {{I::Mix, O::Inclusao, {}, "", "", ""}}, FalhaReconstrucao::AntesDaCriacao, nullptr},
        ReconstrucaoCase{"linha_que_nao_confere",
                         {{I::Mix, O::Alteracao, {}, "Pesagem", "Balança", "Totalmente Virtual"}},
                         FalhaReconstrucao::NaoConfere,
                         nullptr},
        ReconstrucaoCase{"resumo_ilegivel",
                         {{I::Derivado, O::Exclusao, 22, "", "Percentual: muito", ""}},
                         FalhaReconstrucao::LinhaIlegivel,
                         nullptr}),
    [](const ::testing::TestParamInfo<ReconstrucaoCase>& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace korva::cutmix::test
