// The comparison window through the editor's real windows: beside another
// mix picked in the mix search, beside a moment of the mix's history, the
// restore of a past state with its history, and a past state the rules
// refuse today, refused without writing anything.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "korva/cutmix/compara_mix_janela.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/planilha_mix.h"
#include "korva/dataset/query.h"
#include "korva/framework/browse_hooks.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::testsupport::focusAndPress;
using korva::testsupport::whenShown;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using Linha = std::vector<std::string>;

TF_ComparaMix* janelaAberta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_ComparaMix") && w->isVisible()) return qobject_cast<TF_ComparaMix*>(w);
    return nullptr;
}

// The grid's lines as shown, each: item, product, difference, field, compared, this mix.
std::vector<Linha> linhas(TF_ComparaMix& j) {
    static const char* const colunas[] = {"Item", "Produto", "Diferença", "Campo", "Comparado", "Este mix"};
    std::vector<Linha> out;
    for (int r = 0; r < j.grd_Diferencas->gridRowCount(); ++r) {
        j.grd_Diferencas->setGridRow(r);
        Linha l;
        for (const char* c : colunas) l.push_back(j.grd_Diferencas->gridCellText(QString::fromUtf8(c)).toStdString());
        out.push_back(l);
    }
    return out;
}

// A share as the screens show it ("50,00").
std::string duas(double v) {
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')).toStdString();
}

// The history's moments are one per second: the next save is a moment of its own.
void proximoSegundo() { QThread::msleep(1100); }

class ComparaJanela : public MixTest {
protected:
    // Runs STEP in the window Ctrl+M opens from the editor; false when none came.
    bool naJanela(const std::function<void(TF_ComparaMix&)>& step) {
        bool veio = false;
        whenShown([&] {
            TF_ComparaMix* j = janelaAberta();
            if (!j) return;
            veio = true;
            korva::widgets::runGuarded([&] { step(*j); });
            if (j->isVisible()) j->QDialog::done(0);
        });
        focusAndPress(editor().edtDescricao, Qt::Key_M, Qt::ControlModifier);
        pump();
        if (!veio) QApplication::processEvents();
        return veio;
    }
    double percentual(const std::string& produto) {
        return std::stod(
            db("select percentual_peso_entrada from korva_pcp.mix_corte_derivado where id_mix_corte = 1 and "
               "sequencial_produto = " +
               produto));
    }
    std::string nomeProduto(const std::string& p) {
        return db("select codigo_produto from korva_ven.produto where sequencial_produto = " + p) + " - " +
               db("select descricao from korva_ven.produto where sequencial_produto = " + p);
    }
    int historico() { return conta("korva_pcp.mix_corte_historico", "id_mix_corte = 1"); }
    // The share of the derived row R of the open editor, as typed.
    void digitaPercentual(int r, const char* valor) {
        editor().view_Derivados->setGridRow(r);
        editor().view_Derivados->editGridCell(QStringLiteral("view_DerivadosPERCENTUAL_PESO_ENTRADA"),
                                              QString::fromUtf8(valor));
    }

    // Mix 1 with derived shares 50, 30 and 20, then three moments of its
    // history a second apart: T0 its description changed (a state the
    // rules accept), T1 the first row at 40 (the shares total 90), T2 the
    // second row at 40 (total 100 again). Leaves the editor open on mix 1
    // for STEP; the products of the first two rows in PRODUTOS.
    void tresMomentos(const std::function<void()>& step) {
        derivadosCom(1, {"50", "30", "20"});
        signIn("ADMIN", "F_MixCorte");
        const EstadoMix e = leEstadoDoMix(1);
        ASSERT_TRUE(e.formaPesagem == "V" || e.formaPesagem == "T");
        MixPlanilha m = planilhaDoEstado(1, e);
        m.descricao = e.descricao + " T0";
        importaMixes({m});
        proximoSegundo();
        abre();
        alteraMix(1, [&] {
            Query& d = *editor().Q_Derivados;
            for (int r = 0; r < 2; ++r) {
                d.setRecNo(r + 1);
                produtos.push_back(std::to_string(d.fieldByName("SEQUENCIAL_PRODUTO").asInteger()));
                antes.push_back(d.fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat());
            }
            digitaPercentual(0, "40");
            proximoSegundo();
            digitaPercentual(1, QString::number(antes[1] + antes[0] - 40).toUtf8().constData());
            step();
            EXPECT_TRUE(fecha());
        });
    }
    using Query = korva::dataset::Query;
    std::vector<std::string> produtos;
    std::vector<double> antes;
};

