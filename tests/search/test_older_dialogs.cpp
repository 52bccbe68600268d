// The two older pick dialogs over the demo plant's products, and OrdenaGrid,
// the title-click sorting any grid over a query can use.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "korva/dataset/query.h"
#include "korva/search/ordena_grid.h"
#include "korva/search/pesquisa_global.h"
#include "korva/search/pesquisa_global2.h"
#include "korva/widgets/application.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "gui_support.h"
#include "plant_fixture.h"

using korva::Variant;
using korva::search::ordenaTexto;

namespace {

// --- the rebuilt text of a title click ----------------------------------------------

struct SortCase {
    // Becomes the test's suffix through the name lambda of the instantiation, so it must be unique
    // there and hold only letters, digits and underscores.
    const char* name;
    const char* text;
    const char* column;
    const char* rebuilt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SortCase; without it a failing case would be printed as raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class OrdenaTexto : public ::testing::TestWithParam<SortCase> {};

// Works on text alone, with no dialog or database. Only the text and the column go in, so the next
// direction has to come from the order by already in the text.
TEST_P(OrdenaTexto, KeepsTheConditionAndAlternatesTheDirection) {
    EXPECT_EQ(ordenaTexto(GetParam().text, GetParam().column), GetParam().rebuilt);
}

// A line break before the keyword stays, the one after a condition goes, and WHERE comes back as a
// lower-case where. The doubled blank in some results is the one already there plus the one put in
// front of the keyword. Clicks on A go ASC, DESC, ASC; the caller's own plain order by "A" counts
// as ascending, so the first click there gives DESC. Another column starts at ASC. The name X"Y is
// written as "X""Y".
INSTANTIATE_TEST_SUITE_P(
    Texts, OrdenaTexto,
    ::testing::Values(SortCase{"NoWhereNoOrder", "SELECT A, B FROM T\r\n", "B",
                               "SELECT A, B FROM T\r\n order by \"B\" ASC /* ORDER ASC */"},
                      SortCase{"ConditionKept", "SELECT A FROM T\r\nWHERE A > :X\r\n", "A",
                               "SELECT A FROM T\r\n where A > :X order by \"A\" ASC /* ORDER ASC */"},
                      SortCase{"SecondClickDescends",
                               "SELECT A FROM T where A > 1 order by \"A\" ASC /* ORDER ASC */\r\n", "A",
                               "SELECT A FROM T  where A > 1 order by \"A\" DESC /* ORDER DESC */"},
                      SortCase{"ThirdClickAscends", "SELECT A FROM T order by \"A\" DESC /* ORDER DESC */\r\n", "A",
                               "SELECT A FROM T  order by \"A\" ASC /* ORDER ASC */"},
                      SortCase{"OtherColumnStartsAscending",
                               "SELECT A, B FROM T order by \"A\" ASC /* ORDER ASC */\r\n", "B",
                               "SELECT A, B FROM T  order by \"B\" ASC /* ORDER ASC */"},
                      SortCase{"CallerOrderedByTheColumn", "SELECT A FROM T\r\norder by \"A\"\r\n", "A",
                               "SELECT A FROM T\r\n order by \"A\" DESC /* ORDER DESC */"},
                      SortCase{"QuotesInTheName", "SELECT 1 \"X\"\"Y\" FROM T\r\n", "X\"Y",
                               "SELECT 1 \"X\"\"Y\" FROM T\r\n order by \"X\"\"Y\" ASC /* ORDER ASC */"}),
    [](const auto& info) { return std::string(info.param.name); });

// Base of both dialog fixtures: it collects errors and messages, and run() drives a modal dialog
// from inside its event loop.
class OlderDialogs : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // This handler and the next capture the fixture and write to its vectors, so TearDown has
        // to take them out before the fixture dies.
        korva::widgets::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors.emplace_back(e.what()); });
        korva::widgets::setMessageResponder(
            [this](const korva::widgets::MessageRequest& r) -> std::optional<korva::widgets::MsgButton> {
                messages.push_back(r.text.toStdString());
                return korva::widgets::MsgButton::OK;
            });
    }
    void TearDown() override {
        korva::widgets::setMessageResponder(nullptr);
        korva::widgets::Application::instance().setExceptionHandler(nullptr);
        PlantTest::TearDown();
    }
    // Runs WHILE_SHOWN once the modal dialog is up; a dialog left open is cancelled.
    template <typename Dialog, typename OpenFn>
    Variant run(Dialog* d, std::function<void()> whileShown, OpenFn open) {
        // A zero timer fires only when events are processed, which happens inside open() once the
        // modal loop runs. Being local, it is also gone if open() throws, so it cannot fire later
        // with dead references.
        QTimer shown;
        shown.setSingleShot(true);
        QObject::connect(&shown, &QTimer::timeout, [&] {
            korva::widgets::runGuarded(whileShown);
            // open() returns only once the dialog closes, so one left open would hang the test; it
            // is cancelled here and counted as a failure. An ASSERT that fails inside WHILE_SHOWN
            // leaves just that lambda and therefore ends up here too.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                d->B_CancelaClick();
            }
        });
        shown.start(0);
        return open();
    }
    std::vector<std::string> errors, messages;
};

