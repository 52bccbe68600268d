// Replacing a product in the mixes where it is used: the plan as a table,
// and the where-used dialog's "Substituir em todos" through its windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "korva/cutmix/onde_usado.h"
#include "korva/cutmix/substitui_produto.h"
#include "korva/dataset/query.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

// --- the plan ----------------------------------------------------------------------------

TEST(PlanejaSubstituicao, RecusasPorMixELado) {
    // Product 9 replaces 5; 9 is already a derived product of mix 2.
    const std::vector<UsoProduto> usos = {
        {1, "A", LadoMix::Origem}, {1, "A", LadoMix::Derivado}, {2, "B", LadoMix::Derivado}, {3, "C", LadoMix::Origem}};
    // Stands in for the lookup of the mixes' rows, so the plan is checked without a database. It
    // answers per mix and side: the new product blocks the derived side of mix 2 and nothing else.
    auto jaNoLado = [](std::int64_t mix, LadoMix lado) { return mix == 2 && lado == LadoMix::Derivado; };
    struct Caso {
        const char* nome;
        std::int64_t novo;
        const char* classificacao;
        std::vector<RecusaSubstituicao> recusas;
    };
    using R = RecusaSubstituicao;
    // The refusals are listed in the order of the uses. A product classed MP is refused on the
    // origin rows of mixes 1 and 3 but accepted on mix 1's derived side, so one mix can get two
    // answers. Replacing 5 with 5 gives MesmoProduto even on mix 2's derived side, where jaNoLado
    // also says yes: that reason comes first.
    const Caso casos[] = {
        {"cco_em_todos", 9, "CCO", {R::Nenhuma, R::Nenhuma, R::JaNoMix, R::Nenhuma}},
        {"nao_cco_so_derivados", 9, "MP", {R::NaoCco, R::Nenhuma, R::JaNoMix, R::NaoCco}},
        {"o_mesmo_produto", 5, "CCO", {R::MesmoProduto, R::MesmoProduto, R::MesmoProduto, R::MesmoProduto}},
    };
    for (const Caso& c : casos) {
        const auto plano = planejaSubstituicao(usos, 5, c.novo, c.classificacao, jaNoLado);
        std::vector<R> recusas;
        for (const auto& item : plano) recusas.push_back(item.recusa);
        EXPECT_EQ(recusas, c.recusas) << c.nome;
        ASSERT_EQ(plano.size(), usos.size());
        // Refused uses stay in the plan, in the order given, so a reason can be matched to its use
        // by position. The size check before this loop is fatal because the loop indexes the plan
        // by the uses.
        for (std::size_t i = 0; i < usos.size(); ++i) EXPECT_EQ(plano[i].uso, usos[i]) << c.nome;
    }
    EXPECT_EQ(textoRecusa(R::JaNoMix, 3), "The new product is already on this side of the mix");
    EXPECT_EQ(textoRecusa(R::Nenhuma, 1), "");
}

// --- through the windows ---------------------------------------------------------------------

void quandoVisivel(const char* nome, std::function<void(QWidget*)> step) {
    // Call this before the action that opens the window: a modal window may hold the caller until
    // it closes, and the timer is what still runs then. It looks every 5 ms and has no parent, so
    // both ways out must stop and delete it.
    auto* t = new QTimer;
    // Shared because the count must outlive this function, which returns as soon as the timer
    // starts. The step is copied for the same reason, but NOME stays a bare pointer, so pass a
    // literal.
    auto tentativas = std::make_shared<int>(0);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, nome, step, tentativas] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(nome) && w->isVisible()) {
                // Stopped before the step runs: a click in the step can start another event loop,
                // where a live timer would find the window again and repeat the step. Deletion is
                // deferred since this code runs inside the timer's own signal.
                t->stop();
                t->deleteLater();
                korva::widgets::runGuarded([&] { step(w); });
                return;
            }
        // Gives up on tick 1001, after some five seconds. The failure has to be reported here,
        // since checks inside a step that did not run would otherwise pass in silence.
        if (++*tentativas > 1000) {
            t->stop();
            t->deleteLater();
            ADD_FAILURE() << nome << " was not shown";
        }
    });
    t->start();
}

