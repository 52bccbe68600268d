// The accounting-inconsistency window and its printed report, and the error
// dialog's accounting path that opens it.
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include "korva/korva_plugin.h"
#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/reports/install.h"
#include "korva/reports/processar_contabilizacao_inconsistencia.h"
#include "korva/shell/error_dialog.h"
#include "korva/shell/inconsistency_view.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "pdf_reader.h"
#include "report_fixture.h"

namespace korva::reports::test {
namespace {

using korva::widgets::Application;

// The page margin in points: 6.35 mm is a quarter of an inch, so 18 pt.
constexpr double kMargin = 6.35 * 72.0 / 25.4;
double mmPt(double millimetres) { return millimetres * 72.0 / 25.4; }

// A description of more than 250 characters whose last word is FINAL.
QString longDescription() {
    QStringList words;
    // The numbered words are all different, so a word lost or moved in print breaks the
    // comparison. The loop stops once the joined text reaches 600 characters, well past the 250 at
    // which the grid cuts.
    for (int i = 1; words.join(QLatin1Char(' ')).size() < 600; ++i) words << QStringLiteral("conta%1").arg(i);
    words << QStringLiteral("FINAL");
    return words.join(QLatin1Char(' '));
}

// Starts each test with three pending inconsistencies over two companies. They reach the window
// only after being recorded, either by grava or by the error dialog's accounting path, so tests
// that open the window directly call grava first.
class Inconsistencies : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        pending(1, "2026-03-02", 101, "NOTA FISCAL", "NF 1", "Conta contábil não informada");
        // Inserted second but dated first, so finding it in row 0 of the grid proves the order by
        // date.
        pending(1, "2026-03-01", 102, "DUPLICATA", "DP 7", longDescription().toStdString());
        pending(2, "2026-03-03", 103, "NOTA FISCAL", "NF 9", "Centro de custo inativo");
    }
    void pending(int empresa, const char* data, int chave, const char* especie, const char* documento,
                 const std::string& descricao) {
        exec(
            "insert into korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, "
            "descricao_erro) values (" +
            std::to_string(empresa) + ", '" + data + "', " + std::to_string(chave) + ", '" + especie + "', '" +
            documento + "', '" + descricao + "')");
    }
    void grava() { exec("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"); }
    int recorded() {
        char out[32] = "", err[256] = "";
        korva_db_query_text(handle, "select count(*) from korva_fis.inconsistencia_contabilizacao", out, sizeof out,
                            err, sizeof err);
        return std::atoi(out);
    }
    // Print opens the preview, as every Print does; its own Print goes
    // through the printer seam (answered by PRINTER) and the preview closes.
    void printThroughPreview(TF_ProcessarContabilizacaoInconsistencia& form,
                             const korva::report::PrintResponder& printer) {
        bool previewed = false;
        korva::report::setPrintResponder(printer);
        // Queued before the click because the preview is modal: click() does not return until it
        // closes, and the timer fires inside its event loop.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<korva::report::PreviewWindow*>(QApplication::activeModalWidget());
            // Without a preview the flag stays false and the check at the end reports it.
            if (!preview) return;
            previewed = true;
            preview->print();
            // Closing the preview ends its modal loop and lets the click below return.
            preview->closeForm();
        });
        form.B_Imprime->click();
        // If no preview opened, the timer is still pending and refers to this method's locals, so
        // it has to fire before they go out of scope.
        QApplication::processEvents();  // the timer, when nothing was shown
        EXPECT_TRUE(previewed) << "Print did not open the preview";
    }
    // Prints through the preview into a PDF file and reads it back.
    std::vector<PdfPage> printForm(TF_ProcessarContabilizacaoInconsistencia& form) {
        const QString pdf = QString::fromStdString(path("inconsistencias.pdf"));
        bool asked = false;
        // This takes the place of the print dialog: it points the printer at the PDF file, and
        // returning true lets the printing go on. Returning false cancels it.
        printThroughPreview(form, [&](QPrinter& printer) {
            asked = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        EXPECT_TRUE(asked) << "the print dialog was not asked";
        return readPdf(pdf.toStdString());
    }
};

TEST_F(Inconsistencies, TheWindowListsTheRowsWithTheirCountAndTheCutDescription) {
    grava();
    auto* form = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    auto* grid = form->cxGrid1DBTableView1;
    EXPECT_EQ(form->caption(), QStringLiteral("Inconsistências Contábeis"));
    // Print looks as Print does on every tool bar.
    EXPECT_EQ(form->B_Imprime->icon().pixmap(16, 16).toImage(),
              korva::widgets::printerGlyph().pixmap(16, 16).toImage());
    // Rows of both companies are listed, not just those of the session's company.
    EXPECT_EQ(grid->gridRowCount(), 3);
    EXPECT_EQ(grid->footerText(form->cxGrid1DBTableView1CODIGO_EMPRESA), QStringLiteral("Total:3"));
    // Ordered by date: the long description comes first, cut at 250.
    EXPECT_EQ(grid->cellText(0, grid->column(QStringLiteral("DESCRICAO"))).size(), 250);
    EXPECT_EQ(form->sEmpresaContabil, QStringLiteral("FRIGORÍFICO VALE DO TAQUARI LTDA."));
    // The back reference \1 demands the same date twice, as in "05/03/2026 a 05/03/2026". The
    // period is thus a single day, although the rows run from 1 to 3 March.
    const auto period =
        QRegularExpression(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}) a \\1$")).match(form->sPeriodoContabil);
    EXPECT_TRUE(period.hasMatch()) << form->sPeriodoContabil.toStdString();
    form->free();
}

