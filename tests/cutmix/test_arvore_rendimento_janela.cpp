// The yield tree through the real windows: reached from the list and from
// the editor by its shortcut, the demo plant's mixes chained so that a
// derived product goes on into another mix, a cycle, a mix weighed on the
// scale, a product that is origin of two mixes and the choice kept for the
// session, the refusals, and what reaches the printer.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <set>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "korva/cutmix/arvore_rendimento_janela.h"
#include "korva/cutmix/rendimento.h"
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

// The tree's columns read by their place: the weight, the mix followed and
// the note (the value columns between them).
constexpr int kColunaPeso = 3, kColunaMix = 8, kColunaObservacao = 9;

// Every row in print order: level (by indent), product, weight, mix followed and note.
Texts linhas(TF_ArvoreRendimento& j) {
    Texts out;
    ArvoreGrade& g = *j.trvArvore;
    for (QTreeWidgetItem* i : g.itens()) {
        int nivel = 1;
        for (QTreeWidgetItem* p = i->parent(); p; p = p->parent()) ++nivel;
        // The product without its code: the codes are the catalogue's.
        QString produto = i->text(0);
        produto = produto.mid(produto.indexOf(QStringLiteral(" - ")) + 3);
        QString mix = i->text(kColunaMix);
        mix = mix.left(mix.indexOf(QLatin1Char(' ')));
        out.push_back((QString::number(nivel) + QLatin1Char('|') + produto + QLatin1Char('|') + i->text(kColunaPeso) +
                       QLatin1Char('|') + mix + QLatin1Char('|') + i->text(kColunaObservacao).left(12))
                          .toStdString());
    }
    return out;
}

// Lets the screen run until DONE holds (a few seconds at most).
void ateQue(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// TEXTO typed key by key into whatever control of J has the focus.
void teclas(QWidget& j, const char* texto) {
    for (const QChar c : QString::fromUtf8(texto)) {
        const int key = c == QLatin1Char(',') ? Qt::Key_Comma
                        : c.isDigit()         ? Qt::Key_0 + c.digitValue()
                                              : c.toUpper().unicode();
        tecla(j.focusWidget(), key, Qt::NoModifier, QString(c));
    }
}

// The value columns of every row: product|value /kg|value|cost by weight|cost by value.
Texts valores(TF_ArvoreRendimento& j) {
    Texts out;
    for (QTreeWidgetItem* i : j.trvArvore->itens()) {
        QString produto = i->text(0);
        produto = produto.mid(produto.indexOf(QStringLiteral(" - ")) + 3).section(QLatin1Char(' '), 0, 0);
        QStringList celulas{produto};
        for (int c = 4; c < 8; ++c) celulas << i->text(c);
        out.push_back(celulas.join(QLatin1Char('|')).toStdString());
    }
    return out;
}

class ArvoreJanela : public MixTest {
protected:
    void SetUp() override {
        MixTest::SetUp();
        escolhasDaSessao().clear();
    }
    void TearDown() override {
        impressoraArvore() = nullptr;
        escolhasDaSessao().clear();
        MixTest::TearDown();
    }
    bool naJanela(const std::function<void()>& abre, const std::function<void(TF_ArvoreRendimento&)>& step) {
        return cutmix::test::naJanela<TF_ArvoreRendimento>("F_ArvoreRendimento", abre, step);
    }
    std::string produto(const char* descricao) {
        return db(std::string("select sequencial_produto from korva_ven.produto where descricao = '") + descricao +
                  "'");
    }
    // PRODUTO becomes an origin product of mix ID too.
    void origemDe(int id, const char* descricao) {
        static int chave = 9500;
        hostExec(
            "insert into korva_pcp.mix_corte_origem (id_mix_corte_origem, id_mix_corte, sequencial_produto)"
            " values (" +
            std::to_string(++chave) + ", " + std::to_string(id) + ", " + produto(descricao) + ")");
    }
    // Mix 1's scraps go on into mix 6 (chicken breast cut), whose skin goes
    // into mix 5 (forequarter) and whose CMS goes back into mix 1; its bone
    // goes into mix 4, weighed on the scale.
    void encadeia() {
        origemDe(6, "RETALHO SUÍNO CONG. CX 10KG");
        origemDe(5, "PELE DE FRANGO CONG. CX 20KG");
        origemDe(1, "CMS DE FRANGO CONG. CX 20KG");
        origemDe(4, "OSSO SUÍNO RESF. GRANEL");
    }
    void naLista(int id) {
        ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})})) << "mix " << id;
    }
    QWidget* gradeDaLista() { return browse->component<QWidget>(QStringLiteral("cxGridPrincipla")); }
};