// Prepares a product with two uses, one on each side and in different mixes, so that a partial
// write shows. The steps nest: the where-used dialog's step sets up the search answer and the
// replacement window's step before it clicks.
class Substitui : public MixTest {
protected:
    // A CCO product that is an origin product of mix 1 only, put also as a
    // derived product of mix 3; NOVO_CCO another CCO product, put in mix 3's
    // derived rows already.
    void SetUp() override {
        MixTest::SetUp();
        antigo =
            std::stoll(db("select min(o.sequencial_produto) from korva_pcp.mix_corte_origem o"
                          " where o.id_mix_corte = 1 and not exists (select 1 from korva_pcp.mix_corte_origem x"
                          " where x.sequencial_produto = o.sequencial_produto and x.id_mix_corte <> 1)"
                          " and not exists (select 1 from korva_pcp.mix_corte_derivado d"
                          " where d.sequencial_produto = o.sequencial_produto)"));
        // Used in no mix on either side, so replacing with it meets no refusal unless a test adds
        // a row for it first.
        novoCco =
            std::stoll(db("select min(p.sequencial_produto) from korva_ven.produto p"
                          " where p.tipo_classificacao = 'CCO' and not exists (select 1 from"
                          " korva_pcp.mix_corte_origem o where o.sequencial_produto = p.sequencial_produto)"
                          " and not exists (select 1 from korva_pcp.mix_corte_derivado d"
                          " where d.sequencial_produto = p.sequencial_produto)"));
        // The share of 10 is a mark to follow: EmTodosOsMixesComHistorico reads row 9901 by its id
        // after the replacement and expects 10 * 100 = 1000, which shows the row was changed in
        // place.
        hostExec(
            "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte, sequencial_produto,"
            " reutiliza_etiqueta, percentual_peso_entrada, paletizar) values (9901, 3, " +
            std::to_string(antigo) + ", 0, 10, 0)");
    }
    // Opens the where-used dialog for ANTIGO from the list and runs STEP in it.
    void noDialogo(std::function<void(TF_OndeUsado&)> step) {
        respondePesquisa(antigo);
        quandoVisivel("F_OndeUsado", [step](QWidget* w) {
            auto& d = *qobject_cast<TF_OndeUsado*>(w);
            step(d);
            // A step may have closed the dialog itself. One left open could hold the shortcut call
            // below, and the test with it.
            if (d.isVisible()) d.B_Fechar->click();
        });
        EXPECT_TRUE(korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_U)));
        pump();
    }
    // Reads the grid as shown, one text per row with mix, side and situation. Columns are found by
    // field name, so their order on screen does not matter, but the order of the rows does.
    std::vector<std::string> situacoes(TF_SubstituiProduto& j) {
        std::vector<std::string> out;
        auto* v = j.view_Substituicao;
        for (int i = 0; i < v->gridRowCount(); ++i)
            out.push_back(v->cellText(i, v->column(QStringLiteral("ID_MIX_CORTE"))).toStdString() + " " +
                          v->cellText(i, v->column(QStringLiteral("PAPEL"))).toStdString() + " " +
                          v->cellText(i, v->column(QStringLiteral("SITUACAO"))).toStdString());
        return out;
    }
    std::int64_t antigo = 0, novoCco = 0;
};