// Beside another mix: the search offers every mix but this one and returns
// the chosen key; one line per difference, the other mix on the left; no
// restore beside another mix.
TEST_F(ComparaJanela, ComOutroMix) {
    derivadosCom(1, {"50", "30", "20"});
    derivadosCom(2, {"60", "40"});
    abre();
    Answers answers;
    std::vector<Linha> vistas;
    alteraMix(1, [&] {
        EXPECT_TRUE(naJanela([&](TF_ComparaMix& j) {
            EXPECT_TRUE(j.isModal());
            EXPECT_FALSE(j.B_Restaura->isEnabled());
            EXPECT_FALSE(j.B_Imprime->isEnabled());
            respondePesquisa(2);
            j.B_OutroMix->click();
            vistas = linhas(j);
            EXPECT_FALSE(j.B_Restaura->isEnabled());
            EXPECT_TRUE(j.B_Imprime->isEnabled());
            EXPECT_NE(j.lblComparado->text().indexOf(QStringLiteral("mix 2 - ")), -1)
                << j.lblComparado->text().toStdString();
            // Printed through the listing, its long texts wrapped, titled with both sides.
            std::optional<korva::framework::ListingGrid> impresso;
            QString titulo;
            const korva::framework::ListingPrinter impressora = korva::framework::listingPrinter();
            korva::framework::listingPrinter() = [&](const korva::framework::ListingGrid& g, const QString& t) {
                impresso = g;
                titulo = t;
            };
            focusAndPress(j.cbMomento, Qt::Key_P, Qt::ControlModifier);
            korva::framework::listingPrinter() = impressora;
            ASSERT_TRUE(impresso);
            EXPECT_EQ(impresso->grid, j.view_Diferencas);
            EXPECT_TRUE(impresso->wrapTexts);
            EXPECT_EQ(titulo.toStdString(), "Comparação do mix 1 com o mix 2");
            // Cancelling the search keeps what is shown.
            respondePesquisa(std::nullopt);
            j.B_OutroMix->click();
            EXPECT_EQ(linhas(j), vistas);
        }));
        EXPECT_TRUE(fecha());
    });
    EXPECT_NE(ultimaPesquisa.find("<> 1"), std::string::npos) << ultimaPesquisa;
    const std::string p1 =
        db("select min(sequencial_produto) from korva_pcp.mix_corte_derivado where id_mix_corte = 1");
    const std::string p2 = db(
        "select min(sequencial_produto) from korva_pcp.mix_corte_derivado where id_mix_corte = 1 and sequencial_produto "
        "> " +
        p1);
    const std::string p3 =
        db("select max(sequencial_produto) from korva_pcp.mix_corte_derivado where id_mix_corte = 1");
    // The derived lines come last, a row only on the right after the others,
    // one line per field of it, named on its first line.
    std::vector<Linha> derivadas;
    bool nasDerivadas = false;
    for (const Linha& l : vistas) {
        nasDerivadas = nasDerivadas || l[0] == "Derivado";
        if (nasDerivadas) derivadas.push_back(l);
    }
    ASSERT_EQ(derivadas.size(), 5u);
    std::sort(derivadas.begin(), derivadas.begin() + 2);
    std::vector<Linha> esperadas = {
        {"Derivado", nomeProduto(p1), "Alterado", "Percentual", "60,00", "50,00"},
        {"Derivado", nomeProduto(p2), "Alterado", "Percentual", "40,00", "30,00"},
        {"Derivado", nomeProduto(p3), "Só neste mix", "Percentual", "", "20,00"},
        {"", "", "", "Paletizar", "", "Não"},
        {"", "", "", "Etiqueta Produto", "", "Imprimir"},
    };
    std::sort(esperadas.begin(), esperadas.begin() + 2);
    EXPECT_EQ(derivadas, esperadas);
    EXPECT_EQ(vistas.front()[0], "Mix");  // the master's fields first: the descriptions differ
}

