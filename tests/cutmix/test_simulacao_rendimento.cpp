// The yield simulation through the editor's real windows: the weights of a
// demo mix and their exact total, the refusals, and what reaches the sheet's
// printer (the report itself is read back in tests/reports).
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QAbstractButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "korva/cutmix/ficha_mix.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/simulacao_rendimento.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::testsupport::focusAndPress;
using korva::testsupport::whenShown;
using Texts = std::vector<std::string>;

// Types TEXT as the entry weight, key by key as far as the window sees it.
void digitaPeso(TF_SimulacaoRendimento& j, const char* texto) {
    j.edtPesoEntrada->setText(QString::fromUtf8(texto));
    Q_EMIT j.edtPesoEntrada->textEdited(QString::fromUtf8(texto));
}

// Percentage shown -> expected weight shown, for every row of the window.
std::map<std::string, std::string> pesosPorPercentual(TF_SimulacaoRendimento& j) {
    std::map<std::string, std::string> out;
    for (int r = 0; r < j.grdRendimento->gridRowCount(); ++r) {
        j.grdRendimento->setGridRow(r);
        out[j.grdRendimento->gridCellText(QStringLiteral("Percentual")).toStdString()] =
            j.grdRendimento->gridCellText(QStringLiteral("Peso Esperado (kg)")).toStdString();
    }
    return out;
}

class Simulacao : public MixTest {
protected:
    void TearDown() override {
        impressoraFichaMix() = nullptr;
        MixTest::TearDown();
    }
    // Runs STEP in the simulation window once OPEN (in the editor) shows it;
    // false when no window came.
    bool naJanela(const std::function<void()>& abre, const std::function<void(TF_SimulacaoRendimento&)>& step) {
        return cutmix::test::naJanela<TF_SimulacaoRendimento>("F_SimulacaoRendimento", abre, step);
    }
    QAbstractButton* botao() { return editor().component<QAbstractButton>(QStringLiteral("B_SimulaRendimento")); }
};

