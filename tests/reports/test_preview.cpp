// The preview window over a long listing: the first page before the last,
// paging and zoom from the keyboard, saving and printing what it shows,
// cancelling the generation, closing with Esc.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>

#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/reports/listagem5.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "pdf_reader.h"
#include "report_fixture.h"

namespace korva::reports::test {
namespace {

using korva::report::PreviewWindow;

// Holds one report over the whole products table. The members are declared from the query up to
// the report, so destruction runs the other way and nothing outlives what it reads from.
class Preview : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // There is no condition here: the tests need a listing long enough that opening the window
        // leaves pages still to be laid out.
        query->setSql("select sequencial_produto, descricao from korva_ven.produto order by sequencial_produto");
        query->open();
        source.setDataSet(&query);
        grid.setDataSource(&source);
        grid.addColumn(QStringLiteral("c1"), QStringLiteral("SEQUENCIAL_PRODUTO"), QStringLiteral("Código"), 80);
        grid.addColumn(QStringLiteral("c2"), QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 400);
        listagem.CriaRelatorio(grid);
        listagem.setTitle(QStringLiteral("Listagem Produtos"));
    }
    // Sends the key straight to the scroll box, so no focus is needed. Delivery is synchronous,
    // and the window has already reacted when this returns.
    void key(PreviewWindow& w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(w.ScrollBox1, &press);
    }
    QString pageText(PreviewWindow& w) { return w.L_Pagina->text(); }

    korva::widgets::QueryComponent query;
    korva::widgets::DataSource source;
    korva::widgets::GridView grid;
    TF_Listagem5 listagem;
};

TEST_F(Preview, ShowsTheFirstPageBeforeTheLastAndPagesFromTheKeyboard) {
    auto* w = new PreviewWindow(listagem.report);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Visualização"));
    // Only the first page is laid out when the window opens.
    EXPECT_EQ(w->pageCount(), 1u);
    EXPECT_FALSE(w->layoutDone());
    EXPECT_FALSE(w->PageImage->pixmap().isNull());
    w->show();
    // Asks for a page that does not exist yet, which makes the window lay out the second one.
    key(*w, Qt::Key_PageDown);
    // currentPage counts from 0 while the label counts from 1, so index 1 reads as "Página 2".
    EXPECT_EQ(w->currentPage(), 1u);
    // The total after "de" is left unchecked, as the layout is still going on.
    EXPECT_TRUE(pageText(*w).startsWith(QStringLiteral("Página 2 de "))) << pageText(*w).toStdString();
    // The last page is unknown until the layout has finished, so End completes it before moving.
    key(*w, Qt::Key_End);
    ASSERT_TRUE(w->layoutDone());
    const std::size_t pages = w->pageCount();
    EXPECT_GT(pages, 50u);
    EXPECT_EQ(w->currentPage(), pages - 1);
    // arg() replaces both occurrences of %1, giving for instance "Página 60 de 60".
    EXPECT_EQ(pageText(*w), QStringLiteral("Página %1 de %1").arg(pages));
    // Paging past either end stays on the page shown: here on the last, and below with PageUp on
    // the first.
    key(*w, Qt::Key_PageDown);
    EXPECT_EQ(w->currentPage(), pages - 1);
    key(*w, Qt::Key_Home);
    EXPECT_EQ(w->currentPage(), 0u);
    key(*w, Qt::Key_PageUp);
    EXPECT_EQ(w->currentPage(), 0u);
    // Zoom leaves the fitted page and comes back to it.
    EXPECT_TRUE(w->fitPage());
    const double fitted = w->zoom();
    key(*w, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_FALSE(w->fitPage());
    EXPECT_GT(w->zoom(), fitted);
    w->B_Ajustar->click();
    EXPECT_DOUBLE_EQ(w->zoom(), fitted);
    key(*w, Qt::Key_Escape);
    // Esc hides the window without destroying it, so it can still be queried here and has to be
    // freed explicitly.
    EXPECT_FALSE(w->isVisible());
    w->free();
}

TEST_F(Preview, SavesAndPrintsEveryPage) {
    auto* w = new PreviewWindow(listagem.report);
    w->show();
    const QString pdf = QString::fromStdString(path("salvo.pdf"));
    QString offered;
    // Answers in place of the save dialog: it records the suggested name, which comes from the
    // report's title, and returns the file to write.
    korva::report::setSaveResponder([&](const QString& suggested) -> std::optional<QString> {
        offered = suggested;
        return pdf;
    });
    key(*w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(offered, QStringLiteral("Listagem Produtos"));
    const QString printed = QString::fromStdString(path("impresso.pdf"));
    // Answers in place of the print dialog. Output is redirected to a PDF so that the printed
    // pages can be read back, and returning true accepts the job.
    korva::report::setPrintResponder([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    key(*w, Qt::Key_P, Qt::ControlModifier);
    // Finishes the window's own layout so that pageCount is the full total. Saving and printing
    // were asked for before this, yet both files must hold that many pages.
    w->lastPage();
    const std::size_t pages = w->pageCount();
    w->free();
    const auto saved = readPdf(pdf.toStdString());
    const auto onPaper = readPdf(printed.toStdString());
    EXPECT_EQ(saved.size(), pages);
    EXPECT_EQ(onPaper.size(), pages);
    ASSERT_FALSE(saved.empty());
    // The same rows on the same last page; only the moment of printing differs.
    auto rows = [](const PdfPage& page) {
        // The two files are produced at different moments, so times such as 10:15:42 are removed
        // before the pages are compared.
        return page.text().remove(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"))).toStdString();
    };
    EXPECT_EQ(rows(saved.back()), rows(onPaper.back()));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Preview, CancellingKeepsThePagesLaidOut) {
    auto* w = new PreviewWindow(listagem.report);
    w->show();
    key(*w, Qt::Key_PageDown);
    w->B_Cancelar->click();
    // Done means that no further pages will come, which cancelling brings about as much as
    // reaching the end does.
    EXPECT_TRUE(w->layoutDone());
    EXPECT_TRUE(w->cancelled());
    // One page was laid out at opening and one by PageDown, hence exactly 2. End then goes to
    // index 1, the last page kept.
    EXPECT_EQ(w->pageCount(), 2u);
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    key(*w, Qt::Key_End);
    EXPECT_EQ(w->currentPage(), 1u);
    w->free();
}

}  // namespace
}  // namespace korva::reports::test
