// The listing read back from its PDF: which columns print where, when the
// page turns, what the footer does, the empty list, the logo, page breaks,
// and the CSV a spreadsheet opens.
#include <algorithm>
#include <cmath>

#include <QFile>

#include "korva/report/render.h"
#include "korva/reports/listagem5.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "pdf_reader.h"
#include "report_fixture.h"

namespace korva::reports::test {
namespace {

using korva::widgets::ClassicGrid;
using korva::widgets::DataSource;
using korva::widgets::GridView;
using korva::widgets::QueryComponent;

constexpr double kListingMargin = 10.0 * 72.0 / 25.4;  // 10 mm in points
// Slack for positions read back from the PDF. The wrapping test also uses it to decide whether two
// words stand on the same line.
constexpr double kTolerance = 1.5;              // points

// Classic is built as a ClassicGrid. Table and Banded share a plain GridView and differ in the
// CriaRelatorio overload that receives it.
enum class GridKind { Classic, Table, Banded };

struct Column {
    const char* caption;
    const char* field;
    // Doubles as the printed width in report units, because the report does not scale columns to
    // fit the page.
    int width;
    bool visible = true;
};

// Where a column's title must print: its left in report units, or -1 when the
// column is left out; and whether it sits at the right of its box.
struct Placed {
    const char* caption;
    // Columns start at 1 with a gap of 10 between them: widths 100, 200 and 300 give lefts 1, 1 +
    // 100 + 10 = 111 and 111 + 200 + 10 = 321. A column left out takes no room.
    double left;
    int width;
    bool right;
};

// The name becomes part of the test's name, so it must be unique and use just letters, digits and
// underscores. The expected titles are listed in print order, since the test checks that each one
// found lies to the right of the one before.
struct ListingCase {
    const char* name;
    GridKind kind;
    std::vector<Column> columns;
    bool landscape;
    std::vector<Placed> expected;
};

// A grid of the given kind over a query of the demo products.
struct Grid {
    // Members are destroyed in reverse order, so the view goes before the source it reads from,
    // and the source before its query.
    QueryComponent query;
    DataSource source;
    std::unique_ptr<GridView> view;

