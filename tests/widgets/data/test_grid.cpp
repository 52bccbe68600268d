#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "../support.h"
#include "data_fixture.h"
#include "korva/dataset/abort.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::widgets::test {
namespace {

class Grid : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        grid = new GridView;
        grid->setObjectName("view_Derivados");
        grid->addColumn("view_DerivadosID", "ID", "Código", 60)->setVisible(false);
        grid->addColumn("view_DerivadosNAME", "NAME", "Produto", 120)->readOnly = true;
        perc = grid->addColumn("view_DerivadosPERC", "PERC", "Percentual", 80);
        perc->displayFormat = ",0.00;-,0.00";
        grid->addColumn("view_DerivadosPALETIZAR", "PALETIZAR", "Paletizar", 55)->setCheckBox("1", "0");
        grid->addColumn("view_DerivadosMODELO", "ID_MODELO", "Modelo Pallet", 150)
            ->setLookup(modelosSource, "ID_MODELO", "DESCRICAO");
        grid->setDataSource(itemsSource);
        grid->resize(500, 300);
        grid->show();
        Application::instance().setExceptionHandler([this](const std::exception& e) { errors.push_back(e.what()); });
    }
    void TearDown() override {
        Application::instance().setExceptionHandler(nullptr);
        delete grid;
        DataFixture::TearDown();
    }

    GridView* grid = nullptr;
    GridColumn* perc = nullptr;
    std::vector<std::string> errors;
};

TEST_F(Grid, OpeningAHugeListReadsOnlyWhatIsShown) {
    fillItems(200000);
    dataset::Query& q = openItems();
    pump();
    const std::size_t AfterOpen = q.fetchedFromEngine();
    EXPECT_GT(grid->model()->rowCount(), 5);  // the view filled itself
    EXPECT_LT(AfterOpen, 500u);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    pump();
    EXPECT_GT(q.fetchedFromEngine(), AfterOpen);  // scrolling down fetches the next page
    EXPECT_LT(q.fetchedFromEngine(), 2000u);
    EXPECT_EQ(grid->gridRowCount(), 200000);  // only an explicit count reads everything
}

// A list read again ("Localiza") shows its page in one paint: left to the
// view, the first paint showed the one row the query holds after opening,
// then the page, with the scroll bar drawn twice. The page is the one the
// list had when its window opened: the scroll bar looks the same.
TEST_F(Grid, AListReadAgainIsPaintedOnceWithItsPage) {
    fillItems(500);
    grid->hide();  // as in a window made before it is shown
    dataset::Query& q = openItems();
    grid->show();
    pump();
    const int opened = grid->model()->rowCount();
    struct PaintCounter : QObject {
        std::vector<int> rowsAtPaint;  // rows the grid had at each paint of its cells
        int scrollBarPaints = 0;
        GridView* grid = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                if (o == grid->viewport()) rowsAtPaint.push_back(grid->model()->rowCount());
                if (o == grid->verticalScrollBar()) ++scrollBarPaints;
            }
            return false;
        }
    } counter;
    counter.grid = grid;
    grid->viewport()->installEventFilter(&counter);
    grid->verticalScrollBar()->installEventFilter(&counter);
    const int page = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    q.close();
    q.open();
    pump();
    ASSERT_EQ(counter.rowsAtPaint.size(), 1u);
    EXPECT_GT(counter.rowsAtPaint[0], page);
    EXPECT_EQ(counter.rowsAtPaint[0], opened);
    EXPECT_LT(q.fetchedFromEngine(), 100u);  // a page, not the list
    EXPECT_EQ(counter.scrollBarPaints, 0);
}

TEST_F(Grid, CellsShowFormatsCheckBoxesAndListTexts) {
    fillItems(3);
    sql("UPDATE ITEMS SET PERC = 1234.5 WHERE ID = 1; UPDATE ITEMS SET PERC = NULL, ID_MODELO = 9 WHERE ID = 2;"
        "UPDATE ITEMS SET PERC = -0.5 WHERE ID = 3;");
    openItems();
    pump();
    struct Case {
        int row;
        const char* column;
        QString text;
    };
    const Case cases[] = {
        {0, "Percentual", "1.234,50"}, {0, "Paletizar", "1"},    {0, "Modelo Pallet", "PALLET CHEP"}, {1, "PERC", ""},
        {1, "Paletizar", "0"},         {1, "ID_MODELO", ""},  // key not in the list
        {2, "Percentual", "-0,50"},    {2, "Produto", "ITEM 3"},
    };
    for (const Case& c : cases) {
        grid->setGridRow(c.row);
        EXPECT_EQ(grid->gridCellText(c.column), c.text) << c.row << " " << c.column;
    }
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(items->currentIndex(), 2);  // moving the grid moved the query
}

