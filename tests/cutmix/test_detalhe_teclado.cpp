// The editor by keyboard: its pages by their accelerators, a derived
// product's pallet model taken off with Delete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include "korva/dataset/query.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

// Alt and the underlined letter of a page's caption turn to that page from
// anywhere in the editor, as Ctrl+Tab does.
TEST_F(MixTest, PaginasPelasTeclasDeAcesso) {
    abre();
    Answers answers;
    alteraMix(1, [&] {
        TF_MixCorteDetalhe& e = editor();
        e.activateWindow();
        pump();
        QTabWidget* paginas = e.PageControl1;
        ASSERT_EQ(paginas->currentIndex(), 0);
        struct Passo {
            const char* onde;
            QWidget* foco;
            int letra;
            int pagina;
        };
        for (const Passo& p : {Passo{"from the description", e.edtDescricao, Qt::Key_D, 1},
                               Passo{"from the derived grid", e.view_Derivados, Qt::Key_O, 0},
                               Passo{"from the origin grid", e.view_Origem, Qt::Key_D, 1}}) {
            p.foco->setFocus();
            pump();
            tecla(QApplication::focusWidget(), p.letra, Qt::AltModifier);
            EXPECT_EQ(paginas->currentIndex(), p.pagina) << p.onde;
            QWidget* agora = QApplication::focusWidget();
            EXPECT_TRUE(agora && agora->isVisible()) << p.onde << ": the focus is left on a hidden control";
        }
        // Each caption shows the letter that turns to it.
        EXPECT_EQ(QKeySequence::mnemonic(paginas->tabText(0)), QKeySequence(Qt::ALT | Qt::Key_O));
        EXPECT_EQ(QKeySequence::mnemonic(paginas->tabText(1)), QKeySequence(Qt::ALT | Qt::Key_D));
        forcaFechar(e);
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Delete or Backspace on the pallet model of a derived product, in the cell
// or in its open drop-down, takes the model off, stored at once as a pick
// is; the label option, a list with no empty choice, keeps its value.
struct LimpaCase {
    const char* nome;
    const char* coluna;
    int tecla;
    bool comEditorAberto;
    bool limpa;
};

class LimpaCelula : public MixTest, public ::testing::WithParamInterface<LimpaCase> {};

TEST_P(LimpaCelula, PeloTeclado) {
    const LimpaCase& c = GetParam();
    hostExec(
        "update korva_pcp.mix_corte_derivado set paletizar = 1, id_modelo_pallet = 1, reutiliza_etiqueta = 0 "
        "where id_mix_corte = 5");
    abre();
    Answers answers;
    std::string id;
    alteraMix(5, [&] {
        TF_MixCorteDetalhe& e = editor();
        e.activateWindow();
        e.PageControl1->setCurrentIndex(1);
        pump();
        auto* grade = e.view_Derivados;
        grade->setGridRow(0);
        id = e.Q_Derivados->fieldByName("ID_MIX_CORTE_DERIVADO").asString();
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(0, grade->column(QString::fromLatin1(c.coluna))->index()));
        pump();
        if (c.comEditorAberto) {
            tecla(grade, Qt::Key_F2);
            QWidget* celula = QApplication::focusWidget();
            ASSERT_NE(celula, grade) << "F2 opened no cell editor";
            tecla(celula, c.tecla);
        } else {
            tecla(grade, c.tecla);
        }
        // What the grid shows and what was stored agree.
        EXPECT_EQ(e.Q_Derivados->fieldByName("ID_MODELO_PALLET").isNull(), c.limpa);
        forcaFechar(e);
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string linha = "id_mix_corte_derivado = " + id;
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", linha + " and id_modelo_pallet is null"), c.limpa ? 1 : 0);
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", linha + " and reutiliza_etiqueta = 0 and paletizar = 1"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LimpaCelula,
    ::testing::Values(
        LimpaCase{"ModeloComDelete", "view_DerivadosDESCRICAO_MODELO_PALLET", Qt::Key_Delete, false, true},
        LimpaCase{"ModeloComBackspace", "view_DerivadosDESCRICAO_MODELO_PALLET", Qt::Key_Backspace, false, true},
        LimpaCase{"ModeloNoEditorAberto", "view_DerivadosDESCRICAO_MODELO_PALLET", Qt::Key_Delete, true, true},
        LimpaCase{"EtiquetaFica", "view_DerivadosREUTILIZA_ETIQUETA", Qt::Key_Delete, false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace korva::cutmix::test
