// The cut-mix rule sheet read back from its PDF: printed from the yield
// simulation through the editor's real windows with the session printing to
// a file, the sheet of a weighed mix without percentages, and a mix too long
// for the normal type that still takes one page.
#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "gui_support.h"
#include "korva/cutmix/ficha_mix.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/simulacao_rendimento.h"
#include "korva/report/render.h"
#include "korva/reports/ficha_mix.h"
#include "korva/reports/install.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/guard.h"
#include "pdf_reader.h"
#include "report_fixture.h"

namespace korva::reports::test {
namespace {

using korva::cutmix::FichaMix;
using korva::cutmix::TF_MixCorte;
using korva::cutmix::TF_SimulacaoRendimento;
using korva::testsupport::Answers;
using korva::testsupport::focusAndPress;
using korva::testsupport::pump;

TF_SimulacaoRendimento* janela() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_SimulacaoRendimento") && w->isVisible())
            return qobject_cast<TF_SimulacaoRendimento*>(w);
    return nullptr;
}

class RuleSheet : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        installFichaMix();
        korva::report::setPrintToFile(QString::fromStdString(path("ficha.pdf")));
    }
    void TearDown() override {
        if (browse) browse->free();
        korva::cutmix::impressoraFichaMix() = nullptr;
        ReportTest::TearDown();
    }

    // Opens mix ID in the editor and runs STEP in it; the editor is closed
    // afterwards whatever STEP did.
    void noEditor(int id, const std::function<void(korva::cutmix::TF_MixCorteDetalhe&)>& step) {
        signIn("ADMIN", "F_MixCorte");
        browse = korva::widgets::Application::instance().createForm<TF_MixCorte>();
        browse->showForm();
        pump();
        ASSERT_TRUE(browse->MainTable->locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})}));
        QTimer::singleShot(0, [this, step] {
            auto& editor = *browse->F_MixCorteDetalhe;
            korva::widgets::runGuarded([&] { step(editor); });
            if (editor.isVisible()) editor.QDialog::done(0);
        });
        browse->B_Altera->click();
        pump();
    }
    // Simulates mix 1 for the weight typed as PESO and prints its sheet from
    // the yield window.
    void simulaEImprime(const char* peso) {
        noEditor(1, [peso](korva::cutmix::TF_MixCorteDetalhe& editor) {
            korva::testsupport::whenShown([peso] {
                TF_SimulacaoRendimento* j = janela();
                if (!j) return;
                j->edtPesoEntrada->setText(QString::fromUtf8(peso));
                Q_EMIT j->edtPesoEntrada->returnPressed();
                j->B_Imprime->click();
                j->B_Fecha->click();
            });
            focusAndPress(editor.edtDescricao, Qt::Key_R, Qt::ControlModifier);
            pump();
        });
    }
    std::vector<PdfPage> ficha() {
        // KORVA_SCREENSHOTS keeps a copy to look at.
        if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
            QFile::copy(QString::fromStdString(path("ficha.pdf")),
                        QString::fromLocal8Bit(dir) + QLatin1Char('/') +
                            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                            QStringLiteral(".pdf"));
        return readPdf(path("ficha.pdf"));
    }

    TF_MixCorte* browse = nullptr;
};