// A wider window widens only the description: the other columns keep their
// widths and the description takes what they leave.
TEST_F(Inconsistencies, TheDescriptionTakesTheSpareWidth) {
    grava();
    auto* form = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    auto* grid = form->cxGrid1DBTableView1;
    form->show();
    const int descricao = grid->column(QStringLiteral("DESCRICAO"))->index();
    std::vector<int> others;
    // The first width only records the other columns' sizes; the second is compared with them.
    for (int width : {885, 1300}) {
        form->resize(width, 560);
        // Several passes, so that events posted while the resize is being handled are also
        // processed before the widths are read.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        auto* header = grid->horizontalHeader();
        std::vector<int> now;
        int total = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (grid->isColumnHidden(i)) continue;
            total += header->sectionSize(i);
            if (i != descricao) now.push_back(header->sectionSize(i));
        }
        // The visible columns fill the viewport exactly, with neither a gap nor a need to scroll
        // sideways.
        EXPECT_EQ(total, grid->viewport()->width()) << width;
        // Even at the narrower width the description keeps at least the room its title needs.
        EXPECT_GE(header->sectionSize(descricao), header->sectionSizeHint(descricao)) << width;
        if (!others.empty()) EXPECT_EQ(now, others) << "the other columns moved at " << width;
        others = now;
    }
    form->free();
}

TEST_F(Inconsistencies, WithoutACompanyTheHeaderReadsTodas) {
    // The company is cleared before the form is created, since the header is read right after
    // creation. Nothing is recorded here, so the header does not depend on there being rows.
    exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(NULL); END;");
    auto* form = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    EXPECT_EQ(form->sEmpresaContabil, QStringLiteral("<Todas>"));
    form->free();
}

