#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include "korva/cutmix/mixes_a_corrigir.h"
#include "korva/cutmix/onde_usado.h"
#include "korva/dataset/query.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using Texts = std::vector<std::string>;

// Runs STEP once a window named NAME is shown and WHEN holds (checked every
// few milliseconds, given up after some seconds with a failure).
void quandoVisivel(const char* nome, std::function<bool()> quando, std::function<void()> step) {
    auto* t = new QTimer;
    auto tentativas = std::make_shared<int>(0);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, nome, quando, step, tentativas] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(nome) && w->isVisible() && (!quando || quando())) {
                t->stop();
                t->deleteLater();
                korva::widgets::runGuarded(step);
                return;
            }
        if (++*tentativas > 1000) {
            t->stop();
            t->deleteLater();
            ADD_FAILURE() << nome << " was not shown";
        }
    });
    t->start();
}

TF_OndeUsado* dialogo() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TF_OndeUsado*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// The dialog's rows as "mix role percentage".
Texts linhas(TF_OndeUsado& d) {
    Texts out;
    korva::widgets::GridView* v = d.view_OndeUsado;
    for (int i = 0; i < v->gridRowCount(); ++i)
        out.push_back(v->cellText(i, v->column(QStringLiteral("ID_MIX_CORTE"))).toStdString() + " " +
                      v->cellText(i, v->column(QStringLiteral("PAPEL"))).toStdString() + " " +
                      v->cellText(i, v->column(QStringLiteral("PERCENTUAL_PESO_ENTRADA"))).toStdString());
    return out;
}

// Chooses the row of mix ID and opens it, with the button or with Enter on the list.
void abreNoDialogo(TF_OndeUsado& d, int id, bool comEnter = false) {
    korva::dataset::Query& q = *d.Q_OndeUsado;
    ASSERT_TRUE(q.locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})})) << "mix " << id;
    if (comEnter)
        EXPECT_TRUE(korva::widgets::PopupMenu::of(d.view_OndeUsado)->dispatchShortcut(QKeySequence(Qt::Key_Return)));
    else
        d.B_Abrir->click();
}

class OndeUsado : public MixTest {
protected:
    // A product that is an origin product of mix 1 and, from this fixture,
    // a derived product (12,50 %) of mix 5 and (mode B) of mix 3.
    std::int64_t produto() {
        const std::int64_t p =
            std::stoll(db("select min(sequencial_produto) from korva_pcp.mix_corte_origem where id_mix_corte = 1"));
        for (const auto& [chave, mix] : {std::pair{9901, 5}, std::pair{9902, 3}})
            hostExec(
                "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte, sequencial_produto,"
                " reutiliza_etiqueta, percentual_peso_entrada, paletizar) values (" +
                std::to_string(chave) + ", " + std::to_string(mix) + ", " + std::to_string(p) + ", 0, 12.5, 0)");
        return p;
    }
    int mixNoEditor() { return static_cast<int>(editor().MainTable->fieldByName("ID_MIX_CORTE").asInteger()); }
};