// 0,76 + 31,23 + 17,75 + 34,58 + 2,38 + 13,30 over 997 g: the four grams the
// whole shares leave go to the four largest fractions; the total is exact.
// Reached with the editor's shortcut, and printed with its weights.
TEST_F(Simulacao, MostraOsPesosAoGramaComTotalExato) {
    derivadosCom(1, {"0.76", "31.23", "17.75", "34.58", "2.38", "13.30"});
    abre();
    Answers answers;
    std::optional<FichaMix> impressa;
    impressoraFichaMix() = [&](const FichaMix& f, QWidget*) { impressa = f; };
    std::map<std::string, std::string> pesos;
    QString total;
    alteraMix(1, [&] {
        editor().move(20, 20);  // the centred window fits on the test screen (800 x 600)
        EXPECT_TRUE(naJanela([&] { focusAndPress(editor().edtDescricao, Qt::Key_R, Qt::ControlModifier); },
                             [&](TF_SimulacaoRendimento& j) {
                                 EXPECT_TRUE(j.isModal());
                                 // Over the middle of the editor it came from.
                                 EXPECT_LE((j.geometry().center() - editor().geometry().center()).manhattanLength(), 4);
                                 EXPECT_EQ(j.grdRendimento->gridRowCount(), 6);
                                 digitaPeso(j, "0,997");
                                 pesos = pesosPorPercentual(j);
                                 total = j.lblTotal->text();
                                 if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
                                     j.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/simulacao.png"));
                                 j.B_Imprime->click();
                                 // Escape leaves the window, not the editor behind it.
                                 korva::testsupport::press(j.edtPesoEntrada, Qt::Key_Escape);
                                 pump();
                                 EXPECT_FALSE(j.isVisible());
                                 EXPECT_TRUE(editor().isVisible());
                             }));
        EXPECT_TRUE(fecha());
    });
    const std::map<std::string, std::string> esperado = {{"0,76", "0,007"},  {"31,23", "0,311"}, {"17,75", "0,177"},
                                                         {"34,58", "0,345"}, {"2,38", "0,024"},  {"13,30", "0,133"}};
    EXPECT_EQ(pesos, esperado);
    EXPECT_EQ(total, QStringLiteral("Total: 0,997 kg"));
    ASSERT_TRUE(impressa.has_value());
    EXPECT_EQ(impressa->pesoEntradaGramas, std::optional<std::int64_t>(997));
    std::int64_t soma = 0;
    for (const FichaMix::Derivado& d : impressa->derivados) soma += d.gramas.value_or(-1000000);
    EXPECT_EQ(soma, 997);
    EXPECT_EQ(impressa->origens.size(), 2u);
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// In English the window reads and shows numbers with the decimal point and
// the comma grouping thousands, as an English reader takes them: "12,345"
// is twelve thousand kilograms. Its titles are whole and its message is
// English, the example in the same marks.
TEST_F(Simulacao, EmInglesNumerosComPontoDecimal) {
    derivadosCom(1, {"0.76", "31.23", "17.75", "34.58", "2.38", "13.30"});
    abre();
    Answers answers;
    korva::testsupport::SessionLanguage ingles(korva::widgets::Language::English);
    QString total, primeiro, titulo;
    bool tituloInteiro = false;
    alteraMix(1, [&] {
        EXPECT_TRUE(naJanela([&] { botao()->click(); },
                             [&](TF_SimulacaoRendimento& j) {
                                 QTableWidget& g = *j.grdRendimento;
                                 titulo = g.horizontalHeaderItem(3)->text();
                                 const int precisa = g.horizontalHeader()->fontMetrics().horizontalAdvance(titulo);
                                 tituloInteiro = g.columnWidth(3) >= precisa + 8;
                                 digitaPeso(j, "12,345");
                                 total = j.lblTotal->text();
                                 primeiro = g.item(0, 2)->text() + QStringLiteral(" ") + g.item(0, 3)->text();
                                 digitaPeso(j, "1,5");
                                 j.B_Simula->click();
                             }));
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(titulo, QStringLiteral("Expected Weight (kg)"));
    EXPECT_TRUE(tituloInteiro);
    EXPECT_EQ(total, QStringLiteral("Total: 12,345.000 kg"));
    EXPECT_EQ(primeiro, QStringLiteral("0.76 93.822"));
    EXPECT_EQ(answers.texts(),
              Texts{"Enter the entry weight in kg, with up to three decimals (for example 1,250.500)."});
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Why a mix is not simulated, said before any window opens; and a weight
// that cannot be read, said when the user asks for the simulation.
struct RecusaCase {
    const char* nome;
    int mix;
    std::vector<const char*> percentuais;  // empty: the demo's rows
    const char* peso;                      // typed in the window, when it opens
    Texts mensagens;
    bool janela;
};

class RecusasDaSimulacao : public Simulacao, public ::testing::WithParamInterface<RecusaCase> {};

TEST_P(RecusasDaSimulacao, DizemOMotivo) {
    const RecusaCase& c = GetParam();
    if (!c.percentuais.empty()) derivadosCom(c.mix, c.percentuais);
    abre();
    Answers answers;
    QString total = QStringLiteral("?");
    alteraMix(c.mix, [&] {
        const bool veio = naJanela([&] { botao()->click(); },
                                   [&](TF_SimulacaoRendimento& j) {
                                       digitaPeso(j, c.peso);
                                       j.B_Simula->click();
                                       total = j.lblTotal->text();
                                   });
        EXPECT_EQ(veio, c.janela);
        if (!fecha())  // the mix whose sum is short keeps the editor open (M1)
            editor().QDialog::done(0);
    });
    EXPECT_EQ(answers.texts(), c.mensagens);
    if (c.janela) EXPECT_EQ(total, QString());  // nothing simulated from a weight it could not read
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecusasDaSimulacao,
    ::testing::Values(RecusaCase{"balanca", 3, {}, "", {kMsgSimulacaoBalanca}, false},
                      RecusaCase{"soma_99_99", 1, {"50", "49.99"}, "", {kMsgSimulacaoSoma, kMsgM1}, false},
                      RecusaCase{"quatro_casas", 1, {}, "1,0005", {kMsgPesoInvalido}, true},
                      RecusaCase{"letras", 2, {}, "dez", {kMsgPesoInvalido}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// The sheet of the mix alone, from the editor (Ctrl+P): no weights; and a
// user who may only look at the mix may still simulate and print it.
TEST_F(Simulacao, FichaSemPesosTambemParaQuemSoConsulta) {
    abre("CONSULTA");
    Answers answers;
    std::optional<FichaMix> impressa;
    impressoraFichaMix() = [&](const FichaMix& f, QWidget*) { impressa = f; };
    alteraMix(2, [&] {
        EXPECT_FALSE(editor().B_Grava->isEnabled());
        EXPECT_TRUE(botao()->isEnabled());
        focusAndPress(editor().view_Derivados, Qt::Key_P, Qt::ControlModifier);
        pump();
        EXPECT_TRUE(naJanela([&] { botao()->click(); },
                             [](TF_SimulacaoRendimento& j) {
                                 digitaPeso(j, "100");
                                 EXPECT_EQ(j.lblTotal->text(), QStringLiteral("Total: 100,000 kg"));
                             }));
        EXPECT_TRUE(fecha());
    });
    ASSERT_TRUE(impressa.has_value());
    EXPECT_EQ(impressa->idMix, 2);
    EXPECT_EQ(impressa->formaPesagem, "T");
    EXPECT_FALSE(impressa->pesoEntradaGramas.has_value());
    ASSERT_EQ(impressa->derivados.size(), 11u);
    std::int64_t soma = 0;
    int paletizados = 0;
    for (const FichaMix::Derivado& d : impressa->derivados) {
        soma += d.centesimos;
        EXPECT_FALSE(d.gramas.has_value());
        if (d.paletizar) {
            ++paletizados;
            EXPECT_FALSE(d.modeloPallet.empty()) << d.descricao;
        }
    }
    EXPECT_EQ(soma, 10000);
    EXPECT_EQ(paletizados, 7);
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace korva::cutmix::test
