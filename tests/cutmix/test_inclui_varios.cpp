/*
 * Drives the action that adds several products at once to one of a mix's two lists, origin or
 * derived, and checks the grid, the messages and the stored rows. A test picks free products with
 * produtosFora, queues the search's answer with respondeVarios, and then sets off the button or
 * the shortcut; the answer has to be queued first because it runs from a zero-delay timer once the
 * search is up. The database is then queried after the editor has closed. The fixture's errors
 * list has to be empty at the end of the tests that open the screen.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "korva/cutmix/inclui_varios.h"
#include "korva/cutmix/mensagens.h"
#include "korva/dataset/query.h"
#include "korva/search/pesquisa_global5_report.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::search::TF_PesquisaGlobal5Report;
using korva::widgets::ToolButton;

// Repeats, empty text and text that is not a number are dropped, and the first appearance fixes
// the order: "12", "7", "12", "", "x1", "9" gives 12, 7, 9.
TEST(ChavesEscolhidas, CadaProdutoUmaVezNaOrdemEscolhida) {
    EXPECT_EQ(chavesEscolhidas({"12", "7", "12", "", "x1", "9"}), (std::vector<std::int64_t>{12, 7, 9}));
    EXPECT_TRUE(chavesEscolhidas({}).empty());
}

class IncluiVarios : public MixTest {
protected:
    // N products that LISTA (origem or derivado) of mix ID does not hold,
    // CCO ones for the origin list, as its search offers them.
    std::vector<std::string> produtosFora(const std::string& lista, int id, int n) {
        // Each round takes the smallest key above the previous one, so the keys come out distinct
        // and ascending. The test data must hold at least n matching products, since min over no
        // rows is null and not a key.
        std::vector<std::string> out;
        std::string depois = "0";
        for (int i = 0; i < n; ++i) {
            depois = db("select min(p.sequencial_produto) from korva_ven.produto p where p.sequencial_produto > " +
                        depois + (lista == "origem" ? " and p.tipo_classificacao = 'CCO'" : "") +
                        " and not exists (select 1 from korva_pcp.mix_corte_" + lista + " m where m.id_mix_corte = " +
                        std::to_string(id) + " and m.sequencial_produto = p.sequencial_produto)");
            out.push_back(depois);
        }
        return out;
    }

    // The next multi-select search ticks PRODUTOS (after running ANTES, as
    // if another workstation acted while the user chose) and confirms, or
    // cancels when PRODUTOS is empty.
    void respondeVarios(std::vector<std::string> produtos, std::function<void()> antes = {}) {
        // The lambda runs after respondeVarios has returned, so it copies the product list and the
        // callback instead of referring to the parameters.
        QTimer::singleShot(0, [this, produtos, antes] {
            TF_PesquisaGlobal5Report& d = F_PesquisaGlobal5Report();
            // Without an open search there is nothing to tick or confirm, so the failure is
            // recorded and the buttons are left alone.
            if (!d.isVisible()) {
                ADD_FAILURE() << "the multi-select search did not open";
                return;
            }
            // Counted before the callback runs, so it is the number of rows the user was offered,
            // not what the database holds after the other workstation's change.
            mostrados = static_cast<int>(d.cxGrid1DBTableView1->gridRowCount());
            if (antes) antes();
            if (produtos.empty()) {
                d.B_Cancela->click();
                return;
            }
            // Rows are matched by the second value of the search's query, compared as text. The
            // loop stops at the match or where the rows end.
            korva::dataset::Query& q = d.Query->query();
            for (const std::string& p : produtos) {
                bool achou = false;
                for (std::size_t i = 0; !achou && q.rowExists(i); ++i)
                    if (std::to_string(q.row(i).values.at(1).toInt()) == p) {
                        // editGridCell takes no row number, so the row has to be made current
                        // before its tick cell is edited.
                        d.cxGrid1DBTableView1->setGridRow(static_cast<int>(i));
                        d.cxGrid1DBTableView1->editGridCell(QStringLiteral("grdColunSelecionado"), QStringLiteral("1"));
                        achou = true;
                    }
                // A product that is not offered fails the test, but the loop goes on and OK is
                // still clicked, so the search gets its answer.
                if (!achou) ADD_FAILURE() << "the search does not offer product " << p;
            }
            d.B_OK->click();
        });
    }

    // Builds "code - description" in SQL, the form in which the warning names a product.
    std::string nomeProduto(const std::string& p) {
        return db("select codigo_produto || ' - ' || descricao from korva_ven.produto where sequencial_produto = " + p);
    }

    // Stays at -1 until a search has been answered, so a test that checks it also notices a search
    // that never opened.
    int mostrados = -1;
};

// The list name is spliced into table names, so it has to match the ending of
// korva_pcp.mix_corte_origem or korva_pcp.mix_corte_derivado exactly.
struct ListaCase {
    const char* nome;
    const char* lista;  // origem or derivado
    bool peloAtalho;    // Ctrl+Shift+Ins on the list's grid instead of the button
};

class IncluiVariosListas : public IncluiVarios, public ::testing::WithParamInterface<ListaCase> {};

// Three products ticked; one of them reached the list meanwhile: the other
// two are added with a new row's defaults, and one message names the third.
TEST_P(IncluiVariosListas, IncluiOsNovosEAvisaDosQueJaEstavam) {
    const ListaCase& c = GetParam();
    const std::string lista = c.lista;
    const bool derivados = lista == "derivado";
    const std::string tabela = "korva_pcp.mix_corte_" + lista;
    const int id = 3;
    const std::vector<std::string> produtos = produtosFora(lista, id, 3);
    const int antes = conta(tabela, "id_mix_corte = " + std::to_string(id));
    // The middle one of the three is the duplicate, so a product to be added stands on each side
    // of it; stopping at the duplicate would lose the third.
    const std::string jaNaLista = produtos[1];
    abre();
    Answers answers;
    alteraMix(id, [&] {
        // The derived grid sits on the second page, which is brought to the front before the grid
        // gets the focus and the key press.
        if (derivados) editor().PageControl1->setCurrentIndex(1);
        respondeVarios(produtos, [&] {
            const std::string chave = derivados ? "id_mix_corte_derivado" : "id_mix_corte_origem";
            // Runs while the search is already open with this product on offer, so the duplicate
            // can only be noticed when the choice is confirmed.
            hostExec("insert into " + tabela + " (" + chave + ", id_mix_corte, sequencial_produto) values (7777, " +
                     std::to_string(id) + ", " + jaNaLista + ")");
        });
        korva::widgets::GridView* grade = derivados ? editor().view_Derivados : editor().view_Origem;
        if (c.peloAtalho) {
            korva::testsupport::focusAndPress(grade, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            // This button is looked up by its object name, so renaming it breaks the test at the
            // assertion below.
            auto* botao =
                editor().findChild<ToolButton*>(derivados ? "btnInserirVariosDerivado" : "btnInserirVariosOrigem");
            ASSERT_NE(botao, nullptr);
            botao->click();
        }
        pump();
        // The list was read again: it shows the three.
        EXPECT_EQ(grade->gridRowCount(), antes + 3);
        EXPECT_TRUE(fecha());
    });
    // Also fails when mostrados is still -1, that is, when no search was answered.
    EXPECT_EQ(mostrados >= 3, true);
    EXPECT_EQ(answers.texts(),
              std::vector<std::string>{"Os produtos abaixo já estavam na lista e não foram incluídos novamente:\n" +
                                       nomeProduto(jaNaLista)});
    const std::string noMix = "id_mix_corte = " + std::to_string(id) + " and sequencial_produto in (" + produtos[0] +
                              ", " + produtos[1] + ", " + produtos[2] + ")";
    // Three committed rows are the two added here plus the one inserted directly with key 7777;
    // the next check makes sure the duplicate product is there once, not twice.
    EXPECT_EQ(committedRowCount(tabela, noMix), 3);
    EXPECT_EQ(conta(tabela, noMix + " and sequencial_produto = " + jaNaLista), 1);
    // The two added are in the mix's history; the one skipped is not.
    const std::string item = derivados ? "'D'" : "'O'";
    // Counts all insert entries of this mix and list, so it relies on the test data having none
    // beforehand. The direct insert must not appear among them either.
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = " + std::to_string(id) +
                                                         " and operacao = 'I'"
                                                         " and item = " +
                                                         item),
              2);
    // These columns are checked on the derived table alone. A new row starts with 0 for the label
    // and pallet flags and null for the percentage and the pallet model.
    if (derivados)
        EXPECT_EQ(conta(tabela, noMix + " and sequencial_produto <> " + jaNaLista +
                                    " and reutiliza_etiqueta = 0 and paletizar = 0"
                                    " and percentual_peso_entrada is null and id_modelo_pallet is null"),
                  2);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Two cases cover both lists and both ways in: the origin list through its button, the derived
// list through the shortcut.
INSTANTIATE_TEST_SUITE_P(Casos, IncluiVariosListas,
                         ::testing::Values(ListaCase{"origem_pelo_botao", "origem", false},
                                           ListaCase{"derivados_pelo_atalho", "derivado", true}),
                         [](const ::testing::TestParamInfo<ListaCase>& info) { return std::string(info.param.nome); });

// On a new mix the mix is stored before its products; without a description
// it cannot be, and nothing is added.
struct NovoMixCase {
    const char* nome;
    const char* descricao;
    std::vector<std::string> mensagens;
    // Rows expected in the origin list; above 0 it also means that one new mix row is expected.
    int incluidos;
};

class IncluiVariosNovoMix : public IncluiVarios, public ::testing::WithParamInterface<NovoMixCase> {};

TEST_P(IncluiVariosNovoMix, GravaOMixAntesDosProdutos) {
    const NovoMixCase& c = GetParam();
    // The new mix has no key yet, so 0 is passed as the mix id. "origem" limits the choice to CCO
    // products, which the origin search offers.
    const std::vector<std::string> produtos = produtosFora("origem", 0, 2);
    const int mixes = conta("korva_pcp.mix_corte", "1 = 1");
    abre();
    Answers answers;
    std::string codigo;
    comEditor(browse->B_Novo, [&] {
        codigo = editor().txtCodigo->text().toStdString();
        editor().edtDescricao->setFocus();
        editor().edtDescricao->setText(QString::fromUtf8(c.descricao));
        // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand
        // to make the change look like the user's.
        Q_EMIT editor().edtDescricao->textEdited(QString::fromUtf8(c.descricao));
        // Queued for both cases: the search has to open even when the mix has no description and
        // the addition ends in a refusal.
        respondeVarios(produtos);
        editor().findChild<ToolButton*>("btnInserirVariosOrigem")->click();
        pump();
        EXPECT_EQ(editor().view_Origem->gridRowCount(), c.incluidos);
        // The qualified call goes to QDialog's own done and skips an override, so the editor
        // closes without asking about whatever is unsaved.
        editor().QDialog::done(0);
    });
    EXPECT_EQ(answers.texts(), c.mensagens);
    // With a description the mix count rises by one although Grava was never clicked; without one
    // neither a mix nor an origin row is left behind.
    EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), mixes + (c.incluidos > 0 ? 1 : 0));
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "id_mix_corte = " + codigo), c.incluidos);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(Casos, IncluiVariosNovoMix,
                         ::testing::Values(NovoMixCase{"com_descricao", "MIX DE VARIOS", {}, 2},
                                           NovoMixCase{"sem_descricao", "", {kMsgDescricao, kMsgM6}, 0}),
                         [](const ::testing::TestParamInfo<NovoMixCase>& info) {
                             return std::string(info.param.nome);
                         });

// Two derived rows with "Reutilizar" (data from before the rule): like adding
// one product, adding several is refused with M4 and M6, and nothing is added.
TEST_F(IncluiVarios, DerivadosComDoisReutilizarRecusa) {
    // Written by SQL because the editor itself refuses a second "Reutilizar". All derived rows of
    // mix 3 get the value, so the rule is already broken when the editor opens.
    hostExec("update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = 1 where id_mix_corte = 3");
    const std::vector<std::string> produtos = produtosFora("derivado", 3, 2);
    const int derivados = conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 3");
    abre();
    Answers answers;
    alteraMix(3, [&] {
        editor().PageControl1->setCurrentIndex(1);
        respondeVarios(produtos);
        editor().findChild<ToolButton*>("btnInserirVariosDerivado")->click();
        pump();
        editor().QDialog::done(0);
    });
    EXPECT_EQ(answers.texts(), (std::vector<std::string>{kMsgM4, kMsgM6}));
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 3"), derivados);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(IncluiVarios, CancelarNaoIncluiNada) {
    // Counts the origin rows of all mixes, so a row stored under the wrong mix would be noticed
    // too.
    const int origens = conta("korva_pcp.mix_corte_origem", "1 = 1");
    abre();
    Answers answers;
    alteraMix(3, [&] {
        // An empty product list makes respondeVarios click Cancel.
        respondeVarios({});
        editor().findChild<ToolButton*>("btnInserirVariosOrigem")->click();
        pump();
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "1 = 1"), origens);
    // Cancelling gives no message, and closing afterwards asks nothing, so the cancelled search
    // left no change in the editor.
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty());
}

// The CONSULTA login may look but not alter. The two buttons and the menu action are checked
// separately, as each is its own way to the same search.
TEST_F(IncluiVarios, SemDireitoDeAlterarFicaDesligado) {
    abre("CONSULTA");
    Answers answers;
    alteraMix(2, [&] {
        for (const char* nome : {"btnInserirVariosOrigem", "btnInserirVariosDerivado"})
            EXPECT_FALSE(editor().findChild<ToolButton*>(nome)->isEnabled()) << nome;
        EXPECT_FALSE(editor().findChild<QAction*>("AdicionaVarios1")->isEnabled());
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace korva::cutmix::test
