// The cuts' value through the yield simulation's real windows: the cost
// split shown, the values kept per mix and read again, and the rule sheet
// receiving them.
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include "korva/cutmix/ficha_mix.h"
#include "korva/cutmix/simulacao_rendimento.h"
#include "korva/cutmix/teste_corte_janela.h"
#include "korva/cutmix/valor_cortes_janela.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::testsupport::whenShown;
using Texts = std::vector<std::string>;

template <typename T>
T* aberta(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible()) return qobject_cast<T*>(w);
    return nullptr;
}

class ValorDosCortes : public MixTest {
protected:
    void TearDown() override {
        impressoraFichaMix() = nullptr;
        MixTest::TearDown();
    }
    // Opens the simulation of the editor's mix, types PESO and runs STEP in
    // the value window.
    void naJanelaDeValor(const char* peso, const std::function<void(TF_ValorCortes&)>& step) {
        whenShown([&] {
            auto* s = aberta<TF_SimulacaoRendimento>("F_SimulacaoRendimento");
            if (!s) return;
            korva::widgets::runGuarded([&] {
                digita(s->edtPesoEntrada, peso);
                whenShown([&] {
                    auto* v = aberta<TF_ValorCortes>("F_ValorCortes");
                    if (!v) return;
                    korva::widgets::runGuarded([&] { step(*v); });
                    if (v->isVisible()) v->QDialog::done(0);
                });
                s->B_ValorCortes->click();
                s->B_Imprime->click();
            });
            if (s->isVisible()) s->QDialog::done(0);
        });
        editor().component<QAbstractButton>(QStringLiteral("B_SimulaRendimento"))->click();
        pump();
    }
};

// 100 kg at 10,00 /kg into 60 kg sold at 20,00 and 40 kg at 5,00: the cost
// by value is 857,14 + 142,86, the whole 1.000,00; the values are kept and
// come back the next time, and the sheet prints them.
TEST_F(ValorDosCortes, CustoPorValorGuardadoEImpresso) {
    derivadosCom(1, {"60", "40"});
    abre();
    Answers answers;
    std::optional<FichaMix> impressa;
    impressoraFichaMix() = [&](const FichaMix& f, QWidget*) { impressa = f; };
    Texts porValor, lidos;
    QString resumo, custoLido;
    alteraMix(1, [&] {
        naJanelaDeValor("100", [&](TF_ValorCortes& v) {
            digita(v.edtCustoKg, "10");
            v.grdValor->setGridRow(0);
            v.grdValor->editGridCell(QStringLiteral("Valor de Venda /kg"), QStringLiteral("20"));
            v.grdValor->setGridRow(1);
            v.grdValor->editGridCell(QStringLiteral("Valor de Venda /kg"), QStringLiteral("5"));
            porValor = coluna(*v.grdValor, "Custo por Valor");
            // Every column title shows whole (the stretched product column aside).
            for (int c = 0; c < v.grdValor->columnCount(); ++c)
                if (c != 1)
                    EXPECT_GE(v.grdValor->columnWidth(c), v.grdValor->horizontalHeader()->sectionSizeHint(c))
                        << v.grdValor->horizontalHeaderItem(c)->text().toStdString();
            resumo = v.lblResumo->text();
            if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
                v.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/valor_cortes.png"));
            v.B_Guarda->click();
        });
        naJanelaDeValor("100", [&](TF_ValorCortes& v) {
            custoLido = v.edtCustoKg->text();
            lidos = coluna(*v.grdValor, "Valor de Venda /kg");
        });
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(porValor, (Texts{"857,14", "142,86"}));
    EXPECT_EQ(resumo, QStringLiteral("Custo da entrada: 1.000,00   Valor dos cortes: 1.400,00   Rendimento em valor: "
                                     "140,00%"));
    EXPECT_EQ(custoLido, QStringLiteral("10,00"));
    EXPECT_EQ(lidos, (Texts{"20,00", "5,00"}));
    EXPECT_EQ(conta("korva_pcp.mix_corte_valor", "id_mix_corte = 1"), 3);
    ASSERT_TRUE(impressa.has_value());
    EXPECT_EQ(impressa->custoKg, std::optional<std::int64_t>(1000));
    ASSERT_EQ(impressa->derivados.size(), 2u);
    EXPECT_EQ(impressa->derivados[0].valorKg, std::optional<std::int64_t>(2000));
    EXPECT_EQ(impressa->derivados[1].valorKg, std::optional<std::int64_t>(500));
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A user who may only look at the mix sees the values, and keeping them is
// refused with a message.
TEST_F(ValorDosCortes, QuemSoConsultaNaoGuarda) {
    abre("CONSULTA");
    Answers answers;
    impressoraFichaMix() = [](const FichaMix&, QWidget*) {};
    alteraMix(2, [&] {
        naJanelaDeValor("100", [&](TF_ValorCortes& v) {
            digita(v.edtCustoKg, "10");
            v.B_Guarda->click();
        });
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(answers.texts(),
              (Texts{"Você não tem permissão para alterar este mix; os valores não foram guardados."}));
    EXPECT_EQ(conta("korva_pcp.mix_corte_valor", "1 = 1"), 0);
}

}  // namespace
}  // namespace korva::cutmix::test
