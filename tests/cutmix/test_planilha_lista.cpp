// "Exportar" and "Importar" through the list's own buttons and the dry
// run's window, on the demo plant.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "korva/cutmix/planilha_csv.h"
#include "korva/cutmix/planilha_lista.h"
#include "korva/dataset/query.h"
#include "korva/framework/browse_hooks.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/translation.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::widgets::ToolButton;

const std::string kCabecalhoLista =
    "Mix;Descrição;Pesagem;Leituras Entrada;Etiqueta Irmã;Produtos Origem;Produto Derivado;Descrição Produto;"
    "Percentual;Paletizar;Modelo Pallet;Etiqueta Produto\r\n";

// Runs STEP once the dry run's window is up (a failure when it never is).
void naJanela(std::function<void(TF_ImportaMixes&)> step) {
    // Callers start this before the click or shortcut that opens the window, because the polling
    // runs from the event loop that turns while the window is up.
    auto* t = new QTimer;
    // The count is shared because the timer's lambda outlives this call; a plain local would be
    // gone at the first tick.
    auto tentativas = std::make_shared<int>(0);
    t->setInterval(5);
    // The step is captured by value for the same reason: this function returns before any tick.
    QObject::connect(t, &QTimer::timeout, [t, step, tentativas] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<TF_ImportaMixes*>(w); j && j->isVisible()) {
                // Stopped before the step runs, since a click inside the step can turn the event
                // loop and another tick would run the step a second time. The timer is in the
                // middle of its own signal here, hence deleteLater and not delete.
                t->stop();
                t->deleteLater();
                korva::widgets::runGuarded([&] { step(*j); });
                // A step that left the window open, for instance by failing an assert halfway,
                // must not leave the test waiting on it. The qualified call runs QDialog's own
                // done, not an override of it.
                if (j->isVisible()) j->QDialog::done(0);
                return;
            }
        // The 1001st miss gives up, which at 5 ms a tick is about five seconds.
        if (++*tentativas > 1000) {
            t->stop();
            t->deleteLater();
            ADD_FAILURE() << "F_ImportaMixes was not shown";
        }
    });
    t->start();
}

// Answers the file question with one path in a temporary directory, so export and import work on
// the same mixes.csv and no file dialog is needed.
class Planilha : public MixTest {
protected:
    void SetUp() override {
        MixTest::SetUp();
        arquivo = pasta.filePath(QStringLiteral("mixes.csv"));
        // Each request is recorded before it is answered, so a test can tell both how often a file
        // was asked for and whether it was for saving.
        setRespostaArquivo([this](bool salvar) -> std::optional<QString> {
            pedidos.push_back(salvar);
            return arquivo;
        });
    }
    void TearDown() override {
        // The answer captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        setRespostaArquivo(nullptr);
        MixTest::TearDown();
    }
    // The assert leaves only this helper, not the calling test. The file is closed when f goes out
    // of scope, so the bytes are on disk before the import opens it.
    void grava(const std::string& texto) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.data(), static_cast<qint64>(texto.size()));
    }
    // Opened without text mode, so the byte order mark and the CR LF pairs reach leCsv unchanged.
    std::string le() {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
    // findChild gives null for an unknown name, and the callers use the result directly, so a
    // renamed button crashes the test instead of failing it.
    ToolButton* botao(const char* nome) { return browse->findChild<ToolButton*>(QString::fromLatin1(nome)); }
    // Gives one text per problem, such as "3 Paletizar", leaving out the problem's wording so that
    // rewording a message does not break the comparison.
    std::vector<std::string> linhasDaJanela(TF_ImportaMixes& j) {
        std::vector<std::string> out;
        korva::widgets::GridView* v = j.view_Problemas;
        for (int i = 0; i < v->gridRowCount(); ++i)
            out.push_back(v->cellText(i, v->column(QStringLiteral("LINHA"))).toStdString() + " " +
                          v->cellText(i, v->column(QStringLiteral("COLUNA"))).toStdString());
        return out;
    }
    QTemporaryDir pasta;
    QString arquivo;
    std::vector<bool> pedidos;
};