// The words printed on the line of the first word WORD, left to right.
QString linhaDe(const PdfPage& page, const QString& word) {
    const PdfWord* w = page.find(word);
    if (!w) return QStringLiteral("(no \"%1\")").arg(word);
    std::vector<const PdfWord*> on;
    for (const PdfWord& o : page.words) {
        const double middle = (o.yMin + o.yMax) / 2;
        if (middle > w->yMin && middle < w->yMax) on.push_back(&o);
    }
    std::sort(on.begin(), on.end(), [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
    QStringList out;
    for (const PdfWord* o : on) out << o->text;
    return out.join(QLatin1Char(' '));
}

// 72,50 + 12,00 + 10,50 + 5,00 over 997 g: 722,825 119,640 104,685 49,850,
// the three grams left go to the largest fractions (,850 ,825 ,685). The sheet carries the mix,
// its readings, the origin products, each derived product with its share,
// weight, label option and pallet model, and the company's logo, on one page.
TEST_F(RuleSheet, PrintedFromTheSimulationWithItsWeightsOnOnePage) {
    Answers answers;
    simulaEImprime("0,997");
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
    const auto pages = ficha();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(pages[0].landscape());
    const QString text = pages[0].text();
    for (const char* expected : {"Ficha do Mix de Corte", "1 - DESOSSA PERNIL SUÍNO", "Virtual na Saída", "Única",
                                 "0,997 kg", "Produtos Origem", "PERNIL SUÍNO C/ OSSO", "Produtos Derivados",
                                 "PERNIL SUÍNO S/ OSSO CONG. CX 20KG", "72,50 0,723", "12,00 0,119", "10,50 0,105",
                                 "5,00 0,050", "100,00 0,997", "Reutilizar", "Não Imprimir", "Emissão:", "Página:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    EXPECT_EQ(pdfImageCount(path("ficha.pdf")), 1);  // the logo
}

// In English the sheet's own texts are English and its numbers carry the
// decimal point (the option captions stay as the editor shows them, the page
// frame stays Portuguese).
TEST_F(RuleSheet, InEnglishWithTheDecimalPoint) {
    korva::testsupport::SessionLanguage english(korva::widgets::Language::English);
    Answers answers;
    simulaEImprime("1,234.5");
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    const auto pages = ficha();
    ASSERT_EQ(pages.size(), 1u);
    const QString text = pages[0].text();
    for (const char* expected :
         {"Cut Mix Sheet", "Entry Weight:", "1,234.500 kg", "Origin Products", "Derived Products",
          "Expected Weight (kg)", "72.50 895.013", "Virtual na Saída", "Emissão:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
}

// The sheet of a weighed mix, from the editor: no percentages, no weights,
// no pallet models; the label options still print.
TEST_F(RuleSheet, AWeighedMixPrintsItsLabelsOnly) {
    Answers answers;
    noEditor(3, [](korva::cutmix::TF_MixCorteDetalhe& editor) {
        focusAndPress(editor.edtDescricao, Qt::Key_P, Qt::ControlModifier);
        pump();
    });
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    const auto pages = ficha();
    ASSERT_EQ(pages.size(), 1u);
    const QString text = pages[0].text();
    EXPECT_TRUE(text.contains(QStringLiteral("CORTE FRANGO INTEIRO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Balança")));
    EXPECT_TRUE(text.contains(QStringLiteral("DORSO DE FRANGO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Reutilizar")));
    for (const char* absent : {"Percentual", "Peso", "Modelo", "Total"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
}

// Forty origin and eighty derived products: smaller type, still one page,
// the last product and the total on it.
TEST_F(RuleSheet, ALongMixStillTakesOnePage) {
    FichaMix f;
    f.idMix = 77;
    f.descricao = "MIX LONGO";
    f.formaPesagem = "T";
    f.leituraEntrada = "A";
    for (int i = 1; i <= 40; ++i) f.origens.push_back({"O" + std::to_string(i), "ORIGEM " + std::to_string(i)});
    for (int i = 1; i <= 80; ++i)
        f.derivados.push_back({"D" + std::to_string(i), "DERIVADO " + std::to_string(i), 125, true, 0, false, "", 10});
    f.pesoEntradaGramas = 800;
    imprimeFichaMix(f, nullptr);
    const auto pages = ficha();
    ASSERT_EQ(pages.size(), 1u);
    const QString text = pages[0].text();
    EXPECT_TRUE(text.contains(QStringLiteral("ORIGEM 40"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DERIVADO 80")));
    EXPECT_EQ(linhaDe(pages[0], QStringLiteral("Total")), QStringLiteral("Total 100,00 0,800"));
    // Above the footer: nothing of the sheet runs into it.
    const PdfWord* ultimo = nullptr;
    for (const PdfWord& w : pages[0].words)
        if (w.text == QStringLiteral("0,800")) ultimo = &w;
    const PdfWord* emissao = pages[0].find(QStringLiteral("Emissão:"));
    ASSERT_TRUE(ultimo && emissao);
    EXPECT_LT(ultimo->yMax, emissao->yMin);
}

}  // namespace
}  // namespace korva::reports::test