    // The condition is pasted into the statement as it stands, and the fixed order lets tests
    // count on the lowest number printing first. The default keeps the list on one page even in
    // landscape, where 718 - (66 + 20 + 33) = 599 units of height hold 35 rows of 17.
    Grid(GridKind kind, const std::vector<Column>& columns, const std::string& where = "sequencial_produto <= 30") {
        query->setSql("select sequencial_produto, codigo_produto, descricao from korva_ven.produto where " + where +
                      " order by sequencial_produto");
        query->open();
        source.setDataSet(&query);
        view.reset(kind == GridKind::Classic ? new ClassicGrid : new GridView);
        view->setDataSource(&source);
        int n = 0;
        for (const Column& c : columns) {
            // Numbered names keep the columns distinct, as many cases bind several columns to the
            // same field.
            auto* col = view->addColumn(QStringLiteral("col%1").arg(++n), QString::fromLatin1(c.field),
                                        QString::fromUtf8(c.caption), c.width);
            col->setVisible(c.visible);
        }
    }
};

// The kind must be the one the view was built for in Grid, since the switch does not look at the
// view itself.
void criaRelatorio(TF_Listagem5& l, GridKind kind, GridView& view) {
    switch (kind) {
        // The overload is picked by static type, so the view has to be cast back to ClassicGrid.
        // The cast is unchecked and valid because Grid creates a ClassicGrid for this kind.
        case GridKind::Classic: l.CriaRelatorio(static_cast<ClassicGrid&>(view)); break;
        case GridKind::Table: l.CriaRelatorio(view); break;
        // The wrapper goes around the same GridView, so Table and Banded cases with equal columns
        // show just the difference between the two overloads, such as what happens to a hidden
        // column.
        case GridKind::Banded: l.CriaRelatorio(BandedTableView{view}); break;
    }
}

class Listing : public ReportTest {
protected:
    // Runs the whole path from query to paper and returns the pages parsed from the written PDF.
    // The file stays at path("listagem.pdf"), where the logo tests look for it afterwards. A
    // failed write is reported but does not stop the reading.
    std::vector<PdfPage> print(GridKind kind, const std::vector<Column>& columns,
                               const std::string& where = "sequencial_produto <= 30", bool quebraTextos = false) {
        Grid grid(kind, columns, where);
        // Declared after the grid, so the report is destroyed while the grid it was created from
        // still exists.
        TF_Listagem5 listagem;
        listagem.quebraTextos = quebraTextos;
        criaRelatorio(listagem, kind, *grid.view);
        listagem.setTitle(QStringLiteral("Listagem Teste"));
        const std::string pdf = path("listagem.pdf");
        EXPECT_TRUE(korva::report::writePdf(listagem.report, QString::fromStdString(pdf)));
        return readPdf(pdf);
    }
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name in
// failure messages instead of a dump of its bytes.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ListingColumns : public Listing, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingColumns, PrintAtTheGridsWidthsLeftToRight) {
    const ListingCase& c = GetParam();
    const auto pages = print(c.kind, c.columns);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& page = pages[0];
    EXPECT_EQ(page.landscape(), c.landscape);
    // Lower than the left of any printed word, so the first title passes the order check.
    double previous = -1;
    for (const Placed& p : c.expected) {
        const PdfWord* w = page.find(QString::fromUtf8(p.caption));
        if (p.left < 0) {
            EXPECT_EQ(w, nullptr) << p.caption << " should have been left out";
            continue;
        }
        // Stops the test here, because the lines below dereference the word.
        ASSERT_NE(w, nullptr) << p.caption << " missing";
        // Right-aligned titles are measured at their right edge and the others at their left,
        // since the opposite edge depends on the font. Alfa with left 1 and width 100 must end at
        // unit 101 from the margin.
        if (p.right)
            EXPECT_NEAR(w->xMax, kListingMargin + pt(p.left + p.width), kTolerance) << p.caption;
        else
            EXPECT_NEAR(w->xMin, kListingMargin + pt(p.left), kTolerance) << p.caption;
        // Titles left out were passed over by the continue above, so the comparison is with the
        // last title that did print.
        EXPECT_GT(w->xMin, previous) << p.caption << " out of order";
        previous = w->xMin;
    }
    // The footer's emission and page texts move right by 328 units once,
    // however many columns overflowed.
    const double shift = c.landscape ? 328 : 0;
    const PdfWord* emissao = page.find(QStringLiteral("Emissão:"));
    const PdfWord* pagina = page.find(QStringLiteral("Página:"));
    ASSERT_TRUE(emissao && pagina);
    // In landscape the emission text is expected at 393 + 328 = 721 units and the page text at 624
    // + 328 = 952.
    EXPECT_NEAR(emissao->xMin, kListingMargin + pt(393 + shift), kTolerance);
    EXPECT_NEAR(pagina->xMin, kListingMargin + pt(624 + shift), kTolerance);
}

// Worked through for the skipping case: Alfa ends at 301 and Bravo at 611. Charlie would run from
// 621 to 1221, past 1047, and is dropped. Delta takes the same left of 621 and ends at 821, which
// is past 718 and so needs landscape. Eco would end at 831 + 900 = 1731 and is dropped too. The
// two edge cases end exactly on the limits: 111 + 607 = 718 and 311 + 736 = 1047.
const ListingCase kCases[] = {
    {"portrait_when_the_columns_end_within_718",
     GridKind::Table,
     {{"Alfa", "DESCRICAO", 100}, {"Bravo", "DESCRICAO", 200}, {"Charlie", "DESCRICAO", 300}},
     false,
     {{"Alfa", 1, 100, true}, {"Bravo", 111, 200, true}, {"Charlie", 321, 300, true}}},
    {"landscape_from_the_fourth_column_on_keeping_them_all",
     GridKind::Table,
     {{"Alfa", "DESCRICAO", 200},
      {"Bravo", "DESCRICAO", 200},
      {"Charlie", "DESCRICAO", 200},
      {"Delta", "DESCRICAO", 200}},
     true,
     {{"Alfa", 1, 200, true}, {"Bravo", 211, 200, true}, {"Charlie", 421, 200, true}, {"Delta", 631, 200, true}}},
    {"a_column_beyond_landscape_is_skipped_and_the_next_takes_its_place",
     GridKind::Table,
     {{"Alfa", "DESCRICAO", 300},
      {"Bravo", "DESCRICAO", 300},
      {"Charlie", "DESCRICAO", 600},
      {"Delta", "DESCRICAO", 200},
      {"Eco", "DESCRICAO", 900}},
     true,
     {{"Alfa", 1, 300, true},
      {"Bravo", 311, 300, true},
      {"Charlie", -1, 600, true},
      {"Delta", 621, 200, true},
      {"Eco", -1, 900, true}}},
    // The portrait band is 718 wide, the landscape one 1047: a column ending
    // exactly there fits.
    {"a_column_ending_at_the_portrait_edge_stays_portrait",
     GridKind::Table,
     {{"Alfa", "DESCRICAO", 100}, {"Bravo", "DESCRICAO", 607}},
     false,
     {{"Alfa", 1, 100, true}, {"Bravo", 111, 607, true}}},
    {"a_column_ending_at_the_landscape_edge_is_kept",
     GridKind::Table,
     {{"Alfa", "DESCRICAO", 300}, {"Bravo", "DESCRICAO", 736}},
     true,
     {{"Alfa", 1, 300, true}, {"Bravo", 311, 736, true}}},
    {"a_hidden_column_prints_in_a_table_view",
     GridKind::Table,
     {{"Alfa", "DESCRICAO", 100}, {"Bravo", "DESCRICAO", 100, false}, {"Charlie", "DESCRICAO", 100}},
     false,
     {{"Alfa", 1, 100, true}, {"Bravo", 111, 100, true}, {"Charlie", 221, 100, true}}},
    {"a_hidden_column_is_left_out_of_a_banded_view",
     GridKind::Banded,
     {{"Alfa", "DESCRICAO", 100}, {"Bravo", "DESCRICAO", 100, false}, {"Charlie", "DESCRICAO", 100}},
     false,
     {{"Alfa", 1, 100, true}, {"Bravo", -1, 100, true}, {"Charlie", 111, 100, true}}},
    {"a_classic_grid_prints_text_left_and_numbers_right",
     GridKind::Classic,
     {{"Alfa", "DESCRICAO", 200}, {"Numero", "SEQUENCIAL_PRODUTO", 100}, {"Charlie", "CODIGO_PRODUTO", 100}},
     false,
     {{"Alfa", 1, 200, false}, {"Numero", 211, 100, true}, {"Charlie", 321, 100, false}}},
};

// Names the tests after their cases, which GoogleTest would otherwise number.
INSTANTIATE_TEST_SUITE_P(Grids, ListingColumns, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Listing, DataTextsShareTheirTitlesBoxAndAlignment) {
    const auto pages = print(GridKind::Classic, {{"Numero", "SEQUENCIAL_PRODUTO", 100}, {"Texto", "DESCRICAO", 300}},
                             "sequencial_produto = 1");
    ASSERT_EQ(pages.size(), 1u);
    const PdfWord* numero = pages[0].find(QStringLiteral("Numero"));
    const PdfWord* um = pages[0].find(QStringLiteral("1"));
    ASSERT_TRUE(numero && um);
    // Both end at the right edge of the same box, although the title is much wider than the single
    // digit.
    EXPECT_NEAR(um->xMax, numero->xMax, kTolerance);
    // Vertical positions grow downwards, so a larger yMin means further down the page.
    EXPECT_GT(um->yMin, numero->yMax);
}

// A title or value wider than its column ends at a whole letter, with an
// ellipsis: no letter is cut in half at the column's edge.
TEST_F(Listing, TextsWiderThanTheirColumnEndAtAWholeLetter) {
    const auto pages = print(GridKind::Classic,
                             {{"Numero", "SEQUENCIAL_PRODUTO", 60}, {"Descrição do Produto Vendido", "DESCRICAO", 70}},
                             "sequencial_produto = 1");
    ASSERT_EQ(pages.size(), 1u);
    // The first column covers units 1 to 61, so the second starts at 61 + 10 = 71 and ends at 71 +
    // 70 = 141.
    const double from = kListingMargin + pt(71), to = kListingMargin + pt(141);
    int inColumn = 0, cut = 0;
    for (const PdfWord& w : pages[0].words) {
        // The column's title and its one row, not the page footer below.
        if (w.xMin < from - kTolerance || w.xMin >= to || w.yMin > pages[0].height / 2) continue;
        ++inColumn;
        // Adds 1 for a word ending in the ellipsis character and 0 otherwise.
        cut += w.text.endsWith(QChar(0x2026));
        EXPECT_LE(w.xMax, to + kTolerance) << w.text.toStdString();
    }
    // The title and the description contribute at least one word each. How many more fit before
    // the cut depends on the font, so just the lower bound is checked, while the ellipses are
    // counted exactly.
    EXPECT_GE(inColumn, 2);
    EXPECT_EQ(cut, 2);  // the title and the description
}

// A list of messages asks for its texts whole: a text wider than its column
// goes on over further lines of its row, and the next row starts below it.
TEST_F(Listing, WrappedTextsPrintWholeAndPushTheNextRowDown) {
    const std::string descricao = hostQuery("select descricao from korva_ven.produto where sequencial_produto = 1");
    // A shorter description might fit on one line of the narrow column, and the test would then
    // say nothing about wrapping.
    ASSERT_GT(descricao.size(), 12u);
    const auto pages = print(GridKind::Table, {{"Numero", "SEQUENCIAL_PRODUTO", 60}, {"Texto", "DESCRICAO", 70}},
                             "sequencial_produto in (1, 2)", true);
    ASSERT_EQ(pages.size(), 1u);
    const double from = kListingMargin + pt(71), to = kListingMargin + pt(141);
    // The text column's words in reading order: the first row's description
    // whole, over more than one line.
    std::vector<const PdfWord*> coluna;
    // Keeps the words that start inside the text column in the upper half of the page, which
    // leaves out the footer. The title is dropped by its text.
    for (const PdfWord& w : pages[0].words)
        if (w.xMin >= from - kTolerance && w.xMin < to && w.yMin < pages[0].height / 2 && w.text != "Texto")
            coluna.push_back(&w);
    // Orders by line first and then from left to right. Words of one line can differ slightly in
    // yMin, so differences within the tolerance count as equal. That gives a consistent order
    // because lines lie much further apart than 1.5 points.
    std::sort(coluna.begin(), coluna.end(), [](const PdfWord* a, const PdfWord* b) {
        return std::abs(a->yMin - b->yMin) > kTolerance ? a->yMin < b->yMin : a->xMin < b->xMin;
    });
    QString texto;
    double fimPrimeira = 0, inicioPrimeira = 0;
    for (const PdfWord* w : coluna) {
        EXPECT_FALSE(w->text.endsWith(QChar(0x2026))) << w->text.toStdString();
        EXPECT_LE(w->xMax, to + kTolerance) << w->text.toStdString();
        // The column also holds the second row's description, so collecting stops once the first
        // is complete. Lengths are compared as QString characters, because an accented letter
        // takes two bytes in the std::string.
        if (texto.size() >= static_cast<int>(QString::fromStdString(descricao).size())) break;
        if (texto.isEmpty()) inicioPrimeira = w->yMin;
        texto += (texto.isEmpty() ? "" : " ") + w->text;
        fimPrimeira = w->yMax;
    }
    EXPECT_EQ(texto.toStdString(), descricao);
    // From the top of the first line to the bottom of the last, two lines of 16 units each span at
    // least 32 units.
    EXPECT_GT(fimPrimeira - inicioPrimeira, 2 * pt(16) - kTolerance);  // two lines or more
    // The second row's number prints below the first row's last line.
    const PdfWord* dois = nullptr;
    // Takes the first "2" that ends left of the text column, so a digit inside a description
    // cannot be mistaken for the row's number.
    for (const PdfWord& w : pages[0].words)
        if (w.text == "2" && w.xMax < from && !dois) dois = &w;
    ASSERT_NE(dois, nullptr);
    EXPECT_GT(dois->yMin, fimPrimeira - kTolerance);
}

TEST_F(Listing, AnEmptyListPrintsOnePageWithHeaderTitlesAndFooter) {
    // A condition that is false for every row gives an open but empty query.
    const auto pages = print(GridKind::Table, {{"Alfa", "DESCRICAO", 100}}, "1 = 0");
    ASSERT_EQ(pages.size(), 1u);
    const QString text = pages[0].text();
    for (const char* expected : {"Listagem", "Teste", "Alfa", "KORVA", "Emissão:", "Página:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    EXPECT_FALSE(pages[0].landscape());
}

TEST_F(Listing, RowsFillEachPageAndBreakToTheNext) {
    // Portrait A4 less the margins, header (66), column titles (20) and
    // footer (33) leaves room for 54 rows of 17.
    const auto pages = print(GridKind::Classic, {{"Numero", "SEQUENCIAL_PRODUTO", 100}}, "sequencial_produto <= 120");
    ASSERT_EQ(pages.size(), 3u);
    // 120 rows split as 54 + 54 + 12. The usable height is 1047 - (66 + 20 + 33) = 928 units, and
    // 928 / 17 is a little over 54.
    const std::size_t perPage[] = {54, 54, 12};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::size_t numbers = 0;
        const PdfWord* title = pages[i].find(QStringLiteral("Numero"));
        ASSERT_NE(title, nullptr) << "titles on page " << i + 1;
        // Counts words below the titles and within the column, whose right edge is 1 + 100 = 101.
        // The last 60 points of the page are left out because the footer prints there.
        for (const PdfWord& w : pages[i].words)
            if (w.yMin > title->yMax && w.xMax < kListingMargin + pt(102) && w.yMax < pages[i].height - 60) ++numbers;
        EXPECT_EQ(numbers, perPage[i]) << "page " << i + 1;
        EXPECT_NE(pages[i].find(QString::number(i + 1)), nullptr);
    }
}

struct LogoCase {
    const char* name;
    int company;
    // Number of images expected in the whole PDF; the logo is the one image this listing can
    // contain.
    int images;
};

void PrintTo(const LogoCase& c, std::ostream* os) { *os << c.name; }

class ListingLogo : public Listing, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(ListingLogo, PrintsTheCompanysLogoOrAnEmptyBox) {
    // The company has to be chosen before printing, since the logo is read while the report runs.
    exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(" + std::to_string(GetParam().company) + "); END;");
    // The returned pages are not needed; the images are counted in the file that print leaves
    // behind.
    print(GridKind::Table, {{"Alfa", "DESCRICAO", 100}});
    EXPECT_EQ(pdfImageCount(path("listagem.pdf")), GetParam().images);
}

INSTANTIATE_TEST_SUITE_P(Companies, ListingLogo,
                         ::testing::Values(LogoCase{"company_with_a_logo", 1, 1},
                                           LogoCase{"company_without_a_row_prints_no_placeholder", 99, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Listing, TheLogoIsReadOncePerReport) {
    Grid grid(GridKind::Table, {{"Alfa", "DESCRICAO", 100}});
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(*grid.view);
    ASSERT_TRUE(korva::report::writePdf(listagem.report, QString::fromStdString(path("a.pdf"))));
    // After the first run the image's tag is 1, which the test takes as the mark that the logo has
    // been read.
    EXPECT_EQ(listagem.QRImage1->tag, 1);
    // Another company from now on: the report keeps the logo it read.
    exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(99); END;");
    ASSERT_TRUE(korva::report::writePdf(listagem.report, QString::fromStdString(path("b.pdf"))));
    // Company 99 alone gives 0 images in the cases above, so the one found here must be the logo
    // kept from the first run.
    EXPECT_EQ(pdfImageCount(path("b.pdf")), 1);
}

TEST_F(Listing, CsvOpensInSpreadsheetsWithAccents) {
    Grid grid(GridKind::Table, {{"Código", "SEQUENCIAL_PRODUTO", 60}, {"Descrição", "DESCRICAO", 300}},
              "sequencial_produto <= 3");
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(*grid.view);
    // The result is checked by opening the file below, which fails if nothing was written.
    korva::report::writeCsv(listagem.report, QString::fromStdString(path("l.csv")));
    QFile f(QString::fromStdString(path("l.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // These three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding and show accents correctly. They are skipped before the text is split.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // value() gives an empty string for a missing line, so a short file fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(lines.value(0), QStringLiteral("Código;Descrição"));
    EXPECT_EQ(lines.size(), 5);  // titles, three rows, the empty rest after the last CR LF
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("1;")));
}

}  // namespace
}  // namespace korva::reports::test