// Ends inside a WHERE so that a caller can append further conditions with AND. The key limit keeps
// the unfiltered list at 30 rows, and the column order fixes the positions the tests use: 1 key, 2
// code, 3 description.
constexpr const char* kOlderDialogProducts =
    "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO FROM KORVA_VEN.PRODUTO P "
    "WHERE P.SEQUENCIAL_PRODUTO <= 30";

// How much of the description column a grid shows: at least the longest
// description of the rows in view, or half the grid's visible width.
void expectDescriptionsReadable(korva::widgets::ClassicGrid& grid, const QString& column) {
    korva::testsupport::pump();
    const korva::widgets::GridColumn* c = grid.column(column);
    ASSERT_NE(c, nullptr);
    const int index = c->index();
    // Only the part inside the viewport counts. With a viewport of 400, a column at 300 that is
    // 200 wide gives 300 to 400, so 100 shown; a column wholly past the right edge gives a width
    // of zero or less and fails below.
    const int left = std::max(0, grid.columnViewportPosition(index));
    const int right = std::min(grid.viewport()->width(), grid.columnViewportPosition(index) + grid.columnWidth(index));
    int longest = 0;
    const QFontMetrics metrics(grid.font());
    for (int r = 0; r < std::min(grid.gridRowCount(), 10); ++r)
        longest = std::max(longest, metrics.horizontalAdvance(grid.cellText(r, c)));
    // An empty grid would leave longest at 0, and the check below could then pass without having
    // measured a text.
    ASSERT_GT(longest, 0);
    // In a viewport of 600, a longest text of 200 asks for 200 shown and one of 500 asks for only
    // 300, so a very long description need not fit.
    EXPECT_GE(right - left, std::min(longest, grid.viewport()->width() / 2))
        << "shown " << left << " to " << right << " of " << grid.viewport()->width();
}

// --- TF_PesquisaGlobal ----------------------------------------------------------

class PesquisaGlobal : public OlderDialogs {
protected:
    void SetUp() override {
        OlderDialogs::SetUp();
        dlg = korva::search::createF_PesquisaGlobal();
        // Open() takes no arguments in this dialog, so the statement and the options are set
        // beforehand.
        dlg->Query->query().setSql(std::string(kOlderDialogProducts) + " AND UPPER(P.DESCRICAO) LIKE :WordSearch");
        // Counted from 1: Open() returns the second column, CODIGO_PRODUTO.
        dlg->ResultField = 2;
        dlg->WordSearch = true;
    }
    void TearDown() override {
        dlg->free();
        OlderDialogs::TearDown();
    }
    Variant open(std::function<void()> whileShown) {
        return run(dlg, std::move(whileShown), [this] { return dlg->Open(); });
    }
    std::size_t rows() { return dlg->Query->query().recordCount(); }
    korva::search::TF_PesquisaGlobal* dlg = nullptr;
};

