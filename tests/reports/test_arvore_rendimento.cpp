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
    // Mix 1's tree for 100 kg, printed from its window.
    void imprime() {
        auto* j = new TF_ArvoreRendimento(korva::cutmix::mixDaPlanta(1));
        j->show();
        j->edtPesoEntrada->setText(QStringLiteral("100"));
        Q_EMIT j->edtPesoEntrada->returnPressed();
        korva::widgets::runGuarded([&] { j->B_ImprimeClick(); });
        j->free();
        pump();
    }
};

TEST_F(YieldTree, SavedAsCsvFromThePreview) {
    const QString csv = QString::fromStdString(path("arvore.csv"));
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
    imprime();
    ASSERT_TRUE(salvo);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));  // spreadsheets read it as UTF-8
    const QStringList linhas = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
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

}  // namespace
}  // namespace korva::reports::test
