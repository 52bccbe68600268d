// The yield tree's print read back: saved as CSV from the preview (every row
// of the tree with its level, the level totals) and on paper with every
// column, the notes included.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "gui_support.h"
#include "korva/cutmix/arvore_rendimento_janela.h"
#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/reports/install.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "pdf_reader.h"
#include "report_fixture.h"

namespace korva::reports::test {
namespace {

using korva::cutmix::TF_ArvoreRendimento;
using korva::testsupport::pump;

class YieldTree : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        installFichaMix();
        signIn("ADMIN", "F_MixCorte");
        // Mix 1's scraps go on into mix 6, whose CMS goes back into mix 1.
        exec(
            "insert into korva_pcp.mix_corte_origem (id_mix_corte_origem, id_mix_corte, sequencial_produto)"
            " select 9601, 6, sequencial_produto from korva_ven.produto where descricao = 'RETALHO SUÍNO CONG. CX "
            "10KG'");
        exec(
            "insert into korva_pcp.mix_corte_origem (id_mix_corte_origem, id_mix_corte, sequencial_produto)"
            " select 9602, 1, sequencial_produto from korva_ven.produto where descricao = 'CMS DE FRANGO CONG. CX "
            "20KG'");
    }
    void TearDown() override {
        korva::cutmix::impressoraArvore() = nullptr;
        korva::report::setSaveResponder(nullptr);
        korva::report::setPrintToFile(QString());
        ReportTest::TearDown();
    }
    // Mix 1's tree for 100 kg, printed from its window; with VALORES the
    // values shown, at 10,00 /kg, the ham sold at 20,00 /kg.
    void imprime(bool valores = false) {
        auto* j = new TF_ArvoreRendimento(korva::cutmix::mixDaPlanta(1));
        j->show();
        j->edtPesoEntrada->setText(QStringLiteral("100"));
        Q_EMIT j->edtPesoEntrada->returnPressed();
        if (valores) {
            j->B_ValorCortes->click();
            j->edtCustoKg->setText(QStringLiteral("10"));
            Q_EMIT j->edtCustoKg->textEdited(j->edtCustoKg->text());
            j->trvArvore->setGridRow(0);
            korva::widgets::runGuarded([&] {
                // The sales value's column, by its title in the session's language.
                j->trvArvore->editGridCell(j->trvArvore->headerItem()->text(4), QStringLiteral("20"));
            });
        }
        korva::widgets::runGuarded([&] { j->B_ImprimeClick(); });
        j->free();
        pump();
    }
    // The CSV the preview saves of the print.
    QStringList csvDaImpressao(bool valores) {
        const QString csv = QString::fromStdString(path(valores ? "arvore_valor.csv" : "arvore.csv"));
        korva::report::setSaveResponder([&](const QString&) -> std::optional<QString> { return csv; });
        bool salvo = false;
        korva::testsupport::whenShown([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<korva::report::PreviewWindow*>(w); p && p->isVisible()) {
                    p->finishLayout();
                    p->save();
                    salvo = true;
                    p->close();
                }
        });
        imprime(valores);
        EXPECT_TRUE(salvo);
        QFile f(csv);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));  // spreadsheets read it as UTF-8
        return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(YieldTree, SavedAsCsvFromThePreview) {
    const QStringList linhas = csvDaImpressao(false);
    ASSERT_EQ(linhas.size(), 1 + 8 + 2);  // titles, 4 + 4 rows, two level totals
    EXPECT_EQ(linhas[0], QStringLiteral("Nível;Código;Produto;% no Mix;% da Entrada;Peso (kg);Segue no "
                                        "Mix;Observação"));
    // The scraps (5%) and what mix 6 makes of them, indented under them.
    int retalho = -1;
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains(QStringLiteral("RETALHO SUÍNO"))) retalho = i;
    ASSERT_GT(retalho, 0);
    EXPECT_TRUE(linhas[retalho].startsWith(QStringLiteral("1;"))) << linhas[retalho].toStdString();
    EXPECT_TRUE(linhas[retalho].contains(QStringLiteral(";5,00;5,00;5,000;6 - CORTE PEITO DE FRANGO;")))
        << linhas[retalho].toStdString();
    EXPECT_TRUE(
        linhas[retalho + 1].contains(QStringLiteral(";    FILÉ DE PEITO DE FRANGO CONG. IQF 1KG;68,00;3,40;3,400;")))
        << linhas[retalho + 1].toStdString();
    EXPECT_TRUE(linhas[retalho + 4].contains(QStringLiteral("Ciclo: o produto volta")))
        << linhas[retalho + 4].toStdString();
    EXPECT_EQ(linhas[9], QStringLiteral("1;;Total do nível;;;100,000;;"));
    EXPECT_EQ(linhas[10], QStringLiteral("2;;Total do nível;;;100,000;;"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// With the values shown, their columns follow the weight: the ham carries
// all the cost by value, the scraps the sums of their cuts (none valued),
// and two last lines total the final cuts and give the value yield.
TEST_F(YieldTree, ValuesInTheCsv) {
    const QStringList linhas = csvDaImpressao(true);
    ASSERT_EQ(linhas.size(), 1 + 8 + 2 + 2);
    EXPECT_EQ(linhas[0], QStringLiteral("Nível;Código;Produto;% no Mix;% da Entrada;Peso (kg);Valor de Venda /kg;Valor;"
                                        "Custo por Peso;Custo por Valor;Segue no Mix;Observação"));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(";72,500;20,00;1.450,00;725,00;1.000,00;;")))
        << linhas[1].toStdString();
    int retalho = -1;
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains(QStringLiteral("RETALHO SUÍNO"))) retalho = i;
    ASSERT_GT(retalho, 0);
    EXPECT_TRUE(linhas[retalho].contains(QStringLiteral(";5,000;;0,00;50,00;0,00;6 - CORTE PEITO DE FRANGO;")))
        << linhas[retalho].toStdString();
    EXPECT_EQ(linhas[9], QStringLiteral("1;;Total do nível;;;100,000;;;;;;"));
    EXPECT_EQ(linhas[11], QStringLiteral(";;Total dos cortes finais;;;100,000;;1.450,00;1.000,00;1.000,00;;"));
    EXPECT_EQ(linhas[12], QStringLiteral(";;Rendimento em valor: 145,00%;;;;;;;;;"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(YieldTree, EveryColumnOnPaper) {
    korva::report::setPrintToFile(QString::fromStdString(path("arvore.pdf")));
    imprime();
    const std::vector<PdfPage> paginas = readPdf(path("arvore.pdf"));
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(paginas[0].landscape());
    for (const char* palavra : {"Nível", "Observação", "Entrada", "Ciclo:", "100,000"})
        EXPECT_NE(paginas[0].find(QString::fromUtf8(palavra)), nullptr) << palavra;
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The values' columns fit the page beside the others, their titles whole
// in each language.
TEST_F(YieldTree, EveryValueColumnOnPaper) {
    auto& idiomas = korva::widgets::Application::instance().languages();
    const struct {
        korva::widgets::Language lingua;
        std::vector<const char*> palavras;
    } casos[] = {
        {korva::widgets::Language::Portuguese,
         {"Nível", "Observação", "Venda", "Peso", "Segue", "1.450,00", "145,00%"}},
        {korva::widgets::Language::Spanish, {"Nivel", "Observación", "Venta", "Costo", "Sigue", "1.450,00", "145,00%"}},
        {korva::widgets::Language::English, {"Level", "Note", "Sales", "Weight", "Goes", "1,450.00", "145.00%"}},
    };
    for (const auto& c : casos) {
        idiomas.setActive(c.lingua);
        const std::string pdf = path("arvore_valor_" + std::to_string(static_cast<int>(c.lingua)) + ".pdf");
        korva::report::setPrintToFile(QString::fromStdString(pdf));
        imprime(true);
        const std::vector<PdfPage> paginas = readPdf(pdf);
        ASSERT_EQ(paginas.size(), 1u);
        for (const char* palavra : c.palavras)
            EXPECT_NE(paginas[0].find(QString::fromUtf8(palavra)), nullptr) << palavra;
    }
    idiomas.setActive(korva::widgets::Language::Portuguese);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace korva::reports::test