TEST_F(Grid, FooterSumsEveryRowWithItsFormat) {
    fillItems(4);  // 1.5 + 3 + 4.5 + 6
    openItems();
    grid->addFooterSum(perc, ",0.00");
    EXPECT_EQ(grid->footerText(perc), "15,00");
    grid->setGridRow(3);
    grid->editGridCell("Percentual", "1000");
    EXPECT_EQ(grid->footerText(perc), "1.009,00");
}

// Rows read from the query by someone other than the grid before it took
// them in (its own footer's sum as it paints, a rule walking the list) are
// shown, and the keys reach them; a script counts and reaches only what the
// grid shows.
TEST_F(Grid, RowsReadBehindTheGridAreShownAndReachedWithTheKeys) {
    struct Case {
        const char* what;
        bool footer;
    };
    const Case cases[] = {{"a rule read every row", false}, {"the footer sums every row", true}};
    fillItems(4);
    dataset::Query& q = openItems();
    grid->addFooterSum(perc, ",0.00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->hide();
        q.close();
        q.open();  // the grid holds the first row
        if (c.footer)
            EXPECT_EQ(grid->footerText(perc), "15,00");
        else
            q.recordCount();
        grid->show();
        grid->setFocus();
        pump();
        EXPECT_EQ(grid->model()->rowCount(), 4);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(grid, &down);
        EXPECT_EQ(q.currentIndex(), 1);
        EXPECT_EQ(grid->gridRowCount(), 4);
        grid->setGridRow(3);
        EXPECT_EQ(grid->gridCellText("Produto"), "ITEM 4");
    }
}

TEST_F(Grid, EditingACellWritesTheFieldAndPostsAtOnceWhenAsked) {
    fillItems(2);
    dataset::Query& q = openItems();
    grid->postImmediately = true;
    int changes = 0;
    grid->column("Paletizar")->OnChange = [&] { ++changes; };
    GridColumn* modelo = grid->column("Modelo Pallet");
    modelo->syncListOnPick = true;
    std::string picked;
    modelo->OnChange = [&] { picked = modelos->fieldByName("DESCRICAO").asString(); };
    grid->setGridRow(0);
    grid->editGridCell("Paletizar", "0");
    modelos->last();
    grid->editGridCell("Modelo Pallet", "PALLET PBR");
    grid->editGridCell("Percentual", "33.34");
    EXPECT_EQ(q.state(), dataset::DataSetState::Browse);
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.fieldByName("PALETIZAR").asString(), "0");
    EXPECT_EQ(q.fieldByName("ID_MODELO").asInteger(), 1);
    EXPECT_DOUBLE_EQ(q.fieldByName("PERC").asFloat(), 33.34);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picked, "PALLET PBR");  // the list's current record is the pick
    EXPECT_THROW(grid->editGridCell("Modelo Pallet", "PALLET NENHUM"), std::runtime_error);
    grid->editGridCell("Produto", "X");  // read-only column: refused through the handler
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(q.fieldByName("NAME").asString(), "ITEM 1");
}

TEST_F(Grid, AClickInACheckBoxCellTicksItAndPosts) {
    fillItems(2);
    dataset::Query& q = openItems();
    grid->postImmediately = true;
    pump();
    const QRect cell = grid->visualRect(grid->model()->index(1, grid->column("Paletizar")->index()));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(cell.center()), grid->viewport()->mapToGlobal(QPointF(cell.center())),
                      Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    EXPECT_EQ(q.currentIndex(), 1);
    EXPECT_EQ(q.fieldByName("PALETIZAR").asString(), "1");  // row 2 was unticked
    EXPECT_EQ(q.state(), dataset::DataSetState::Browse);
}

TEST_F(Grid, WithoutImmediatePostTheRowIsPostedWhenTheUserLeavesIt) {
    fillItems(2);
    dataset::Query& q = openItems();
    grid->setGridRow(0);
    grid->editGridCell("Percentual", "7,25");
    EXPECT_EQ(q.state(), dataset::DataSetState::Edit);
    grid->setGridRow(1);
    EXPECT_EQ(q.state(), dataset::DataSetState::Browse);
    EXPECT_EQ(grid->cellText(0, perc), "7,25");
    grid->editGridCell("Percentual", "1");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(grid, &enter);  // Enter stores the row too
    EXPECT_EQ(q.state(), dataset::DataSetState::Browse);
    EXPECT_EQ(q.currentIndex(), 1);
}

TEST_F(Grid, ARefusedPostLeavesTheRowInEditSilentlyForAnAbort) {
    fillItems(2);
    dataset::Query& q = openItems();
    grid->postImmediately = true;
    q.BeforePost = [](dataset::Query& query) {
        if (query.fieldByName("PALETIZAR").asString() == "0") throw korva::Abort();
    };
    grid->setGridRow(0);
    grid->editGridCell("Paletizar", "0");
    EXPECT_EQ(q.state(), dataset::DataSetState::Edit);
    EXPECT_EQ(grid->gridCellText("Paletizar"), "0");  // the refused value stays shown
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace korva::widgets::test
