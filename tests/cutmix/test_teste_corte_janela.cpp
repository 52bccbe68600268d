// The cutting test through the editor's real windows: the proposal from the
// typed weights, Aplicar writing every share, its history and the test in
// one transaction, what is refused without changing anything, and kept
// tests taken together.
#include <gtest/gtest.h>

#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/teste_corte_janela.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/guard.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::testsupport::focusAndPress;
using korva::testsupport::whenShown;
using Texts = std::vector<std::string>;

// The weights typed into the grid, row by row ("" leaves a row empty).
void pesos(TF_TesteCorte& j, const std::vector<const char*>& kg) {
    for (std::size_t r = 0; r < kg.size(); ++r) {
        j.grdTeste->setGridRow(static_cast<int>(r));
        j.grdTeste->editGridCell(QStringLiteral("Peso (kg)"), QString::fromUtf8(kg[r]));
    }
}

class TesteDeCorte : public MixTest {
protected:
    // Runs STEP in the window once OPEN shows it; false when none came.
    bool naJanela(const std::function<void()>& abre, const std::function<void(TF_TesteCorte&)>& step) {
        return cutmix::test::naJanela<TF_TesteCorte>("F_TesteCorte", abre, step);
    }
    QAbstractButton* botao() { return editor().component<QAbstractButton>(QStringLiteral("B_TesteCorte")); }
    // Column COLUNA of TABELA's rows WHERE, by product, joined with ';'.
    std::string porProduto(const std::string& tabela, const std::string& coluna, const std::string& where) {
        std::string out, produto = "-1";
        for (;;) {
            produto = db("select min(sequencial_produto) from " + tabela + " where " + where +
                         " and sequencial_produto > " + produto);
            if (produto.empty()) return out;
            out += (out.empty() ? "" : ";") + db("select " + coluna + " from " + tabela + " where " + where +
                                                 " and sequencial_produto = " + produto);
        }
    }
    std::string percentuais(int mix) {
        return porProduto("korva_pcp.mix_corte_derivado", "percentual_peso_entrada",
                          "id_mix_corte = " + std::to_string(mix));
    }
};