// Ctrl+E writes every listed mix: one record per derived product, a mix
// without derived products on one record.
TEST_F(Planilha, ExportaOsMixesDaLista) {
    abre();
    Answers answers;
    EXPECT_TRUE(korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_E)));
    pump();
    EXPECT_EQ(pedidos, std::vector<bool>{true});
    ASSERT_EQ(answers.seen.size(), 1u);
    const int mixes = conta("korva_pcp.mix_corte", "1 = 1");
    EXPECT_EQ(answers.texts().front(),
              std::to_string(mixes) + " mix(es) exportado(s) para " + arquivo.toStdString() + ".");
    const LeituraCsv csv = leCsv(le());
    ASSERT_FALSE(csv.registros.empty());
    EXPECT_TRUE(csv.tinhaBom);
    std::vector<std::string> chaves;
    // Starts at 1 to skip the header. Only neighbouring records with the same Mix collapse into
    // one key, so 7, 7, 8 counts two mixes but 7, 8, 7 counts three: the export must keep a mix's
    // records together.
    for (std::size_t i = 1; i < csv.registros.size(); ++i)
        if (chaves.empty() || chaves.back() != csv.registros[i].campos.at(0))
            chaves.push_back(csv.registros[i].campos.at(0));
    EXPECT_EQ(static_cast<int>(chaves.size()), mixes);
    const int semDerivados = conta("korva_pcp.mix_corte m",
                                   "not exists (select 1 from korva_pcp.mix_corte_derivado d"
                                   " where d.id_mix_corte = m.id_mix_corte)");
    // A mix with three derived products and another with none give 3 + 1 = 4 records. The header
    // is taken off the left side.
    EXPECT_EQ(static_cast<int>(csv.registros.size()) - 1, conta("korva_pcp.mix_corte_derivado d, korva_ven.produto p",
                                                                "p.sequencial_produto = d.sequencial_produto") +
                                                              semDerivados);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A file with problems: the window lists them by line and column, Gravar
// stays disabled, Copiar puts them on the clipboard; nothing is written.
TEST_F(Planilha, ProblemasListadosENadaGravado) {
    const std::string cco = db("select min(codigo_produto) from korva_ven.produto where tipo_classificacao = 'CCO'");
    grava(kCabecalhoLista + ";NOVO;V;A;0;" + cco + ";" + cco + ";;50;0;;0\r\n;NOVO;V;A;0;" + cco + ";XYZ;;50;2;;0\r\n");
    const int antes = conta("korva_pcp.mix_corte", "1 = 1");
    abre();
    Answers answers;
    std::vector<std::string> linhas;
    // Starts as true so that the check below fails if the step never ran.
    bool gravaHabilitado = true;
    QString copiado;
    // Printed as a list of messages: each problem's text whole, wrapped in its column.
    std::optional<korva::framework::ListingGrid> impresso;
    // The printer is shared by the whole program and its replacement refers to this test's locals,
    // so the former one is kept here and put back after the import.
    const korva::framework::ListingPrinter impressora = korva::framework::listingPrinter();
    korva::framework::listingPrinter() = [&](const korva::framework::ListingGrid& g, const QString&) { impresso = g; };
    naJanela([&](TF_ImportaMixes& j) {
        linhas = linhasDaJanela(j);
        gravaHabilitado = j.B_Grava->isEnabled();
        j.B_Copia->click();
        copiado = korva::widgets::clipboardText();
        j.B_Imprime->click();
        // A failure here ends only the step; naJanela then closes the window.
        ASSERT_TRUE(impresso);
        EXPECT_EQ(impresso->grid, j.view_Problemas);
        EXPECT_TRUE(impresso->wrapTexts);
        j.B_Fechar->click();
    });
    botao("B_Importa")->click();
    pump();
    korva::framework::listingPrinter() = impressora;
    EXPECT_TRUE(impresso);
    EXPECT_EQ(linhas, (std::vector<std::string>{"3 Produto Derivado", "3 Paletizar"}));
    EXPECT_FALSE(gravaHabilitado);
    EXPECT_TRUE(copiado.startsWith(QStringLiteral("Linha\tColuna\tProblema\tComo corrigir\n3\tProduto Derivado\t")))
        << copiado.toStdString();
    EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), antes);
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A good file: Gravar writes the new mix with its rows and history, and the
// list shows it.
TEST_F(Planilha, ArquivoBomGravaENaLista) {
    const std::string cco = db("select min(codigo_produto) from korva_ven.produto where tipo_classificacao = 'CCO'");
    const std::string outro = db("select max(codigo_produto) from korva_ven.produto");
    // Both records leave Mix empty and share a description, so they make one new mix. Mode T needs
    // 100, reached by 25 + 75.
    grava(kCabecalhoLista + ";MIX IMPORTADO;T;A;0;" + cco + ";" + cco + ";;25;0;;1\r\n;MIX IMPORTADO;T;A;0;" + cco + ";" + outro +
          ";;75;0;;0\r\n");
    abre();
    Answers answers;
    QString resumo;
    naJanela([&](TF_ImportaMixes& j) {
        resumo = j.lblResumo->text();
        EXPECT_TRUE(j.B_Grava->isEnabled());
        EXPECT_TRUE(linhasDaJanela(j).empty());
        j.B_Grava->click();
    });
    EXPECT_TRUE(korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_I)));
    pump();
    EXPECT_TRUE(resumo.startsWith(QStringLiteral("Nenhum problema: 1 mix(es) novo(s) e 0 a alterar.")))
        << resumo.toStdString();
    EXPECT_EQ(answers.texts(),
              std::vector<std::string>{"Importação gravada: 1 mix(es) criado(s), 0 alterado(s), 0 sem alteração."});
    const std::string id = db("select id_mix_corte from korva_pcp.mix_corte where descricao = 'MIX IMPORTADO'");
    ASSERT_FALSE(id.empty());
    // Two records naming the same origin give two derived rows but a single origin row.
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = " + id), 2);
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "id_mix_corte = " + id), 1);
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = " + id), 4);
    // The list was opened before this mix existed, so finding its key needs the list to have been
    // refreshed.
    EXPECT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{std::stoll(id)})}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Import needs the rights to insert and to change: a user who may only look