// A CCO product replaces the old one on both sides; history says so.
TEST_F(Substitui, EmTodosOsMixesComHistorico) {
    abre();
    Answers answers;
    std::vector<std::string> previa;
    noDialogo([&](TF_OndeUsado& d) {
        QPushButton* b = d.findChild<QPushButton*>(QStringLiteral("B_Substitui"));
        // A fatal check inside the lambda leaves just the lambda: the dialog is still closed and
        // the database checks after it still run.
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        respondePesquisa(novoCco);
        quandoVisivel("F_SubstituiProduto", [&](QWidget* w) {
            auto& j = *qobject_cast<TF_SubstituiProduto*>(w);
            previa = situacoes(j);
            j.B_Substitui->click();
        });
        b->click();
        pump();
    });
    EXPECT_EQ(previa, (std::vector<std::string>{"1 Origem Será substituído", "3 Derivado Será substituído"}));
    const std::string n = std::to_string(novoCco), a = std::to_string(antigo);
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "id_mix_corte = 1 and sequencial_produto = " + n), 1);
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 3 and sequencial_produto = " + n), 1);
    // Together with the two counts above, zero uses left shows that the rows were changed and not
    // copied beside the old ones.
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "sequencial_produto = " + a) +
                  conta("korva_pcp.mix_corte_derivado", "sequencial_produto = " + a),
              0);
    // The derived row kept its share.
    EXPECT_EQ(
        db("select percentual_peso_entrada * 100 from korva_pcp.mix_corte_derivado where id_mix_corte_derivado = 9901"),
        "1000");
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico",
                    "campo = 'Produto' and valor_anterior = '" + a + "' and valor_novo = '" + n + "'"),
              2);
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"Produto substituído em 2 mix(es)."});
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Refused per mix with the reason: a product that is not CCO cannot go to
// the origin side; one already derived in mix 3 is refused there. Unticking
// leaves a mix out. Nothing refused is written.
TEST_F(Substitui, RecusasListadasEDesmarcados) {
    const std::int64_t naoCco =
        std::stoll(db("select min(p.sequencial_produto) from korva_ven.produto p"
                      " where p.tipo_classificacao <> 'CCO'"));
    // Both uses must be refused for the button to go off: mix 1 by the class, mix 3 because the
    // product is now there. The share of 0 leaves the mix's sum as it was.
    hostExec(
        "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte, sequencial_produto,"
        " reutiliza_etiqueta, percentual_peso_entrada, paletizar) values (9902, 3, " +
        std::to_string(naoCco) + ", 0, 0, 0)");
    abre();
    Answers answers;
    std::vector<std::string> previa;
    // Starts as true so that a window that does not come fails the check below.
    bool habilitado = true;
    noDialogo([&](TF_OndeUsado& d) {
        respondePesquisa(naoCco);
        quandoVisivel("F_SubstituiProduto", [&](QWidget* w) {
            auto& j = *qobject_cast<TF_SubstituiProduto*>(w);
            previa = situacoes(j);
            habilitado = j.B_Substitui->isEnabled();
            j.B_Fechar->click();
        });
        d.findChild<QPushButton*>(QStringLiteral("B_Substitui"))->click();
        pump();
    });
    EXPECT_EQ(previa, (std::vector<std::string>{"1 Origem O novo produto não é CCO e não pode ser produto de origem",
                                                "3 Derivado O novo produto já está neste lado do mix"}));
    EXPECT_FALSE(habilitado);
    EXPECT_EQ(
        conta("korva_pcp.mix_corte_origem", "id_mix_corte = 1 and sequencial_produto = " + std::to_string(antigo)), 1);

    // Unticked: mix 3 keeps the old product, mix 1 gets the new one.
    noDialogo([&](TF_OndeUsado& d) {
        respondePesquisa(novoCco);
        quandoVisivel("F_SubstituiProduto", [&](QWidget* w) {
            auto& j = *qobject_cast<TF_SubstituiProduto*>(w);
            korva::dataset::Query& q = *j.Q_Substituicao;
            // Record 2 is mix 3's derived row, as in the preview's order. The tick is a field of
            // the dataset, so it is changed between edit and post, and settled before the button
            // is clicked.
            q.setRecNo(2);
            q.edit();
            q.fieldByName("SEL").setValue(0);
            q.post();
            j.B_Substitui->click();
        });
        d.findChild<QPushButton*>(QStringLiteral("B_Substitui"))->click();
        pump();
    });
    EXPECT_EQ(
        conta("korva_pcp.mix_corte_origem", "id_mix_corte = 1 and sequencial_produto = " + std::to_string(novoCco)), 1);
    EXPECT_EQ(
        conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 3 and sequencial_produto = " + std::to_string(antigo)),
        1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A mix changed by another workstation between the preview and the write:
// the whole replacement fails and nothing of it is written.
TEST_F(Substitui, FalhaNumMixNadaGravado) {
    abre();
    Answers answers;
    noDialogo([&](TF_OndeUsado& d) {
        respondePesquisa(novoCco);
        // The preview has already judged mix 3 free when the other session inserts its row, so the
        // clash can be found only by looking again at the moment of writing.
        quandoVisivel("F_SubstituiProduto", [&](QWidget* w) {
            // Mix 3 gets the new product meanwhile.
            EXPECT_EQ(outraEstacao("insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte,"
                                   " sequencial_produto, reutiliza_etiqueta, paletizar) values (9903, 3, " +
                                   std::to_string(novoCco) + ", 0, 0)"),
                      "");
            qobject_cast<TF_SubstituiProduto*>(w)->B_Substitui->click();
        });
        d.findChild<QPushButton*>(QStringLiteral("B_Substitui"))->click();
        pump();
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("O mix 3 mudou desde a prévia"), std::string::npos) << errors.front();
    // Mix 1 had no clash of its own; that it keeps the old product shows the mixes are written all
    // or none.
    EXPECT_EQ(
        conta("korva_pcp.mix_corte_origem", "id_mix_corte = 1 and sequencial_produto = " + std::to_string(antigo)), 1);
}

// A user who may not change mixes does not see the button.
TEST_F(Substitui, SoQuemPodeAlterar) {
    abre("CONSULTA");
    noDialogo([&](TF_OndeUsado& d) {
        QPushButton* b = d.findChild<QPushButton*>(QStringLiteral("B_Substitui"));
        // The button exists for this user as well, so finding it proves nothing: what counts is
        // that it is hidden.
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isVisible());
    });
}

}  // namespace
}  // namespace korva::cutmix::test