// 60 + 25 + 10 kg from a 100 kg entry with 5 kg lost: the loss spread by
// weight, the two hundredths left over to the largest fractions; every row
// is beyond half a point of its share now. Aplicar writes the three shares,
// one history line for the test and one per share, and keeps the test.
TEST_F(TesteDeCorte, AplicaOsPercentuaisComHistoricoEGuardaOTeste) {
    derivadosCom(1, {"50", "30", "20"});
    abre();
    Answers answers;
    Texts propostos, marcados, atuaisDepois;
    int testesListados = -1;
    alteraMix(1, [&] {
        EXPECT_TRUE(naJanela([&] { focusAndPress(editor().edtDescricao, Qt::Key_T, Qt::ControlModifier); },
                             [&](TF_TesteCorte& j) {
                                 EXPECT_TRUE(j.isModal());
                                 // Each Alt+letter reaches one control: a shared one would only move the focus.
                                 std::map<QChar, QString> atalhos;
                                 auto confere = [&](const QString& texto) {
                                     const int i = texto.indexOf(QLatin1Char('&'));
                                     if (i < 0 || i + 1 >= texto.size()) return;
                                     const QChar letra = texto.at(i + 1).toLower();
                                     EXPECT_FALSE(atalhos.count(letra))
                                         << texto.toStdString() << " / " << atalhos[letra].toStdString();
                                     atalhos[letra] = texto;
                                 };
                                 for (QLabel* l : j.findChildren<QLabel*>()) confere(l->text());
                                 for (QAbstractButton* b : j.findChildren<QAbstractButton*>()) confere(b->text());
                                 ASSERT_EQ(j.grdTeste->gridRowCount(), 3);
                                 digita(j.edtPesoEntrada, "100");
                                 digita(j.edtPerda, "5");
                                 digita(j.edtLote, "FRIGORIFICO SUL 7");
                                 pesos(j, {"60", "25", "10"});
                                 propostos = coluna(*j.grdTeste, "Proposto (%)");
                                 if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
                                     j.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/teste_corte.png"));
                                 for (int r = 0; r < 3; ++r)
                                     marcados.push_back(j.grdTeste->item(r, 0)->toolTip().isEmpty() ? "" : "fora");
                                 j.B_Aplica->click();
                                 atuaisDepois = coluna(*j.grdTeste, "Atual (%)");
                                 testesListados = j.grdTestes->gridRowCount();
                             }));
        EXPECT_TRUE(fecha());  // the shares total 100,00 again
    });
    EXPECT_EQ(propostos, (Texts{"63,16", "26,31", "10,53"}));
    EXPECT_EQ(marcados, (Texts{"fora", "fora", "fora"}));
    EXPECT_EQ(atuaisDepois, propostos);
    EXPECT_EQ(percentuais(1), "63.16;26.31;10.53");
    EXPECT_EQ(testesListados, 1);
    EXPECT_EQ(conta("korva_pcp.mix_corte_teste",
                    "id_mix_corte = 1 and peso_entrada_gramas = 100000 and peso_perda_gramas = 5000"
                    " and lote = 'FRIGORIFICO SUL 7' and usuario = 'ADMIN'"),
              1);
    EXPECT_EQ(porProduto("korva_pcp.mix_corte_teste_peso", "peso_gramas", "1 = 1"), "60000;25000;10000");
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = 1 and campo = 'Percentual'"), 3);
    const std::string id = db("select max(id_mix_corte_teste) from korva_pcp.mix_corte_teste");
    EXPECT_EQ(db("select valor_novo from korva_pcp.mix_corte_historico where campo = 'Teste de Corte'"),
              "Teste nº " + id + ": entrada 100,000 kg, perda 5,000 kg, lote FRIGORIFICO SUL 7");
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// What Aplicar refuses, with its message, changing nothing at all.
struct RecusaDoTesteCase {
    const char* nome;
    const char* usuario;
    const char* entrada;
    const char* perda;
    std::vector<const char*> kg;
    const char* sql;  // run before the editor opens
    Texts mensagens;
};

class RecusasDoTeste : public TesteDeCorte, public ::testing::WithParamInterface<RecusaDoTesteCase> {};

TEST_P(RecusasDoTeste, NadaMuda) {
    const RecusaDoTesteCase& c = GetParam();
    derivadosCom(1, {"50", "30", "20"});
    if (*c.sql) hostExec(c.sql);
    abre(c.usuario);
    Answers answers;
    alteraMix(1, [&] {
        EXPECT_TRUE(naJanela([&] { botao()->click(); },
                             [&](TF_TesteCorte& j) {
                                 digita(j.edtPesoEntrada, c.entrada);
                                 digita(j.edtPerda, c.perda);
                                 pesos(j, c.kg);
                                 j.B_Aplica->click();
                                 EXPECT_EQ(coluna(*j.grdTeste, "Atual (%)"), (Texts{"50,00", "30,00", "20,00"}));
                             }));
        if (!fecha()) editor().QDialog::done(0);
    });
    // "*TEXT": a message holding TEXT (it names a product of the demo).
    const Texts vistas = answers.texts();
    ASSERT_EQ(vistas.size(), c.mensagens.size()) << (vistas.empty() ? "" : vistas.front());
    for (std::size_t i = 0; i < vistas.size(); ++i) {
        if (c.mensagens[i].front() == '*')
            EXPECT_NE(vistas[i].find(c.mensagens[i].substr(1)), std::string::npos) << vistas[i];
        else
            EXPECT_EQ(vistas[i], c.mensagens[i]);
    }
    EXPECT_EQ(percentuais(1), "50;30;20");
    EXPECT_EQ(conta("korva_pcp.mix_corte_teste", "1 = 1"), 0);
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = 1"), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecusasDoTeste,
    ::testing::Values(
        RecusaDoTesteCase{"sem_permissao",
                   "CONSULTA",
                   "100",
                   "",
                   {"60", "25", "10"},
                   "",
                   {"Você não tem permissão para alterar este mix; os percentuais do teste não foram aplicados."}},
        RecusaDoTesteCase{
            "derivado_sem_peso", "ADMIN", "100", "", {"60", "", "10"}, "", {"*(0 quando o corte não o produziu)."}},
        RecusaDoTesteCase{"soma_zero",
                   "ADMIN",
                   "100",
                   "",
                   {"0", "0", "0"},
                   "",
                   {"Os pesos dos produtos derivados somam zero: não há percentuais a propor."}},
        RecusaDoTesteCase{"acima_da_entrada_sem_perda",
                   "ADMIN",
                   "100",
                   "",
                   {"60", "30", "10,001"},
                   "",
                   {"Os produtos derivados pesam 100,001 kg, mais que a entrada (100,000 kg). Corrija os pesos ou o "
                    "peso de entrada."}},
        RecusaDoTesteCase{"acima_com_perda",
                   "ADMIN",
                   "100",
                   "6",
                   {"60", "25", "10"},
                   "",
                   {"Os produtos derivados (95,000 kg) e a perda (6,000 kg) pesam mais que a entrada (100,000 kg)."}},
        RecusaDoTesteCase{"peso_ilegivel",
                   "ADMIN",
                   "100",
                   "",
                   {"60", "vinte", "10"},
                   "",
                   {"*: \"vinte\" não é um peso. Informe kg com até três casas decimais."}},
        // The rows' own rule: two "Reutilizar" rows cannot be stored.
        RecusaDoTesteCase{"regra_da_linha",
                   "ADMIN",
                   "100",
                   "",
                   {"60", "25", "10"},
                   "update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = 1 where id_mix_corte = 1",
                   {kMsgM4, kMsgM4}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A mix of the mode "Balança" has no shares to test: said before any window.
TEST_F(TesteDeCorte, BalancaNaoAbreAJanela) {
    abre();
    Answers answers;
    alteraMix(3, [&] {
        EXPECT_FALSE(naJanela([&] { botao()->click(); }, [](TF_TesteCorte&) {}));
        EXPECT_TRUE(fecha());
    });
    ASSERT_EQ(answers.texts().size(), 1u);
    EXPECT_NE(answers.texts().front().find("Virtual na Saída"), std::string::npos) << answers.texts().front();
}

// Every label whole in each language: the tolerance's label is the widest
// thing in its column, and its last glyph was cut in English.
TEST_F(TesteDeCorte, RotulosInteirosNasTresLinguas) {
    abre();
    Answers answers;
    auto& idiomas = korva::widgets::Application::instance().languages();
    alteraMix(1, [&] {
        for (auto lingua : {korva::widgets::Language::English, korva::widgets::Language::Spanish,
                            korva::widgets::Language::Portuguese}) {
            idiomas.setActive(lingua);
            EXPECT_TRUE(naJanela([&] { botao()->click(); },
                                 [&](TF_TesteCorte& j) {
                                     pump();
                                     EXPECT_EQ(korva::testsupport::clippedLabels(&j), std::vector<std::string>{})
                                         << j.lblTolerancia->text().toStdString();
                                 }));
        }
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
}

// A failure while the test is written, after the shares were: the shares,
// their history and the test are rolled back together, and the window and
// the editor show the shares as stored.
TEST_F(TesteDeCorte, FalhaNaGravacaoDesfazTudo) {
    derivadosCom(1, {"50", "30", "20"});
    // The key the next test will take is held already.
    const std::string n = db("select korva_pcp.sq_mix_corte_teste.nextval from dual");
    hostExec(
        "insert into korva_pcp.mix_corte_teste (id_mix_corte_teste, id_mix_corte, data_hora,"
        " peso_entrada_gramas) values (" +
        std::to_string(std::stoll(n) + 1) + ", 2, sysdate, 1000)");
    abre();
    Answers answers;
    Texts atuais;
    alteraMix(1, [&] {
        EXPECT_TRUE(naJanela([&] { botao()->click(); },
                             [&](TF_TesteCorte& j) {
                                 digita(j.edtPesoEntrada, "100");
                                 pesos(j, {"60", "25", "10"});
                                 j.B_Aplica->click();
                                 atuais = coluna(*j.grdTeste, "Atual (%)");
                             }));
        EXPECT_EQ(editor().SomaPercentuais(), 10000);
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(atuais, (Texts{"50,00", "30,00", "20,00"}));
    EXPECT_EQ(percentuais(1), "50;30;20");
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = 1"), 0);
    EXPECT_EQ(conta("korva_pcp.mix_corte_teste", "id_mix_corte = 1"), 0);
}

// Two kept tests taken together weigh by their weights (70 / 114 and
// 44 / 114, not the mean of 60 % and 45 %); applying them keeps no new test
// and the history names them.
TEST_F(TesteDeCorte, MediaDosTestesSelecionados) {
    derivadosCom(1, {"50", "50"});
    const std::string a = db("select min(sequencial_produto) from korva_pcp.mix_corte_derivado where id_mix_corte = 1");
    const std::string b = db("select max(sequencial_produto) from korva_pcp.mix_corte_derivado where id_mix_corte = 1");
    for (const auto& [id, entrada, pa, pb] :
         {std::tuple{71, "100000", "60000", "35000"}, std::tuple{72, "20000", "10000", "9000"}}) {
        hostExec(
            "insert into korva_pcp.mix_corte_teste (id_mix_corte_teste, id_mix_corte, data_hora, usuario,"
            " peso_entrada_gramas) values (" +
            std::to_string(id) + ", 1, sysdate, 'OUTRO', " + entrada + ")");
        hostExec("insert into korva_pcp.mix_corte_teste_peso values (" + std::to_string(id) + ", " + a + ", " + pa +
                 ")");
        hostExec("insert into korva_pcp.mix_corte_teste_peso values (" + std::to_string(id) + ", " + b + ", " + pb +
                 ")");
    }
    abre();
    Answers answers;
    QString entrada;
    Texts propostos;
    alteraMix(1, [&] {
        EXPECT_TRUE(naJanela([&] { botao()->click(); },
                             [&](TF_TesteCorte& j) {
                                 ASSERT_EQ(j.grdTestes->gridRowCount(), 2);
                                 j.B_Media->click();  // nothing selected yet
                                 j.grdTestes->selectAll();
                                 j.B_Media->click();
                                 entrada = j.edtPesoEntrada->text();
                                 propostos = coluna(*j.grdTeste, "Proposto (%)");
                                 if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
                                     j.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/teste_corte.png"));
                                 j.B_GravaTeste->click();  // the sum is no new test
                                 j.B_Aplica->click();
                             }));
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(answers.texts(), (Texts{"Selecione na lista os testes guardados que entram na média.",
                                      "A média de testes já guardados não é um teste novo: ela não é guardada de "
                                      "novo. Aplique-a ou digite um teste."}));
    EXPECT_EQ(entrada, QStringLiteral("120,000"));
    EXPECT_EQ(propostos, (Texts{"61,40", "38,60"}));
    EXPECT_EQ(percentuais(1), "61.4;38.6");
    EXPECT_EQ(conta("korva_pcp.mix_corte_teste", "1 = 1"), 2);
    EXPECT_EQ(db("select valor_novo from korva_pcp.mix_corte_historico where campo = 'Teste de Corte'"),
              "Média dos testes nº 72, 71: entrada 120,000 kg");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace korva::cutmix::test