// From the list with Ctrl+Shift+R: 100 kg of mix 1 followed down three
// levels, each level adding up to the entry weight; the cycle and the
// weighed mix end their branches with their note; the print has every row
// and the totals.
TEST_F(ArvoreJanela, DaListaSegueOsMixesAteOsCortesFinais) {
    encadeia();
    abre();
    Answers answers;
    std::optional<ImpressaoArvore> impressa;
    impressoraArvore() = [&](const ImpressaoArvore& a, QWidget*) { impressa = a; };
    naLista(1);
    Texts vistas;
    QString totais;
    EXPECT_TRUE(naJanela([&] { focusAndPress(gradeDaLista(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
                         [&](TF_ArvoreRendimento& j) {
                             EXPECT_TRUE(j.isModal());
                             EXPECT_EQ(j.focusWidget(), j.edtPesoEntrada);
                             digita(j.edtPesoEntrada, "100");
                             vistas = linhas(j);
                             totais = j.lblTotais->text();
                             if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
                                 j.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/arvore.png"));
                             j.B_Imprime->click();
                             korva::testsupport::press(j.trvArvore, Qt::Key_Escape);
                             pump();
                             EXPECT_FALSE(j.isVisible());
                         }));
    const Texts esperado = {
        "1|PERNIL SUÍNO S/ OSSO CONG. CX 20KG|72,500||",
        "1|TOUCINHO SUÍNO CONG. CX 20KG|12,000||",
        "1|RETALHO SUÍNO CONG. CX 10KG|5,000|6|",
        "2|FILÉ DE PEITO DE FRANGO CONG. IQF 1KG|3,400||",
        "2|FILEZINHO SASSAMI DE FRANGO CONG. IQF 1KG|0,450||",
        "2|PELE DE FRANGO CONG. CX 20KG|0,250|5|",
        // 5 30 25 10 15 10 5 % of 250 g (by code): of the four halves the
        // two grams left go to the first two listed.
        "3|CUPIM BOVINO RESF. VÁCUO 2,5KG|0,013||",
        "3|ACÉM BOVINO CONG. CX 20KG|0,075||",
        "3|PALETA BOVINA CONG. CX 20KG|0,063||",
        "3|MÚSCULO BOVINO CONG. CX 20KG|0,025||",
        "3|PEITO BOVINO CONG. CX 20KG|0,037||",
        "3|RETALHO BOVINO CONG. CX 20KG|0,025||",
        "3|OSSO BOVINO RESF. GRANEL|0,012||",
        "2|CMS DE FRANGO CONG. CX 20KG|0,900||Ciclo: o pro",
        "1|OSSO SUÍNO RESF. GRANEL|10,500|4|Mix pesado n",
    };
    EXPECT_EQ(vistas, esperado);
    EXPECT_EQ(totais,
              QStringLiteral("Totais por nível — Nível 1: 100,000 kg   Nível 2: 100,000 kg   Nível 3: 100,000 kg"));
    ASSERT_TRUE(impressa.has_value());
    EXPECT_EQ(impressa->titulo, QStringLiteral("Árvore de Rendimento - 1 - DESOSSA PERNIL SUÍNO - 100,000 kg"));
    ASSERT_EQ(impressa->linhas.size(), esperado.size() + 3);
    // The level's indent in the product, the totals after the rows.
    EXPECT_EQ(impressa->linhas[7][2], QStringLiteral("        ACÉM BOVINO CONG. CX 20KG"));
    EXPECT_EQ(impressa->linhas[7][0], QStringLiteral("3"));
    for (std::size_t n = 0; n < 3; ++n) {
        const auto& total = impressa->linhas[esperado.size() + n];
        EXPECT_EQ(total[0], QString::number(n + 1));
        EXPECT_EQ(total[5], QStringLiteral("100,000"));
    }
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Bacon is origin of mixes 2 and 5: mix 2 is followed until the engineer
// picks mix 5, and the choice holds when the window opens again, from the
// editor (Ctrl+Shift+R there), until "do not follow" makes it a final cut.
TEST_F(ArvoreJanela, EscolhaDoMixFicaParaASessao) {
    origemDe(2, "TOUCINHO SUÍNO CONG. CX 20KG");
    origemDe(5, "TOUCINHO SUÍNO CONG. CX 20KG");
    abre();
    Answers answers;
    auto linhaDoToucinho = [](TF_ArvoreRendimento& j) {
        const std::vector<QTreeWidgetItem*> itens = j.trvArvore->itens();
        for (std::size_t i = 0; i < itens.size(); ++i)
            if (itens[i]->text(0).contains(QStringLiteral("TOUCINHO"))) return static_cast<int>(i);
        return -1;
    };
    auto escolhe = [&](TF_ArvoreRendimento& j, int indice) {
        j.trvArvore->setGridRow(linhaDoToucinho(j));
        EXPECT_TRUE(j.cmbSeguir->isEnabled());
        j.cmbSeguir->setCurrentIndex(indice);
        Q_EMIT j.cmbSeguir->activated(indice);
    };
    QString seguido, opcoes, seguidoDepois, observacao;
    int filhos = -1, filhosDepois = -1, filhosNaoSeguido = -1;
    naLista(1);
    EXPECT_TRUE(naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                         [&](TF_ArvoreRendimento& j) {
                             digita(j.edtPesoEntrada, "12");
                             QTreeWidgetItem* t = j.trvArvore->itens().at(static_cast<std::size_t>(linhaDoToucinho(j)));
                             seguido = t->text(kColunaMix);
                             filhos = t->childCount();
                             j.trvArvore->setGridRow(linhaDoToucinho(j));
                             for (int i = 0; i < j.cmbSeguir->count(); ++i) opcoes += j.cmbSeguir->itemText(i).left(2);
                             escolhe(j, 1);
                         }));
    EXPECT_TRUE(seguido.startsWith(QStringLiteral("2 - ")));
    EXPECT_EQ(filhos, 11);
    EXPECT_EQ(opcoes, QStringLiteral("2 5 (n"));
    alteraMix(1, [&] {
        EXPECT_TRUE(
            naJanela([&] { focusAndPress(editor().edtDescricao, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
                     [&](TF_ArvoreRendimento& j) {
                         QTreeWidgetItem* t = j.trvArvore->itens().at(static_cast<std::size_t>(linhaDoToucinho(j)));
                         seguidoDepois = t->text(kColunaMix);
                         filhosDepois = t->childCount();
                         escolhe(j, 2);
                         t = j.trvArvore->itens().at(static_cast<std::size_t>(linhaDoToucinho(j)));
                         filhosNaoSeguido = t->childCount();
                         observacao = t->text(kColunaObservacao);
                     }));
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(seguidoDepois.startsWith(QStringLiteral("5 - ")));
    EXPECT_EQ(filhosDepois, 7);
    EXPECT_EQ(filhosNaoSeguido, 0);
    EXPECT_EQ(observacao, QStringLiteral("Não seguido (origem de 2 mix(es)): corte final"));
    EXPECT_EQ(escolhasDaSessao().at(std::stoll(produto("TOUCINHO SUÍNO CONG. CX 20KG"))), kNaoSeguir);
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// What cannot be followed is said and no window opens: a mix weighed on the
// scale at the root; a weight that is no weight is said on Enter.
TEST_F(ArvoreJanela, RecusaMixPesadoEPesoInvalido) {
    abre();
    {
        Answers answers;
        naLista(3);
        EXPECT_FALSE(
            naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                     [](TF_ArvoreRendimento&) {}));
        ASSERT_EQ(answers.texts().size(), 1u);
        EXPECT_EQ(answers.texts().front(), kMsgSimulacaoBalanca);
    }
    Answers answers;
    naLista(2);
    QString peso;
    EXPECT_TRUE(naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                         [&](TF_ArvoreRendimento& j) {
                             digita(j.edtPesoEntrada, "1,2345");
                             korva::testsupport::press(j.edtPesoEntrada, Qt::Key_Return);
                             pump();
                             peso = j.trvArvore->itens().at(0)->text(kColunaPeso);
                         }));
    ASSERT_EQ(answers.texts().size(), 1u);
    EXPECT_EQ(answers.texts().front(),
              "Informe o peso de entrada em kg, com até três casas decimais (por exemplo 1.250,500).");
    EXPECT_EQ(peso, QString());  // no weight shown for a weight not read
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// In English: the window's texts, the weights in the session's marks, and
// the button's accelerator and the shortcut taken by nothing else on the
// list and the editor, in every language.
TEST_F(ArvoreJanela, EmInglesEAtalhosProprios) {
    abre();
    Answers answers;
    auto& idiomas = korva::widgets::Application::instance().languages();
    auto confereAtalhos = [&](QWidget* tela, const char* onde) {
        for (auto lingua : {korva::widgets::Language::Spanish, korva::widgets::Language::English,
                            korva::widgets::Language::Portuguese}) {
            idiomas.setActive(lingua);
            auto* meu = tela->findChild<QAbstractButton*>(QStringLiteral("B_ArvoreRendimento"));
            ASSERT_NE(meu, nullptr);
            const QKeySequence tecla = QKeySequence::mnemonic(meu->text());
            SCOPED_TRACE(std::string(onde) + " " + meu->text().toStdString());
            EXPECT_FALSE(tecla.isEmpty());
            for (QAbstractButton* b : tela->findChildren<QAbstractButton*>())
                if (b != meu && b->isVisibleTo(tela) && b->window() == tela)
                    EXPECT_NE(QKeySequence::mnemonic(b->text()), tecla) << b->objectName().toStdString();
            for (QTabWidget* abas : tela->findChildren<QTabWidget*>())
                for (int i = 0; i < abas->count(); ++i)
                    EXPECT_NE(QKeySequence::mnemonic(abas->tabText(i)), tecla) << abas->tabText(i).toStdString();
            for (QAction* a : tela->findChildren<QAction*>())
                if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R))
                    EXPECT_EQ(a->objectName(), QStringLiteral("ArvoreRendimento1"));
        }
    };
    confereAtalhos(browse, "lista");
    alteraMix(1, [&] {
        confereAtalhos(&editor(), "editor");
        EXPECT_TRUE(fecha());
    });
    idiomas.setActive(korva::widgets::Language::English);
    naLista(1);
    QStringList titulos;
    QString peso, botao;
    EXPECT_TRUE(naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                         [&](TF_ArvoreRendimento& j) {
                             for (int c = 0; c < j.trvArvore->columnCount(); ++c)
                                 titulos << j.trvArvore->headerItem()->text(c);
                             digita(j.edtPesoEntrada, "1,000.5");
                             peso = j.trvArvore->itens().at(0)->text(kColunaPeso);
                             botao = j.B_Calcula->text() + j.lblSeguir->text() + j.windowTitle();
                             EXPECT_EQ(korva::testsupport::clippedLabels(&j), std::vector<std::string>{});
                             // Titles whole: no column narrower than its title, the values' too.
                             j.B_ValorCortes->click();
                             for (int c = 0; c + 1 < j.trvArvore->columnCount(); ++c)
                                 EXPECT_GE(j.trvArvore->columnWidth(c), j.trvArvore->header()->sectionSizeHint(c))
                                     << j.trvArvore->headerItem()->text(c).toStdString();
                             EXPECT_EQ(korva::testsupport::clippedLabels(&j), std::vector<std::string>{});
                         }));
    idiomas.setActive(korva::widgets::Language::Portuguese);
    EXPECT_EQ(titulos, (QStringList{"Product", "% of Mix", "% of Entry", "Weight (kg)", "Sales Value /kg", "Value",
                                    "Cost by Weight", "Cost by Value", "Goes on in Mix", "Note"}));
    EXPECT_EQ(peso, QStringLiteral("725.363"));
    EXPECT_EQ(botao, QStringLiteral("Calc&ulate&Follow in mix:Yield Tree"));
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The cuts' value by keyboard: Alt+V shows it with the focus on the entry's
// cost, Tab goes on into the tree, where typing on a final cut's row types
// its sales value. 100 kg of mix 1 at 8,50 /kg, its scraps going on into
// mix 6: the final cuts carry the whole cost to the cent by weight and by
// value, the scraps the sums of theirs; a cut without a value carries no
// cost by value. The values are kept (the cost and the first level's in
// mix 1, the scraps' cuts' in mix 6) and read back the next time.
TEST_F(ArvoreJanela, ValorDosCortesFinaisPeloTecladoGuardadoELido) {
    origemDe(6, "RETALHO SUÍNO CONG. CX 10KG");
    abre();
    Answers answers;
    naLista(1);
    Texts vistas, lidas;
    QString resumo, custoLido;
    EXPECT_TRUE(naJanela([&] { focusAndPress(gradeDaLista(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
                         [&](TF_ArvoreRendimento& j) {
                             QApplication::setActiveWindow(&j);
                             teclas(j, "100");
                             tecla(j.focusWidget(), Qt::Key_V, Qt::AltModifier);
                             // A button's accelerator presses it as a click does, released a moment later.
                             ateQue([&] { return j.mostraValores(); });
                             ASSERT_TRUE(j.mostraValores());
                             EXPECT_EQ(j.focusWidget(), j.edtCustoKg);
                             teclas(j, "8,50");
                             tecla(j.focusWidget(), Qt::Key_Tab);
                             EXPECT_EQ(j.focusWidget(), j.trvArvore);
                             // Rows: pernil, bacon, scraps (pork loin, sassami, skin, CMS), bone.
                             for (const auto& [descidas, valor] : std::vector<std::pair<int, const char*>>{
                                      {0, "20"}, {1, "6"}, {2, "30"}, {1, "25"}, {2, "3"}}) {
                                 for (int d = 0; d < descidas; ++d) tecla(j.focusWidget(), Qt::Key_Down);
                                 teclas(j, valor);
                                 tecla(j.focusWidget(), Qt::Key_Return);
                             }
                             // Escape in a value's editor drops what was typed there, and only that.
                             tecla(j.focusWidget(), Qt::Key_Down);
                             teclas(j, "9");
                             ASSERT_TRUE(j.trvArvore->editando());
                             tecla(j.focusWidget(), Qt::Key_Escape);
                             EXPECT_TRUE(j.isVisible());
                             EXPECT_FALSE(j.trvArvore->editando());
                             vistas = valores(j);
                             resumo = j.lblValor->text();
                             if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
                                 j.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/arvore_valor.png"));
                             j.B_GuardaValores->click();
                         }));
    const Texts esperado = {
        "PERNIL|20,00|1.450,00|616,25|752,47",
        "TOUCINHO|6,00|72,00|102,00|37,36",
        "RETALHO||115,95|42,50|60,17",  // the sums of the four below
        "FILÉ|30,00|102,00|28,90|52,93",
        "FILEZINHO|25,00|11,25|3,83|5,84",
        "PELE||0,00|2,12|0,00",
        "CMS|3,00|2,70|7,65|1,40",
        "OSSO||0,00|89,25|0,00",
    };
    EXPECT_EQ(vistas, esperado);
    EXPECT_EQ(resumo, QStringLiteral("Custo da entrada: 850,00   Valor dos cortes: 1.637,95   Rendimento em valor: "
                                     "192,70%"));
    EXPECT_EQ(conta("korva_pcp.mix_corte_valor", "id_mix_corte = 1"), 3);  // the cost, pernil, bacon
    EXPECT_EQ(conta("korva_pcp.mix_corte_valor", "id_mix_corte = 6"), 3);
    EXPECT_EQ(db("select centavos_kg from korva_pcp.mix_corte_valor where id_mix_corte = 1 and sequencial_produto = 0"),
              "850");
    EXPECT_TRUE(naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                         [&](TF_ArvoreRendimento& j) {
                             digita(j.edtPesoEntrada, "100");
                             j.B_ValorCortes->click();
                             custoLido = j.edtCustoKg->text();
                             lidas = valores(j);
                         }));
    EXPECT_EQ(custoLido, QStringLiteral("8,50"));
    EXPECT_EQ(lidas, esperado);
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// An entry that costs nothing: the values still add up, every cost is 0,00
// and there is no value yield. What is no amount is said in red. A user who
// may only look at the mixes sees the values and is told they are not kept.
TEST_F(ArvoreJanela, CustoZeroValorInvalidoESoConsulta) {
    abre("CONSULTA");
    Answers answers;
    naLista(1);
    Texts vistas;
    QString resumo, invalido;
    EXPECT_TRUE(naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                         [&](TF_ArvoreRendimento& j) {
                             digita(j.edtPesoEntrada, "10");
                             j.B_ValorCortes->click();
                             digita(j.edtCustoKg, "0");
                             j.trvArvore->setGridRow(0);
                             j.trvArvore->editGridCell(QStringLiteral("Valor de Venda /kg"), QStringLiteral("20"));
                             vistas = valores(j);
                             resumo = j.lblValor->text();
                             j.trvArvore->setGridRow(1);
                             j.trvArvore->editGridCell(QStringLiteral("Valor de Venda /kg"), QStringLiteral("1,234"));
                             invalido = j.lblValor->text();
                             j.trvArvore->editGridCell(QStringLiteral("Valor de Venda /kg"), QString());
                             j.B_GuardaValores->click();
                         }));
    ASSERT_EQ(vistas.size(), 4u);
    EXPECT_EQ(vistas[0], "PERNIL|20,00|145,00|0,00|0,00");
    EXPECT_EQ(vistas[1], "TOUCINHO||0,00|0,00|0,00");
    EXPECT_EQ(resumo, QStringLiteral("Custo da entrada: 0,00   Valor dos cortes: 145,00   Rendimento em valor: -%"));
    EXPECT_EQ(invalido, QStringLiteral("TOUCINHO SUÍNO CONG. CX 20KG: \"1,234\" não é um valor. Informe o valor por kg "
                                       "com até duas casas decimais."));
    EXPECT_EQ(answers.texts(),
              (Texts{"Você não tem permissão para alterar este mix; os valores não foram guardados."}));
    EXPECT_EQ(conta("korva_pcp.mix_corte_valor", "1 = 1"), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Every accelerator of the window is its own, in each language, the values'
// controls shown.
TEST_F(ArvoreJanela, TeclasDeAcessoDistintasEmCadaLingua) {
    abre();
    Answers answers;
    auto& idiomas = korva::widgets::Application::instance().languages();
    naLista(1);
    for (auto lingua :
         {korva::widgets::Language::Portuguese, korva::widgets::Language::Spanish, korva::widgets::Language::English}) {
        idiomas.setActive(lingua);
        EXPECT_TRUE(naJanela([&] { browse->component<QAbstractButton>(QStringLiteral("B_ArvoreRendimento"))->click(); },
                             [&](TF_ArvoreRendimento& j) {
                                 j.B_ValorCortes->click();
                                 std::map<int, QString> vistas;
                                 auto confere = [&](const QString& texto) {
                                     const QKeySequence tecla = QKeySequence::mnemonic(texto);
                                     if (tecla.isEmpty()) return;
                                     const auto [it, nova] = vistas.emplace(tecla[0].toCombined(), texto);
                                     EXPECT_TRUE(nova) << texto.toStdString() << " / " << it->second.toStdString();
                                 };
                                 for (QAbstractButton* b : j.findChildren<QAbstractButton*>())
                                     if (b->isVisibleTo(&j)) confere(b->text());
                                 for (QLabel* l : j.findChildren<QLabel*>())
                                     if (l->isVisibleTo(&j) && l->buddy()) confere(l->text());
                                 EXPECT_GE(vistas.size(), 8u);
                             }));
    }
    idiomas.setActive(korva::widgets::Language::Portuguese);
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace korva::cutmix::test
