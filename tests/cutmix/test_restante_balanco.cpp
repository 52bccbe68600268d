/*
 * Checks how the percentage missing from 100 is worked out, shown beside the grid and added to one
 * derived row. The first part feeds plain Mix values to restantePara100 and balanceia, and holds
 * the balanced result against the saving rule regraM1. The rest goes through the editor:
 * derivadosCom prepares the shares before abre, alteraMix runs a lambda in which the open editor
 * is driven, and the collected errors are looked at afterwards. Successful balances must reach the
 * database at once, while refused ones must leave both the row and the database as they were.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>

#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/regras.h"
#include "korva/cutmix/restante_balanco.h"
#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/translation.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::testsupport::focusAndPress;
using korva::widgets::MsgButton;
using Texts = std::vector<std::string>;

// --- the arithmetic, without windows --------------------------------------------

struct BalancoCase {
    const char* nome;
    // 1 and 2 are the modes that balance; 0 and -1, no mode chosen, are both refused as
    // ModoBalanca.
    int indice;  // weighing mode's item index
    // An empty entry is a row whose share was never filled in; it counts as zero in the sum.
    std::vector<std::optional<double>> percentuais;
    std::optional<std::size_t> atual;
    bool podeAlterar;
    // Positive when something is missing, negative when the shares pass 100. It is checked for
    // refused cases too, since the remainder does not depend on whether balancing is allowed.
    std::int64_t restante;  // hundredths
    RecusaBalanco recusa;
    // The row's share plus the remainder: 60 and 50 leave -1000, so the second row goes from 5000
    // to 4000. In refused cases the value is not compared.
    std::int64_t novo;  // hundredths, when not refused
};

class Balanceia : public ::testing::TestWithParam<BalancoCase> {};

TEST_P(Balanceia, RestanteENovoPercentual) {
    const BalancoCase& c = GetParam();
    Mix mix;
    mix.indiceFormaPesagem = c.indice;
    for (const auto& p : c.percentuais) {
        Derivado d;
        // Without a value the field keeps its default Variant, which is how the empty row reaches
        // the sum.
        if (p) d.percentual = korva::Variant(*p);
        mix.derivados.push_back(d);
    }
    mix.atual = c.atual;
    EXPECT_EQ(restantePara100(mix), c.restante);
    const Balanco b = balanceia(mix, c.podeAlterar);
    EXPECT_EQ(b.recusa, c.recusa);
    // Past this point mix.atual holds a row, because a case without one expects SemLinha; that is
    // what allows the dereference below.
    if (c.recusa == RecusaBalanco::Nenhuma) {
        EXPECT_EQ(b.novoPercentual, c.novo);
        // What balancing stores is what saving accepts.
        mix.derivados[*mix.atual].percentual = korva::Variant(static_cast<double>(b.novoPercentual) / 100.0);
        EXPECT_EQ(regraM1(mix), nullptr);
    }
}

// Each share is rounded to hundredths before adding: three times 33,334 makes 9999 and leaves 1,
// whereas the raw sum of 100,002 would leave nothing. The bounds 0 and 100 are themselves
// accepted, so 100 with 0,01 brings the second row down to exactly 0. A refusal needs a result
// outside them: 5 with -15 gives -10, and 20 with 90 gives 110.
INSTANTIATE_TEST_SUITE_P(
    Casos, Balanceia,
    ::testing::Values(
        BalancoCase{
            "falta_vai_para_a_linha", 1, {33.33, 33.33, std::nullopt}, 2, true, 3334, RecusaBalanco::Nenhuma, 3334},
        BalancoCase{"falta_soma_a_linha", 2, {50, 49.99}, 0, true, 1, RecusaBalanco::Nenhuma, 5001},
        BalancoCase{"excesso_tira_da_linha", 1, {60, 50}, 1, true, -1000, RecusaBalanco::Nenhuma, 4000},
        BalancoCase{"excesso_zera_a_linha", 1, {100, 0.01}, 1, true, -1, RecusaBalanco::Nenhuma, 0},
        BalancoCase{
            "ja_cem_nada_muda", 1, {0.76, 31.23, 17.75, 34.58, 2.38, 13.30}, 3, true, 0, RecusaBalanco::Nenhuma, 3458},
        // Two decimals as the grid shows them: 33,334 counts as 33,33.
        BalancoCase{"centesimos_como_a_grade", 1, {33.334, 33.334, 33.334}, 0, true, 1, RecusaBalanco::Nenhuma, 3334},
        BalancoCase{"ficaria_negativo", 1, {80, 30, 5}, 2, true, -1500, RecusaBalanco::FicaNegativo, -1000},
        BalancoCase{"passaria_de_cem", 1, {-10, 20}, 1, true, 9000, RecusaBalanco::PassaDeCem, 11000},
        BalancoCase{"sem_linha_atual", 1, {40}, std::nullopt, true, 6000, RecusaBalanco::SemLinha, 0},
        BalancoCase{"lista_vazia", 2, {}, std::nullopt, true, 10000, RecusaBalanco::SemLinha, 0},
        BalancoCase{"balanca", 0, {40}, 0, true, 6000, RecusaBalanco::ModoBalanca, 0},
        BalancoCase{"sem_forma_escolhida", -1, {40}, 0, true, 6000, RecusaBalanco::ModoBalanca, 0},
        BalancoCase{"somente_leitura", 1, {40}, 0, false, 6000, RecusaBalanco::SomenteLeitura, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- through the editor -------------------------------------------------------------

RestanteBalanco& restante(TF_MixCorteDetalhe& e) {
    // findChild gives null when no child has that type and name; throwing then ends the test with
    // a clear reason instead of a null dereference.
    auto* r = e.findChild<RestanteBalanco*>(QStringLiteral("RestanteBalanco"));
    if (!r) throw std::runtime_error("the editor has no remainder");
    return *r;
}

// Compares the exact colour in the label's own palette, so another shade of red counts as not red.
bool vermelho(const QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(192, 0, 0); }

// Brings the derived products to the front and puts the focus in their grid, the starting point
// for reading the label or using the grid's shortcut.
void paginaDerivados(TF_MixCorteDetalhe& e) {
    e.PageControl1->setCurrentIndex(1);
    e.view_Derivados->setFocus();
    pump();
}

// Beside the sum in V and T, red until 100,00; nothing in B.
TEST_F(MixTest, RestanteAoLadoDaSoma) {
    // 50, 30 and 12,5 make 92,5, hence the 7,50 missing below.
    derivadosCom(1, {"50", "30", "12.5"});
    abre();
    Answers answers;
    alteraMix(1, [&] {
        TF_MixCorteDetalhe& e = editor();
        paginaDerivados(e);
        QLabel* l = e.findChild<QLabel*>(QStringLiteral("lblRestante"));
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->isVisible());
        EXPECT_EQ(l->text().toStdString(), "Falta: 7,50");
        EXPECT_TRUE(vermelho(l));
        // Beside the footer's sum, not over it.
        const int i = e.view_DerivadosPERCENTUAL_PESO_ENTRADA->index();
        // The section's position plus its size is the right edge of the percentage column; the
        // label has to start there or further right.
        EXPECT_GE(l->geometry().left(), e.view_Derivados->horizontalHeader()->sectionViewportPosition(i) +
                                            e.view_Derivados->horizontalHeader()->sectionSize(i));
        e.view_Derivados->setGridRow(0);
        // Whichever share stands in the first row, it is replaced by 60. With 50 there the sum
        // becomes 102,5, and the excess is shown as a positive 2,50 under another word.
        e.view_Derivados->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "60");
        pump();
        EXPECT_EQ(l->text().toStdString(), "Excede: 2,50");
        EXPECT_TRUE(vermelho(l));
        e.view_Derivados->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "57,5");
        pump();
        // At exactly 100 the label stays visible and reads zero missing; only the red goes away.
        EXPECT_EQ(l->text().toStdString(), "Falta: 0,00");
        EXPECT_FALSE(vermelho(l));
        // Mode B has no percentages: no remainder either.
        e.RGFormaPesagem->selectItem(0);
        pump();
        EXPECT_FALSE(l->isVisible());
        // Going back to a mode with percentages must bring the label back, not just hide it once.
        e.RGFormaPesagem->selectItem(2);
        pump();
        EXPECT_TRUE(l->isVisible());
        EXPECT_TRUE(fecha());
    });
    // front() would be undefined on an empty list, but the message is evaluated only when the
    // check fails, that is, when there is an error to show.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Balancing stores the row through its own store; the footer reads 100,00
// and the mix saves without M1.
TEST_F(MixTest, BalancearGravaALinhaEFechaCem) {
    derivadosCom(2, {"50", "30", "12.5"});
    abre();
    Answers answers;
    // Declared outside the lambda because the query after the editor has closed looks for this
    // share.
    double novo = 0;
    alteraMix(2, [&] {
        TF_MixCorteDetalhe& e = editor();
        paginaDerivados(e);
        e.view_Derivados->setGridRow(1);
        // Read from the row instead of assumed, so the check does not depend on the order in which
        // the grid shows the shares. If the row holds 30, the expected result is 37,5.
        novo = e.Q_Derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat() + 7.5;
        // The shortcut, from the derived grid, as the user types it.
        EXPECT_TRUE(
            korva::widgets::PopupMenu::of(e.view_Derivados)->dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_B)));
        pump();
        // A balance that succeeds asks and announces nothing.
        EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
        EXPECT_EQ(e.view_Derivados->footerText(e.view_DerivadosPERCENTUAL_PESO_ENTRADA).toStdString(), "100,00");
        EXPECT_EQ(restante(e).lblRestante->text().toStdString(), "Falta: 0,00");
        // Browse means the row is no longer being edited: the balance stored it without waiting
        // for the mix to be saved.
        EXPECT_EQ(e.Q_Derivados->state(), korva::dataset::DataSetState::Browse);
        // Stored at once, by itself.
        EXPECT_EQ(lidoPorOutraEstacao("select count(*) from korva_pcp.mix_corte_derivado where id_mix_corte = 2"
                                      " having sum(percentual_peso_entrada) = 100"),
                  "3");
        // Saving must now pass the rules; the editor closing is the sign that it did.
        e.B_Grava->click();
        pump();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Exactly one row may hold the new share, which shows that the remainder went to the current
    // row and was not spread over the others.
    EXPECT_EQ(
        db("select count(*) from korva_pcp.mix_corte_derivado where id_mix_corte = 2 and percentual_peso_entrada = " +
           std::to_string(novo)),
        "1");
}

// Ctrl+B balances wherever the focus is in the editor, as the grids' menu
// does from the grids: after Enter on a share the focus is on Descrição.
TEST_F(MixTest, CtrlBBalanceiaDeQualquerControleDoEditor) {
    derivadosCom(2, {"50", "30", "12.5"});
    abre();
    Answers answers;
    alteraMix(2, [&] {
        TF_MixCorteDetalhe& e = editor();
        paginaDerivados(e);
        e.view_Derivados->setGridRow(1);
        const double antes = e.Q_Derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat();
        // Two different controls outside the derived grid, so the shortcut cannot be coming from
        // the grid's own menu handling.
        for (QWidget* foco : std::vector<QWidget*>{e.edtDescricao, e.cbInserirLeituraEtiquetaIrma}) {
            SCOPED_TRACE(foco->objectName().toStdString());
            e.view_Derivados->setGridRow(1);
            // Puts the original share back for each control. After the first pass the sum is
            // already 100, and without this the second would have nothing left to balance.
            e.view_Derivados->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", QString::number(antes));
            pump();
            // The text is the control character that goes with Ctrl+B, so the key event looks like
            // a real one to a control that reads its text.
            focusAndPress(foco, Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"));
            pump();
            EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
            EXPECT_EQ(e.view_Derivados->footerText(e.view_DerivadosPERCENTUAL_PESO_ENTRADA).toStdString(), "100,00");
            // The added 7,5 must be counted from the restored share, not on top of the previous
            // pass.
            EXPECT_DOUBLE_EQ(e.Q_Derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat(), antes + 7.5);
        }
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

struct RecusaDoBalancoCase {
    const char* nome;
    int mix;
    std::vector<const char*> percentuais;
    int pagina;  // 0 origin, 1 derived
    // Used only on the derived page and when there are rows; the other cases leave the grid's row
    // alone.
    int linha;
    std::string usuario;
    const char* mensagem;
};

class RecusasDoBalanco : public MixTest, public ::testing::WithParamInterface<RecusaDoBalancoCase> {};

// A refused balance says why and changes nothing.
TEST_P(RecusasDoBalanco, DizPorqueENadaMuda) {
    const RecusaDoBalancoCase& c = GetParam();
    derivadosCom(c.mix, c.percentuais);
    // The same query runs again at the end and the two texts are compared, so a refusal that still
    // wrote a different sum would show.
    const std::string antes =
        db("select sum(percentual_peso_entrada) from korva_pcp.mix_corte_derivado where id_mix_corte = " +
           std::to_string(c.mix));
    abre(c.usuario);
    Answers answers;
    alteraMix(c.mix, [&] {
        TF_MixCorteDetalhe& e = editor();
        e.PageControl1->setCurrentIndex(c.pagina);
        if (c.pagina == 1 && !c.percentuais.empty()) e.view_Derivados->setGridRow(c.linha);
        // Triggers the action directly, so these cases test the refusal itself and not the way the
        // shortcut gets there.
        restante(e).Balancear1->trigger();
        pump();
        EXPECT_EQ(answers.texts(), Texts{c.mensagem});
        EXPECT_EQ(e.Q_Derivados->state(), korva::dataset::DataSetState::Browse);
        // The qualified call goes straight to QDialog's own done, past any override in the editor,
        // and ends the dialog without saving.
        e.QDialog::done(0);
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(db("select sum(percentual_peso_entrada) from korva_pcp.mix_corte_derivado where id_mix_corte = " +
                 std::to_string(c.mix)),
              antes);
}

// In negativo the sum is 202 and the remainder -102, so a row of 101 would end at -1,00; equal
// shares make the outcome the same for either row. Being on the origin page and having no derived
// products give the same message, since in both there is no derived row chosen to receive the
// remainder.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusasDoBalanco,
    ::testing::Values(
        // Whichever row is current, the others already pass 100.
        RecusaDoBalancoCase{"negativo",
                   1,
                   {"101", "101"},
                   1,
                   1,
                   "ADMIN",
                   "Não é possível balancear nesta linha: o percentual dela ficaria -1,00, abaixo de 0. "
                   "Os outros produtos derivados já somam 101,00."},
        RecusaDoBalancoCase{
            "balanca",
            3,
            {"40", "20"},
            1,
            0,
            "ADMIN",
            "Só há percentuais a balancear nas formas de pesagem \"Virtual na Saída\" e \"Totalmente Virtual\"."},
        RecusaDoBalancoCase{"pagina_de_origem",
                   1,
                   {"40", "20"},
                   0,
                   0,
                   "ADMIN",
                   "Escolha em \"Produtos Derivados\" a linha que recebe o restante."},
        RecusaDoBalancoCase{
            "sem_derivados", 1, {}, 1, 0, "ADMIN", "Escolha em \"Produtos Derivados\" a linha que recebe o restante."},
        RecusaDoBalancoCase{"sem_direito_de_alterar",
                   1,
                   {"40", "20"},
                   1,
                   0,
                   "CONSULTA",
                   "Você não tem permissão para alterar este mix; o restante não foi lançado."}),
    [](const auto& info) { return std::string(info.param.nome); });

// A balance whose store is refused, by the rules or by the database, says
// so and leaves the row as it was before it: stored and untouched, or still
// being edited with the user's own values; the database is unchanged.
struct RecusaDaGravacaoCase {
    const char* nome;
    bool duasReutilizar;      // both rows stored with "Reutilizar": the rules refuse (M4)
    bool editando;            // the row has the user's unsaved "Paletizar"
    bool outraEstacaoExclui;  // the row deleted meanwhile: the database refuses
    const char* mensagem;     // the warning, or nullptr
    bool erro;                // the error reaches the error dialog
};

// Without this GoogleTest would print the struct as raw bytes, pointers included; the name makes a
// failing case recognisable.
void PrintTo(const RecusaDaGravacaoCase& c, std::ostream* os) { *os << c.nome; }

class RecusaDaGravacaoDoBalanco : public MixTest, public ::testing::WithParamInterface<RecusaDaGravacaoCase> {};

TEST_P(RecusaDaGravacaoDoBalanco, LinhaComoEstavaEBancoIntacto) {
    const RecusaDaGravacaoCase& c = GetParam();
    derivadosCom(1, {"50", "30"});
    // Done before the editor opens, so that it loads both rows already marked.
    if (c.duasReutilizar)
        hostExec("update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = 1 where id_mix_corte = 1");
    const std::string linhas =
        "select count(*) || '/' || sum(percentual_peso_entrada) || '/' || sum(reutiliza_etiqueta) || '/' ||"
        " sum(paletizar) from korva_pcp.mix_corte_derivado where id_mix_corte = 1";
    abre();
    Answers answers;
    std::string antes;
    alteraMix(1, [&] {
        TF_MixCorteDetalhe& e = editor();
        paginaDerivados(e);
        e.view_Derivados->setGridRow(1);
        korva::dataset::Query& q = *e.Q_Derivados;
        const double percentual = q.fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat();
        const std::int64_t chave = q.fieldByName("ID_MIX_CORTE_DERIVADO").asInteger();
        const char* campo = "PALETIZAR";
        const std::int64_t lido = q.fieldByName(campo).asInteger();
        if (c.editando) {
            q.edit();
            // Flips the 0 or 1 that was read, so the row always carries a real unsaved change that
            // a refused balance could lose.
            q.fieldByName(campo).setValue(std::int64_t{1 - lido});
        }
        if (c.outraEstacaoExclui) {
            // The row goes away after the editor has read it, so the editor still shows it and
            // only the attempt to store finds out. The empty text means that the delete itself
            // raised no error.
            EXPECT_EQ(outraEstacao("delete from korva_pcp.mix_corte_derivado where id_mix_corte_derivado = " +
                                   std::to_string(chave)),
                      "");
        }
        // Taken after the other station's delete, so the comparison at the end shows only what the
        // balance did.
        antes = lidoPorOutraEstacao(linhas);
        restante(e).Balancear1->trigger();
        pump();
        EXPECT_EQ(answers.texts(), c.mensagem ? Texts{c.mensagem} : Texts{});
        // A refusal by the rules is a warning and leaves errors empty; a refusal by the database
        // is the one error expected here, so the list is not required to be empty as in the other
        // tests.
        EXPECT_EQ(errors.size(), c.erro ? 1u : 0u);
        EXPECT_EQ(q.fieldByName("ID_MIX_CORTE_DERIVADO").asInteger(), chave);
        // The state has to match the one before the balance: a row that was being edited must stay
        // in Edit, or the user's change would be gone or stored without being asked for.
        EXPECT_EQ(q.state(), c.editando ? korva::dataset::DataSetState::Edit : korva::dataset::DataSetState::Browse);
        // Compared exactly, because the old share must be put back as it was, not computed again
        // by subtracting the remainder.
        EXPECT_EQ(q.fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat(), percentual);
        EXPECT_EQ(q.fieldByName(campo).asInteger(), c.editando ? 1 - lido : lido);
        // 50 and 30 leave 20,00 again: the label follows the restored share, even when the row no
        // longer exists in the database.
        EXPECT_EQ(restante(e).lblRestante->text().toStdString(), "Falta: 20,00");
        e.QDialog::done(0);
    });
    EXPECT_EQ(lidoPorOutraEstacao(linhas), antes);
}

// Crosses who refuses, the rules or the database, with whether the row was stored or still being
// edited, because each pair has a different state to go back to.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaDaGravacaoDoBalanco,
    ::testing::Values(RecusaDaGravacaoCase{"regra_com_a_linha_gravada", true, false, false, kMsgM4, false},
                      RecusaDaGravacaoCase{"regra_com_a_linha_em_edicao", true, true, false, kMsgM4, false},
                      RecusaDaGravacaoCase{"banco_com_a_linha_gravada", false, false, true, nullptr, true},
                      RecusaDaGravacaoCase{"banco_com_a_linha_em_edicao", false, true, true, nullptr, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// Above 100 cannot come from data the table accepts (shares are never below
// 0): the table of cases above shows it.

// The entry and its shortcut are translated where the editor's menu is.
TEST_F(MixTest, BalancearTraduzido) {
    abre();
    // Portuguese comes last, which leaves the application in the language that the messages
    // expected by the other tests are written in.
    for (const auto& [lingua, texto] : std::vector<std::pair<korva::widgets::Language, const char*>>{
             {korva::widgets::Language::Spanish, "&Balancear en esta línea"},
             {korva::widgets::Language::English, "&Balance on this row"},
             {korva::widgets::Language::Portuguese, "&Balancear nesta linha"}}) {
        korva::widgets::Application::instance().languages().setActive(lingua);
        // The editor was opened once, before the loop, so the action's text has to change in place
        // when the language does.
        EXPECT_EQ(restante(editor()).Balancear1->text().toStdString(), texto);
    }
    // The shortcut stays the same key after the language changes.
    EXPECT_EQ(restante(editor()).Balancear1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

}  // namespace
}  // namespace korva::cutmix::test