TEST_F(PesquisaGlobal, WordIsBoundAsAnUpperCasePattern) {
    const Variant v = open([&] {
        EXPECT_EQ(dlg->Word_Search->text(), "");
        EXPECT_EQ(dlg->Query->query().paramByName("WordSearch").value.toString(), "%%");
        EXPECT_EQ(rows(), 30u);
        // This choice puts a wildcard in front only, so a description has to end with the word.
        dlg->RadioButton3->setChecked(true);
        dlg->Word_Search->setText("  exportação  ");  // trimmed; a to z raised, the rest as typed
        dlg->B_Pesquisa->click();
        EXPECT_EQ(dlg->Query->query().paramByName("WordSearch").value.toString(), "%EXPORTAçãO");
        // The text never changes with the word.
        EXPECT_EQ(dlg->Query->query().sql().size(), 1u);
        // The quote is part of the bound value, so the whole word is looked for as text; no
        // description matches and the list is empty.
        dlg->Word_Search->setText("' OR 1=1 --");
        dlg->B_Pesquisa->click();
        EXPECT_EQ(rows(), 0u);
        dlg->Word_Search->setText("carca");
        dlg->RadioButton1->setChecked(true);
        dlg->B_Pesquisa->click();
        // Grid rows count from 0, so this is the second row found, which the checks below expect
        // to be product 2.
        dlg->DBGrid1->setGridRow(1);
        dlg->B_OK->click();
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(v.toString(), hostQuery("select CODIGO_PRODUTO from KORVA_VEN.PRODUTO where SEQUENCIAL_PRODUTO = 2"));
    EXPECT_EQ(dlg->GetResults(1).toInt(), 2);
    EXPECT_EQ(dlg->GetResults(3).toString(),
              hostQuery("select DESCRICAO from KORVA_VEN.PRODUTO where SEQUENCIAL_PRODUTO = 2"));
}

TEST_F(PesquisaGlobal, DescriptionsReadableAtTheDesignedSize) {
    dlg->Query->query().setSql(
        "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\", P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\" "
        "FROM KORVA_VEN.PRODUTO P WHERE UPPER(P.DESCRICAO) LIKE :WordSearch");
    open([&] {
        expectDescriptionsReadable(*dlg->DBGrid1, QString::fromUtf8("Descrição"));
        dlg->B_Cancela->click();
    });
}

TEST_F(PesquisaGlobal, GetResultsOutsideTheColumnsIsAClearError) {
    EXPECT_THROW(dlg->GetResults(1), std::out_of_range);  // nothing confirmed yet
    open([&] { dlg->B_OK->click(); });
    EXPECT_NO_THROW(dlg->GetResults(3));
    for (int bad : {0, 4, -1}) EXPECT_THROW(dlg->GetResults(bad), std::out_of_range) << bad;
    // A cancel keeps the row confirmed before.
    open([&] { dlg->B_Cancela->click(); });
    EXPECT_EQ(dlg->GetResults(1).toInt(), 1);
}

TEST_F(PesquisaGlobal, ThreeTitleClicksAndTheParameterSurvives) {
    open([&] {
        dlg->Word_Search->setText("BOVINA");
        dlg->B_Pesquisa->click();
        const std::size_t shown = rows();
        auto& q = dlg->Query->query();
        auto* column = dlg->DBGrid1->column("SEQUENCIAL_PRODUTO");
        ASSERT_NE(column, nullptr);
        std::vector<std::int64_t> firsts;
        for (int click = 0; click < 3; ++click) {
            korva::widgets::runGuarded([&] { korva::search::OrdenaGrid(*dlg->DBGrid1, *column); });
            q.first();
            firsts.push_back(q.fieldByName("SEQUENCIAL_PRODUTO").asInteger());
            EXPECT_EQ(rows(), shown);
            EXPECT_EQ(q.paramByName("WordSearch").value.toString(), "%BOVINA%");
        }
        // The strict comparison needs at least two BOVINA products; with one row the lowest and
        // the highest key would be equal.
        EXPECT_LT(firsts[0], firsts[1]);  // ascending, descending, ascending
        EXPECT_EQ(firsts[0], firsts[2]);
        dlg->B_Cancela->click();
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PesquisaGlobal, RefusedSortShowsTheMessageAndTheListComesBack) {
    open([&] {
        auto& q = dlg->Query->query();
        // A copy, since plain auto drops a reference; otherwise the check after the failed sort
        // could compare the text with itself.
        const auto before = q.sql();
        const std::size_t shown = rows();
        // A column the SELECT does not have, so the sort by it is refused. OrdenaGrid must then
        // leave the old text in place and the query open with the same rows.
        korva::widgets::GridColumn bogus(dlg->DBGrid1, "NAO_EXISTE");
        korva::widgets::runGuarded([&] { korva::search::OrdenaGrid(*dlg->DBGrid1, bogus); });
        EXPECT_EQ(messages, std::vector<std::string>{"Erro no filtro!"});
        EXPECT_EQ(q.sql(), before);
        EXPECT_TRUE(q.active());
        EXPECT_EQ(rows(), shown);
        dlg->B_Cancela->click();
    });
    EXPECT_TRUE(errors.empty());  // the silent end
}

// --- TF_PesquisaGlobal2 ---------------------------------------------------------

class PesquisaGlobal2 : public OlderDialogs {
protected:
    void SetUp() override {
        OlderDialogs::SetUp();
        dlg = korva::search::createF_PesquisaGlobal2();
    }
    void TearDown() override {
        dlg->free();
        OlderDialogs::TearDown();
    }
    Variant open(std::function<void()> whileShown, int defaultOperator = 3) {
        return run(dlg, std::move(whileShown),
                   [&] { return dlg->Open(kOlderDialogProducts, 1, 3, defaultOperator, korva::search::pgWordSearch); });
    }
    korva::search::TF_PesquisaGlobal2* dlg = nullptr;
};

TEST_F(PesquisaGlobal2, OneRowFoundDoesNotClose) {
    const Variant v = open([&] {
        EXPECT_EQ(dlg->ComboBox2->currentText(), "Finalizado");  // operator 3 here
        EXPECT_EQ(dlg->ComboBox1->currentText(), "DESCRICAO");
        dlg->ComboBox1->setCurrentText("SEQUENCIAL_PRODUTO");
        dlg->ComboBox2->setCurrentText("=");
        dlg->RadioIdentico->setChecked(true);
        dlg->Word_Search->setText("7");
        dlg->B_Pesquisa->click();
        // A single hit only fills the grid; closing takes OK. The locate of TF_PesquisaGlobal5
        // differs, as it closes on one row.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->Query->query().recordCount(), 1u);
        dlg->B_OK->click();
    });
    EXPECT_EQ(v.toInt(), 7);
}

TEST_F(PesquisaGlobal2, DescriptionsReadableAtTheDesignedSize) {
    run(
        dlg,
        [&] {
            expectDescriptionsReadable(*dlg->DBGrid1, "DESCRICAO");
            dlg->B_Cancela->click();
        },
        [&] {
            return dlg->Open(
                "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.TIPO_CLASSIFICACAO, "
                "P.UNIDADE, P.ATIVO FROM KORVA_VEN.PRODUTO P",
                1, 3, 1, korva::search::pgWordSearch);
        });
}

TEST_F(PesquisaGlobal2, SingleModeHasNoWordPanel) {
    const Variant v = run(
        dlg,
        [&] {
            EXPECT_FALSE(dlg->Panel1->isVisible());
            EXPECT_FALSE(dlg->PopupMenu1->item("Pesquisar1")->isEnabled());
            dlg->DBGrid1->setGridRow(4);
            dlg->B_OK->click();
        },
        [&] { return dlg->Open(kOlderDialogProducts, 1, 1, 1, korva::search::pgSingle); });
    EXPECT_EQ(v.toInt(), 5);
}

TEST_F(PesquisaGlobal2, AReopenedDialogListsWhatItsWordFinds) {
    using korva::testsupport::press;
    open(
        [&] {
            dlg->Word_Search->setText("bovina");
            press(dlg->Word_Search, Qt::Key_Return);  // searches, then on to the grid
            // Esc leaves without a choice, but the dialog object and its word live on until
            // TearDown, which is what the second opening relies on.
            press(dlg->DBGrid1, Qt::Key_Escape);
        },
        1);
    QString word, firstKey;
    std::vector<std::string> listed;
    const Variant v = open(
        [&] {
            word = dlg->Word_Search->text();
            auto* grid = dlg->DBGrid1;
            for (int r = 0; r < grid->gridRowCount(); ++r)
                listed.push_back(grid->cellText(r, grid->column("DESCRICAO")).toStdString());
            // Cell 0 is read only if there is a row; an empty list is then reported by the ASSERT
            // after the dialog has closed.
            if (!listed.empty()) firstKey = grid->cellText(0, grid->column("SEQUENCIAL_PRODUTO"));
            press(dlg->DBGrid1, Qt::Key_Return);
        },
        1);
    EXPECT_EQ(word, "bovina");
    ASSERT_FALSE(listed.empty());
    // The count comes from a separate query, so a full list of products under the kept word would
    // show up here.
    EXPECT_EQ(std::to_string(listed.size()),
              hostQuery("select count(*) from KORVA_VEN.PRODUTO where SEQUENCIAL_PRODUTO <= 30 and "
                        "upper(DESCRICAO) like '%BOVINA%'"));
    for (const std::string& d : listed) EXPECT_NE(d.find("BOVINA"), std::string::npos) << d;
    EXPECT_EQ(QString::fromStdString(v.toString()), firstKey);  // Enter on the grid: its first row
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