// Escape leaves the dialog with nothing chosen, as Fechar does, wherever
// the focus is in it.
TEST_F(OndeUsado, EscapeFechaSemEscolher) {
    const std::int64_t p = produto();
    abre();
    for (const char* foco : {"view_OndeUsado", "B_Abrir"}) {
        SCOPED_TRACE(foco);
        bool fechou = false;
        quandoVisivel("F_OndeUsado", nullptr, [&] {
            TF_OndeUsado& d = *dialogo();
            korva::testsupport::focusAndPress(d.findChild<QWidget*>(QLatin1String(foco)), Qt::Key_Escape);
            pump();
            fechou = !d.isVisible();
            if (!fechou) d.QDialog::done(0);
        });
        EXPECT_EQ(ondeUsado(browse, p, QStringLiteral("PRODUTO")), std::nullopt);
        EXPECT_TRUE(fechou);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// From the list: pick the product, see each mix with its role, open one.
TEST_F(OndeUsado, DaListaAbreOMixEscolhido) {
    const std::int64_t p = produto();
    abre();
    Answers answers;
    int aberto = 0;
    respondePesquisa(p);
    quandoVisivel("F_OndeUsado", nullptr, [&] {
        TF_OndeUsado& d = *dialogo();
        EXPECT_EQ(linhas(d), (Texts{"1 Origem ", "3 Derivado ", "5 Derivado 12,50"}));
        EXPECT_TRUE(d.lblProduto->text().startsWith(QStringLiteral("Produto: ")));
        quandoVisivel("F_MixCorteDetalhe", nullptr, [&] {
            aberto = mixNoEditor();
            editor().QDialog::done(0);  // the added share keeps it from closing (M1)
        });
        abreNoDialogo(d, 5, true);
    });
    // Ctrl+U anywhere on the list.
    EXPECT_TRUE(korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_U)));
    pump();
    EXPECT_EQ(aberto, 5);
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// From the editor's origin grid: the same mix is only named; another one
// opens once the editor has closed through its own close.
TEST_F(OndeUsado, DoEditorFechaEAbreOutro) {
    const std::int64_t p = produto();
    abre();
    Answers answers;
    int depois = 0;
    alteraMix(1, [&] {
        TF_MixCorteDetalhe& e = editor();
        ASSERT_TRUE(e.Q_Origem->locate({"SEQUENCIAL_PRODUTO"}, {korva::Variant(p)}));
        e.view_Origem->setFocus();
        QAction* item = e.PopupMenu2->item(QStringLiteral("OndeUsado1"));
        ASSERT_NE(item, nullptr);
        // The mix already open is only named.
        quandoVisivel("F_OndeUsado", nullptr, [&] { abreNoDialogo(*dialogo(), 1); });
        item->trigger();
        pump();
        EXPECT_EQ(answers.texts(), Texts{"O mix 1 é o que está aberto."});
        EXPECT_TRUE(e.isVisible());
        // Another one: this editor closes, the chosen mix opens in it.
        quandoVisivel("F_OndeUsado", nullptr, [&] {
            quandoVisivel(
                "F_MixCorteDetalhe", [&] { return mixNoEditor() == 5; },
                [&] {
                    depois = mixNoEditor();
                    editor().QDialog::done(0);
                });
            abreNoDialogo(*dialogo(), 5);
        });
        item->trigger();
        pump();
    });
    pump();
    EXPECT_EQ(depois, 5);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Ctrl+U from the description box: where-used of the product on the page
// shown, and the box keeps what was typed (an edit box takes Ctrl+U as
// "erase the line").
TEST_F(OndeUsado, CtrlUNaDescricaoUsaAPaginaMostradaEMantemOTexto) {
    abre();
    Answers answers;
    QString rotulo;
    alteraMix(1, [&] {
        TF_MixCorteDetalhe& e = editor();
        e.PageControl1->setCurrentIndex(1);
        pump();
        e.Q_Derivados->first();
        const QString derivado = QString::fromStdString(e.Q_Derivados->fieldByName("DESCRICAO_PRODUTO").asString());
        e.edtDescricao->setText(QStringLiteral("TEXTO DIGITADO"));
        const QString antes = e.edtDescricao->text();
        quandoVisivel("F_OndeUsado", nullptr, [&] {
            rotulo = dialogo()->lblProduto->text();
            dialogo()->QDialog::done(0);
        });
        korva::testsupport::focusAndPress(e.edtDescricao, Qt::Key_U, Qt::ControlModifier);
        pump();
        EXPECT_TRUE(rotulo.contains(derivado)) << rotulo.toStdString() << " / " << derivado.toStdString();
        EXPECT_EQ(e.edtDescricao->text(), antes);
        e.QDialog::done(0);
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A close the user cancels keeps the mix open, and nothing opens later.
TEST_F(OndeUsado, FecharCanceladoFicaNoMix) {
    const std::int64_t p = produto();
    abre();
    Answers answers({korva::widgets::MsgButton::Cancel});
    alteraMix(1, [&] {
        TF_MixCorteDetalhe& e = editor();
        e.MainTable->fieldByName("DESCRICAO").setValue("ALTERADO");
        ASSERT_TRUE(e.Q_Origem->locate({"SEQUENCIAL_PRODUTO"}, {korva::Variant(p)}));
        e.view_Origem->setFocus();
        quandoVisivel("F_OndeUsado", nullptr, [&] { abreNoDialogo(*dialogo(), 5); });
        e.PopupMenu2->item(QStringLiteral("OndeUsado1"))->trigger();
        pump();
        // The unsaved-changes question, answered Cancel.
        EXPECT_EQ(answers.texts(), Texts{"Dados alterados. Deseja gravar o registro?"});
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(mixNoEditor(), 1);
        e.QDialog::done(0);
    });
    pump();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// --- the list's marks -------------------------------------------------------------

TEST_F(MixTest, ListaMarcaOsMixesQueNaoGravam) {
    const char* insere =
        "insert into korva_pcp.mix_corte (id_mix_corte, descricao, forma_pesagem,"
        " incluir_etiquetas_irmas, leitura_entrada) values ";
    hostExec(std::string(insere) + "(60, 'T SEM DERIVADOS', 'T', 0, 'A')");
    hostExec(std::string(insere) + "(61, 'V NOVENTA', 'V', 0, 'A')");
    hostExec(std::string(insere) + "(62, 'B SEM DERIVADOS', 'B', 0, 'A')");
    hostExec(std::string(insere) + "(63, 'V TERCOS', 'V', 0, 'A')");
    derivadosCom(61, {"60", "30"});
    derivadosCom(63, {"33.33", "33.33", "33.34"});
    abre();
    auto* marcas = browse->findChild<MixesACorrigir*>(QStringLiteral("MixesACorrigir"));
    ASSERT_NE(marcas, nullptr);
    std::set<std::int64_t> chaves;
    for (const auto& [id, motivo] : marcas->marcados()) chaves.insert(id);
    EXPECT_EQ(chaves, (std::set<std::int64_t>{60, 61}));
    EXPECT_EQ(
        marcas->motivo(61).toStdString(),
        "Não pode ser gravado como está: os percentuais dos produtos derivados somam 90,00; precisam somar 100,00.");
    EXPECT_NE(marcas->motivo(60).indexOf(QStringLiteral("não tem produtos derivados")), -1);
    EXPECT_TRUE(marcas->motivo(62).isEmpty());

    // The marked rows are coloured, the others keep the style's colours.
    korva::widgets::GridView* v = browse->cxGridPrinciplaDBTV;
    auto fundo = [&](int id) {
        EXPECT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})}));
        return v->model()
            ->data(v->model()->index(static_cast<int>(lista().currentIndex()), 1), Qt::BackgroundRole)
            .value<QColor>();
    };
    EXPECT_EQ(fundo(61), QColor(255, 214, 214));
    EXPECT_NE(fundo(62), QColor(255, 214, 214));
    EXPECT_NE(fundo(1), QColor(255, 214, 214));

    // The reason is the row's tooltip.
    auto dica = [&](int id) {
        EXPECT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})}));
        const int linha = static_cast<int>(lista().currentIndex());
        v->scrollTo(v->model()->index(linha, 1));
        const QPoint ponto = v->visualRect(v->model()->index(linha, 1)).center();
        QHelpEvent ajuda(QEvent::ToolTip, ponto, v->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(v->viewport(), &ajuda);
        pump();
        return (QToolTip::isVisible() ? QToolTip::text() : QString()).toStdString();
    };
    EXPECT_EQ(dica(1), "");
    EXPECT_EQ(dica(61), marcas->motivo(61).toStdString());

    // F3 walks them in the list's order, from the top again after the last.
    lista().first();
    std::vector<std::int64_t> visitados;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::Key_F3)));
        visitados.push_back(lista().fieldByName("ID_MIX_CORTE").asInteger());
    }
    EXPECT_EQ(visitados, (std::vector<std::int64_t>{60, 61, 60}));

    // Mended elsewhere: the marks follow the next reading of the list.
    derivadosCom(61, {"70", "30"});
    browse->B_Localiza->click();
    pump();
    EXPECT_EQ(marcas->marcados().size(), 1u);
    EXPECT_EQ(marcas->marcados().count(60), 1u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// On a list longer than its first page the marks reach the rows fetched
// later, F3 reaches a marked mix not fetched yet, and each reading of the
// list shows the saves made since, from this workstation or another.
TEST_F(MixTest, MarcasSeguemAsLinhasBuscadasEAsGravacoes) {
    std::string digitos = "(select 0 d from dual";
    for (int d = 1; d <= 9; ++d) digitos += " union all select " + std::to_string(d) + " from dual";
    digitos += ")";
    hostExec(
        "insert into korva_pcp.mix_corte (id_mix_corte, descricao, forma_pesagem, incluir_etiquetas_irmas,"
        " leitura_entrada) select 1000 + c.d * 100 + b.d * 10 + a.d, 'MIX DE LISTA LONGA', 'B', 0, 'A' from " +
        digitos + " a, " + digitos + " b, " + digitos + " c where c.d < 3");
    hostExec("update korva_pcp.mix_corte set forma_pesagem = 'V' where id_mix_corte = 1250");
    abre();
    auto* marcas = browse->findChild<MixesACorrigir*>(QStringLiteral("MixesACorrigir"));
    ASSERT_NE(marcas, nullptr);
    korva::widgets::GridView* v = browse->cxGridPrinciplaDBTV;
    QAbstractItemModel* m = v->model();
    ASSERT_FALSE(lista().allRowsFetched());

    // F3 from the top: mix 1250 is the only one to mend.
    lista().first();
    EXPECT_TRUE(korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::Key_F3)));
    EXPECT_EQ(lista().fieldByName("ID_MIX_CORTE").asInteger(), 1250);

    // Each mix's colour, once the grid has fetched every row.
    const QColor marcada(255, 214, 214);
    auto marcados = [&] {
        while (m->canFetchMore({})) m->fetchMore({});
        pump();
        const std::size_t chave = lista().fieldByName("ID_MIX_CORTE").index();
        std::vector<std::int64_t> out;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, 1), Qt::BackgroundRole).value<QColor>() == marcada)
                out.push_back(lista().row(static_cast<std::size_t>(r)).values.at(chave).toInt());
        return out;
    };
    auto releLista = [&] {
        browse->B_Localiza->click();
        pump();
    };
    releLista();
    EXPECT_EQ(marcados(), std::vector<std::int64_t>{1250});

    // Another workstation mends 1250 and breaks 1280.
    const std::string p1 = db("select min(sequencial_produto) from korva_ven.produto");
    const std::string p2 = db("select min(sequencial_produto) from korva_ven.produto where sequencial_produto > " + p1);
    const std::string insere =
        "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte, sequencial_produto,"
        " reutiliza_etiqueta, percentual_peso_entrada, paletizar) values ";
    EXPECT_EQ(outraEstacao(insere + "(9901, 1250, " + p1 + ", 0, 60, 0)"), "");
    EXPECT_EQ(outraEstacao(insere + "(9902, 1250, " + p2 + ", 0, 40, 0)"), "");
    EXPECT_EQ(outraEstacao("update korva_pcp.mix_corte set forma_pesagem = 'T' where id_mix_corte = 1280"), "");
    releLista();
    EXPECT_EQ(marcados(), std::vector<std::int64_t>{1280});

    // This workstation: a derived row of 1250 deleted in the editor is
    // stored at once; the list read after the editor marks the mix.
    Answers answers({korva::widgets::MsgButton::Yes});  // M7
    alteraMix(1250, [&] {
        editor().PageControl1->setCurrentIndex(1);
        editor().view_Derivados->setGridRow(0);
        editor().btnExcluirProdutoDerivado->click();
        pump();
        editor().QDialog::done(0);
    });
    EXPECT_EQ(marcados(), (std::vector<std::int64_t>{1250, 1280}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace korva::cutmix::test