// has it disabled, and its shortcut does nothing; Exportar stays.
TEST_F(Planilha, SemDireitoDeIncluirNaoImporta) {
    abre("CONSULTA");
    EXPECT_FALSE(botao("B_Importa")->isEnabled());
    EXPECT_TRUE(botao("B_Exporta")->isEnabled());
    // The result of the dispatch is ignored; the proof is that no file was asked for.
    korva::widgets::PopupMenu::of(browse)->dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    pump();
    EXPECT_TRUE(pedidos.empty());
}

// The window and its texts in Spanish and English.
TEST_F(Planilha, JanelaNasTresLinguas) {
    grava(kCabecalhoLista + ";X;Q;A;0;;;;;;;\r\n");
    abre();
    Answers answers;
    for (auto [lingua, titulo, coluna, problema] :
         {std::tuple{korva::widgets::Language::Spanish, "Importar mixes de corte", "Línea", "Pesaje \"Q\" no existe"},
          std::tuple{korva::widgets::Language::English, "Import cut mixes", "Line",
                     "Weighing mode \"Q\" does not exist"}}) {
        // Set before the import is opened, so the window is built in this language.
        korva::widgets::Application::instance().languages().setActive(lingua);
        // Copied out while the window exists and compared afterwards. They start empty on each
        // pass, so a step that never ran fails the comparisons.
        QString t, c, p;
        naJanela([&](TF_ImportaMixes& j) {
            t = j.windowTitle();
            c = j.view_Problemas->column(QStringLiteral("LINHA"))->caption();
            p = j.view_Problemas->cellText(0, j.view_Problemas->column(QStringLiteral("PROBLEMA")));
            j.B_Fechar->click();
        });
        botao("B_Importa")->click();
        pump();
        EXPECT_EQ(t.toStdString(), titulo);
        EXPECT_EQ(c.toStdString(), coluna);
        EXPECT_EQ(p.toStdString(), problema);
    }
    // The language belongs to the application and not to the fixture, so it would carry over into
    // later tests.
    korva::widgets::Application::instance().languages().setActive(korva::widgets::Language::Portuguese);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace korva::cutmix::test