// Beside a moment of its history, then Restaurar: asked first, written with
// a history line that names the restore, the editor reading the mix again,
// and the same moment now without differences.
TEST_F(ComparaJanela, RestauraUmMomentoPassado) {
    Answers answers({MsgButton::Yes});
    int linhasAntes = 0;
    std::vector<Linha> vistas;
    std::string momentoT0, descricaoNoEditor;
    tresMomentos([&] {
        EXPECT_TRUE(naJanela([&](TF_ComparaMix& j) {
            ASSERT_EQ(j.momentos().size(), 3u);  // T2, T1, T0: newest first
            EXPECT_EQ(j.cbMomento->currentIndex(), -1);
            momentoT0 = j.momentos()[2].quando.toDisplay();
            j.cbMomento->setCurrentIndex(2);
            vistas = linhas(j);
            EXPECT_TRUE(j.B_Restaura->isEnabled());
            linhasAntes = historico();
            j.B_Restaura->click();
            // The mix and the window after the restore.
            descricaoNoEditor = editor().edtDescricao->text().toStdString();
            // Still T0, wherever the restore's own moment put it in the list.
            ASSERT_GE(j.cbMomento->currentIndex(), 0);
            EXPECT_EQ(j.momentos().at(static_cast<std::size_t>(j.cbMomento->currentIndex())).quando.toDisplay(),
                      momentoT0);
            EXPECT_TRUE(j.diferencas().empty());
            EXPECT_FALSE(j.B_Restaura->isEnabled());
        }));
        // The editor's lists were read again.
        editor().view_Derivados->setGridRow(0);
        EXPECT_EQ(editor()
                      .view_Derivados->gridCellText(QStringLiteral("view_DerivadosPERCENTUAL_PESO_ENTRADA"))
                      .toStdString(),
                  duas(antes[0]));
    });
    // One line per share changed since T0: then on the left, now on the right.
    ASSERT_EQ(vistas.size(), 2u);
    std::vector<Linha> esperadas = {
        {"Derivado", nomeProduto(produtos[0]), "Alterado", "Percentual", duas(antes[0]), "40,00"},
        {"Derivado", nomeProduto(produtos[1]), "Alterado", "Percentual", duas(antes[1]),
         duas(antes[1] + antes[0] - 40)},
    };
    std::sort(vistas.begin(), vistas.end());
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(vistas, esperadas);
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].kind, MsgKind::Confirmation);
    EXPECT_NE(answers.seen[0].text.indexOf(QString::fromStdString(momentoT0)), -1);
    EXPECT_EQ(answers.seen[1].kind, MsgKind::Information);
    EXPECT_DOUBLE_EQ(percentual(produtos[0]), antes[0]);
    EXPECT_DOUBLE_EQ(percentual(produtos[1]), antes[1]);
    // Two shares and the line that says it was a restore, in one save.
    EXPECT_EQ(historico(), linhasAntes + 3);
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico",
                    "id_mix_corte = 1 and campo = 'Restauração' and valor_novo = "
                    "'Estado de " +
                        momentoT0 + "'"),
              1);
    EXPECT_EQ(descricaoNoEditor, db("select descricao from korva_pcp.mix_corte where id_mix_corte = 1"));
}

// A past state the rules refuse today (T1: the shares total 90) is refused
// with the editor's message, before any question, and nothing is written;
// answering No to the question writes nothing either.
TEST_F(ComparaJanela, RecusasNaoGravamNada) {
    Answers answers;
    int linhasAntes = 0;
    tresMomentos([&] {
        linhasAntes = historico();
        EXPECT_TRUE(naJanela([&](TF_ComparaMix& j) {
            j.cbMomento->setCurrentIndex(1);
            ASSERT_EQ(j.diferencas().size(), 1u);
            EXPECT_TRUE(j.B_Restaura->isEnabled());
            j.B_Restaura->click();
            ASSERT_EQ(answers.texts(), std::vector<std::string>{kMsgM1});
            EXPECT_EQ(answers.seen[0].kind, MsgKind::Warning);
            // T0 is accepted by the rules; the question answered No.
            j.cbMomento->setCurrentIndex(2);
            j.B_Restaura->click();
            ASSERT_EQ(answers.seen.size(), 2u);
            EXPECT_EQ(answers.seen[1].kind, MsgKind::Confirmation);
            EXPECT_EQ(j.diferencas().size(), 2u);
        }));
    });
    EXPECT_EQ(historico(), linhasAntes);
    EXPECT_DOUBLE_EQ(percentual(produtos[0]), 40);
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = 1 and campo = 'Restauração'"), 0);
}

}  // namespace
}  // namespace korva::cutmix::test