TEST_F(Inconsistencies, TheReportPrintsTheHeaderAndEveryDescriptionWhole) {
    grava();
    auto* form = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    const auto pages = printForm(*form);
    form->free();
    ASSERT_GE(pages.size(), 1u);
    const PdfPage& page = pages[0];
    EXPECT_FALSE(page.landscape());
    const QString text = page.text();
    for (const char* expected : {"Relação Inconsistências Contabilização", "Empresa: FRIGORÍFICO VALE DO TAQUARI LTDA.",
                                 "Período:", "Korva - Sistemas Corporativos - RB", "Emissão:", "Pag.:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    // The column headings at their places, below the period.
    const struct {
        // Left edges are in millimetres from the margin. "Data" at 13.2 mm is 37.4 pt, plus the 18
        // pt margin about 55.4 pt from the page's edge, and the check allows 1 pt either way.
        const char* heading;
        double leftMm;
    } headings[] = {{"Data", 13.2}, {"Chave", 40.2}, {"Espécie", 49.5}, {"Documento", 86.5}, {"Descrição", 108.0}};
    const PdfWord* periodo = page.find(QStringLiteral("Período:"));
    ASSERT_NE(periodo, nullptr);
    for (const auto& h : headings) {
        const PdfWord* w = nullptr;
        // A heading's word may also occur higher on the page, so only words below the period line
        // count, and the first of those is kept.
        for (const PdfWord& candidate : page.words)
            if (candidate.text == QString::fromUtf8(h.heading) && candidate.yMin > periodo->yMax && !w) w = &candidate;
        ASSERT_NE(w, nullptr) << h.heading;
        EXPECT_NEAR(w->xMin, kMargin + mmPt(h.leftMm), 1.0) << h.heading;
    }
    // The memo column holds the long description whole, across its lines.
    QString memo;
    // The cut lies half a millimetre left of the "Descrição" heading, so words starting right at
    // the column's edge are not missed. Joining with single spaces undoes the line breaks, and the
    // space after each page does the same for a description that runs over to the next.
    for (const PdfPage& p : pages) memo += p.textBetween(kMargin + mmPt(107.5), p.width) + QLatin1Char(' ');
    EXPECT_TRUE(memo.contains(longDescription())) << memo.toStdString();
}

TEST_F(Inconsistencies, CancellingThePrintDialogPrintsNothing) {
    grava();
    auto* form = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    // Returning false answers the print dialog with a cancel. The preview is still closed by the
    // helper, and the cancel must not reach the application's error handler.
    printThroughPreview(*form, [](QPrinter&) { return false; });
    form->free();
    EXPECT_TRUE(errors.empty());
}

// The error dialog's accounting path with the window installed as its view.
class AccountingPath : public Inconsistencies {
protected:
    void SetUp() override {
        Inconsistencies::SetUp();
        // The view is set through a free function and would outlast the test, so TearDown puts it
        // back to null.
        korva::shell::setInconsistencyView(korva::reports::mostraInconsistencias);
        erro = Application::instance().createForm<korva::shell::TF_Erro>();
    }
    void TearDown() override {
        // Freed while the plant still stands, before the base class takes it down.
        erro->free();
        korva::shell::setInconsistencyView(nullptr);
        Inconsistencies::TearDown();
    }
    korva::shell::TF_Erro* erro = nullptr;
};

// The test never calls grava: the three rows the script counts were recorded by the accounting
// path itself, on an error whose text carries CTB_ONLINE. Once the window is closed, the table has
// to be empty again.
TEST_F(AccountingPath, AnAccountingErrorShowsTheWindowAndEmptiesTheTable) {
    const std::string result = drive(
        "wait F_ProcessarContabilizacaoInconsistencia\n"
        "expect F_ProcessarContabilizacaoInconsistencia.cxGrid1DBTableView1 rowcount 3\n"
        "click F_ProcessarContabilizacaoInconsistencia.B_Sair\n",
        [&] { erro->Translate(nullptr, std::runtime_error("ORA-20900: CTB_ONLINE: lançamento sem conta")); });
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(recorded(), 0);
}

TEST_F(AccountingPath, AWindowThatCannotOpenLeavesTheTechnicalMessage) {
    // Replaces the view installed by SetUp with one that fails. The dialog must then show the
    // original accounting message, not "sem janela", and the recorded rows must be gone all the
    // same.
    korva::shell::setInconsistencyView([](korva::dataset::Query&) { throw std::runtime_error("sem janela"); });
    const std::string result = drive(
        "wait F_Erro\n"
        "expect F_Erro.Memo1 text \"ORA-20900: CTB_ONLINE: lançamento sem conta\"\n"
        "click F_Erro.SpeedButton1\n",
        [&] { erro->Translate(nullptr, std::runtime_error("ORA-20900: CTB_ONLINE: lançamento sem conta")); });
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(recorded(), 0);
}

}  // namespace
}  // namespace korva::reports::test
