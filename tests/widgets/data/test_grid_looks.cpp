// How grids share their width, keep a user's widths, show cut texts and open
// their list cells; and that Tab leaves a grid.
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "../support.h"
#include "data_fixture.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/grid_layouts.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::widgets::test {
namespace {

class GridLooks : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        GridLayouts::setFile(settingsDir.filePath("grid-layouts.ini"));
        GridLayouts::setUser("OPERADOR");
        window = new QWidget;
        window->setObjectName("F_MixCorte");
        auto* layout = new QVBoxLayout(window);
        before = new QLineEdit(window);
        grid = new GridView(window);
        grid->setObjectName("cxGridPrinciplaDBTV");
        after = new QLineEdit(window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window->resize(700, 400);
    }
    void TearDown() override {
        delete window;
        GridLayouts::setFile({});
        GridLayouts::setUser({});
        DataFixture::TearDown();
    }
    // The list's three columns with their designed widths.
    void designedList() {
        grid->addColumn("cxGridPrinciplaDBTVID", "ID", "Código", 71);
        grid->addColumn("cxGridPrinciplaDBTVNAME", "NAME", "Descrição", 486);
        grid->addColumn("cxGridPrinciplaDBTVPERC", "PERC", "Pesagem", 126);
        grid->setColumnsFillWidth(true);
        grid->setDataSource(itemsSource);
    }
    std::vector<int> sections() const {
        std::vector<int> s;
        for (int i = 0; i < grid->horizontalHeader()->count(); ++i)
            if (!grid->isColumnHidden(i)) s.push_back(grid->horizontalHeader()->sectionSize(i));
        return s;
    }
    static int sum(const std::vector<int>& v) {
        int t = 0;
        for (int x : v) t += x;
        return t;
    }

    QTemporaryDir settingsDir;
    QWidget* window = nullptr;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    GridView* grid = nullptr;
};

TEST_F(GridLooks, FillingTheWidthKeepsTheDesignedProportions) {
    fillItems(3);
    designedList();
    openItems();
    window->show();
    pump();
    for (int width : {700, 1100, 420}) {
        window->resize(width, 400);
        pump();
        const std::vector<int> s = sections();
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(sum(s), grid->viewport()->width()) << width;
        EXPECT_NEAR(s[2] / double(s[1]), 126.0 / 486, 0.03) << width;
        // The narrow first column keeps its caption whole where its share
        // would cut it; where the grid is wide it has its share.
        EXPECT_GE(s[0], grid->horizontalHeader()->sectionSizeHint(0)) << width;
        if (width >= 700) EXPECT_NEAR(s[1] / double(s[0]), 486.0 / 71, 0.15) << width;
        EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), false) << width;
    }
    // A hidden column leaves its share to the others; a floor is kept.
    grid->columns()[2]->setVisible(false);
    grid->columns()[0]->minWidth = 200;
    grid->columns()[0]->setWidth(71);
    pump();
    const std::vector<int> s = sections();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], 200);
    EXPECT_EQ(sum(s), grid->viewport()->width());
}

// The header's font wider than the one the widths were designed for (a
// missing font's fallback): where the grid has its designed width every
// caption stays whole, the others keep their proportions, and nothing
// scrolls sideways.
TEST_F(GridLooks, DesignedWidthsHoldTheirCaptionsInAWiderFont) {
    fillItems(3);
    grid->addColumn("view_DerivadosCODIGO", "ID", "Código", 63);
    grid->addColumn("view_DerivadosPRODUTO", "NAME", "Produto", 286);
    grid->addColumn("view_DerivadosPALETIZAR", "PALETIZAR", "Paletizar", 40);
    grid->addColumn("view_DerivadosETIQUETA", "PERC", "Etiqueta Produto", 60);
    grid->columns()[2]->minWidth = 40;
    QFont wide = grid->horizontalHeader()->font();
    wide.setPointSize(wide.pointSize() + 1);
    wide.setBold(true);
    grid->horizontalHeader()->setFont(wide);
    grid->setColumnsFillWidth(true);
    grid->setDataSource(itemsSource);
    openItems();
    window->show();
    pump();
    auto* header = grid->horizontalHeader();
    for (int width : {700, 760}) {
        window->resize(width, 400);
        pump();
        const std::vector<int> s = sections();
        ASSERT_EQ(s.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_GE(s[static_cast<std::size_t>(i)], header->sectionSizeHint(i)) << "column " << i << " at " << width;
        EXPECT_GT(header->sectionSizeHint(2), 40 * grid->viewport()->width() / 449) << "the font is not wide enough";
        EXPECT_GT(header->sectionSizeHint(3), 60 * grid->viewport()->width() / 449) << "the font is not wide enough";
        EXPECT_EQ(sum(s), grid->viewport()->width()) << width;
        EXPECT_NEAR(s[1] / double(s[0]), 286.0 / 63, 0.1) << width;
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << width;
    }
    // Every design also a minimum, the grid as wide as designed or a little
    // narrower (a window's side buttons take some of it): the minimums give
    // way to the captions rather than scroll or cut them.
    for (GridColumn* c : grid->columns()) c->minWidth = c->width();
    for (int width : {449, 420}) {
        window->resize(window->width() - grid->viewport()->width() + width, 400);
        pump();
        ASSERT_EQ(grid->viewport()->width(), width);
        const std::vector<int> s = sections();
        for (int i = 0; i < 4; ++i)
            EXPECT_GE(s[static_cast<std::size_t>(i)], header->sectionSizeHint(i)) << "column " << i << " at " << width;
        EXPECT_EQ(sum(s), width);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << width;
    }
}

TEST_F(GridLooks, AUsersWidthsComeBackInTheNextSessionForThatUserOnly) {
    fillItems(3);
    designedList();
    openItems();
    window->show();
    pump();
    const std::vector<int> s0 = sections();
    // The user drags the first column's edge 40 px to the right: the
    // neighbour gives the room, the last column stays.
    grid->horizontalHeader()->resizeSection(0, s0[0] + 40);
    pump();
    const std::vector<int> s1 = sections();
    EXPECT_EQ(s1[0], s0[0] + 40);
    EXPECT_EQ(s1[1], s0[1] - 40);
    EXPECT_EQ(s1[2], s0[2]);
    window->hide();  // saved when the grid goes
    pump();

    auto reopen = [this](const QString& user) {
        delete window;
        GridLayouts::setUser(user);
        window = new QWidget;
        window->setObjectName("F_MixCorte");
        auto* layout = new QVBoxLayout(window);
        grid = new GridView(window);
        grid->setObjectName("cxGridPrinciplaDBTV");
        layout->addWidget(grid);
        window->resize(700, 400);
        designedList();
        window->show();
        pump();
        return sections();
    };
    EXPECT_EQ(reopen("OPERADOR"), s1);
    EXPECT_EQ(reopen("ADMIN"), s0);
    // The file holds widths only, under user/screen/grid.
    QFile f(GridLayouts::file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[OPERADOR]")) << text.toStdString();
    EXPECT_TRUE(text.contains("F_MixCorte\\cxGridPrinciplaDBTV\\cxGridPrinciplaDBTVID=")) << text.toStdString();
}

TEST_F(GridLooks, ACutTextShowsWholeInItsTooltip) {
    fillItems(2);
    sql("UPDATE ITEMS SET NAME = 'PALETA SUINA C/ OSSO RESF. PECA INTEIRA CONGELADA 20 KG' WHERE ID = 1");
    grid->addColumn("c1", "ID", "Código", 60);
    grid->addColumn("c2", "NAME", "Descrição", 90);
    grid->addColumn("c3", "PERC", "Percentual", 90);
    grid->setDataSource(itemsSource);
    openItems();
    window->show();
    pump();
    const QAbstractItemModel* m = grid->model();
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ToolTipRole).toString(),
              "PALETA SUINA C/ OSSO RESF. PECA INTEIRA CONGELADA 20 KG");
    EXPECT_FALSE(m->data(m->index(1, 1), Qt::ToolTipRole).isValid());  // "ITEM 2" fits
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::ToolTipRole).isValid());
}

// Text cells draw texts laid out once and kept between paints; what shows
// is what the style paints: its margins and alignment, the cut with "…",
// the selection's colours and a row's own, after a change of font too.
TEST_F(GridLooks, TextCellsShowWhatTheStylePaints) {
    fillItems(6);
    sql("UPDATE ITEMS SET NAME = 'PALETA SUINA C/ OSSO RESF. PECA INTEIRA CONGELADA 20 KG' WHERE ID = 2");
    sql("UPDATE ITEMS SET NAME = NULL, PERC = 1234567.891 WHERE ID = 3");
    grid->addColumn("c1", "ID", "Código", 60);
    grid->addColumn("c2", "NAME", "Descrição", 120);
    grid->addColumn("c3", "PERC", "Percentual", 70)->displayFormat = ",0.00";
    grid->addColumn("c4", "ID_MODELO", "Modelo", 100)->setLookup(modelosSource, "ID_MODELO", "DESCRICAO");
    grid->OnCellColors = [](int row, const GridColumn&, QColor& back, QColor& text) {
        if (row == 4) {
            back = QColor(255, 214, 214);
            text = QColor(128, 0, 0);
        }
    };
    grid->setDataSource(itemsSource);
    openItems();
    window->show();
    pump();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    after->setFocus();  // the selected row without the focus frame
    pump();
    auto differingPixels = [&] {
        const QImage ours = grid->viewport()->grab().toImage();
        EXPECT_EQ(ours, grid->viewport()->grab().toImage());  // painted again from what was kept
        QStyledItemDelegate plain;
        for (int c = 0; c < 4; ++c) grid->setItemDelegateForColumn(c, &plain);
        const QImage styles = grid->viewport()->grab().toImage();
        for (int c = 0; c < 4; ++c) grid->setItemDelegateForColumn(c, nullptr);
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) differing += ours.pixel(x, y) != styles.pixel(x, y);
        return differing;
    };
    EXPECT_EQ(differingPixels(), 0);
    grid->setGridStyle(GridStyle::windowsStandard());  // another font and colours
    pump();
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GridLooks, AListCellOpensTheListsColumnsWithoutABlankRowInsideItsCell) {
    fillItems(2);
    sql("ALTER TABLE MODELOS ADD COLUMN TIPO TEXT; UPDATE MODELOS SET TIPO = 'Produto';");
    // As the pallet-model list does: a blank row first, for no model.
    modelos->close();
    modelos->setSql(
        "select null ID_MODELO, '' DESCRICAO, '' TIPO from DUAL union "
        "select ID_MODELO, DESCRICAO, TIPO from MODELOS order by 1");
    modelos->open();
    grid->addColumn("c1", "NAME", "Produto", 200);
    GridColumn* modelo = grid->addColumn("view_DerivadosMODELO", "ID_MODELO", "Modelo Pallet", 110);
    modelo->setLookup(modelosSource, "ID_MODELO", "DESCRICAO");
    modelo->lookupListColumns = {{"DESCRICAO", "Descrição"}, {"ID_MODELO", "ID"}, {"TIPO", "Tipo"}};
    grid->addColumn("c3", "PERC", "Percentual", 80);
    grid->setDataSource(itemsSource);
    openItems();
    window->show();
    pump();
    const QModelIndex cell = grid->model()->index(0, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    pump();
    auto* combo = grid->findChild<QComboBox*>("view_DerivadosMODELO_Editor");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);  // the blank row is no choice
    EXPECT_EQ(combo->itemText(0), "PALLET PBR");
    ASSERT_EQ(combo->model()->columnCount(), 3);
    EXPECT_EQ(combo->model()->headerData(0, Qt::Horizontal).toString(), "Descrição");
    EXPECT_EQ(combo->model()->headerData(2, Qt::Horizontal).toString(), "Tipo");
    EXPECT_EQ(combo->model()->index(1, 2).data().toString(), "Produto");
    EXPECT_EQ(combo->currentText(), "PALLET CHEP");  // the cell's value
    // The editor stays inside its cell.
    const QRect cellRect = grid->visualRect(cell);
    EXPECT_LE(combo->geometry().width(), cellRect.width());
    EXPECT_GE(combo->geometry().left(), cellRect.left());
    // Picking stores the key.
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    pump();
    EXPECT_EQ(items->fieldByName("ID_MODELO").asInteger(), 1);
}

TEST_F(GridLooks, TabLeavesTheGridForTheNextControl) {
    fillItems(3);
    designedList();
    openItems();
    window->show();
    window->activateWindow();
    pump();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(grid, &tab);
    pump();
    EXPECT_EQ(QApplication::focusWidget(), after);
    grid->setFocus();
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(grid, &back);
    pump();
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// On a row drawn in the selection's colour, the cell that holds the focus
// still stands out, and only while the grid has the focus.
TEST_F(GridLooks, TheFocusedCellStandsOutOnTheSelectedRow) {
    fillItems(3);
    designedList();
    grid->setGridStyle(GridStyle::windowsStandard());
    openItems();
    window->show();
    window->activateWindow();
    pump();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    pump();
    ASSERT_TRUE(grid->hasFocus());
    const QColor selection = grid->gridStyle().selection;
    auto middleOf = [&](int column) {
        const QImage shot = grid->viewport()->grab().toImage();
        return shot.pixelColor(grid->visualRect(grid->model()->index(1, column)).center());
    };
    EXPECT_EQ(middleOf(0), selection);  // the rest of the row
    EXPECT_NE(middleOf(1), selection);
    before->setFocus();
    pump();
    EXPECT_EQ(middleOf(1), selection);
}

TEST_F(GridLooks, FittingToContentGivesTheSpareWidthToTheWidestText) {
    fillItems(30);
    sql("UPDATE ITEMS SET NAME = 'PALETA SUINA C/ OSSO RESF. PECA ' || ID");
    grid->addColumn("c1", "ID", "Sequencial", 64);
    grid->addColumn("c2", "PERC", "Código", 64);
    grid->addColumn("c3", "NAME", "Descrição", 64);
    grid->setColumnsFitContent(true);
    grid->setDataSource(itemsSource);
    openItems();
    window->show();
    pump();
    const std::vector<int> s = sections();
    const QFontMetrics fm(grid->font());
    EXPECT_GE(s[2], fm.horizontalAdvance("PALETA SUINA C/ OSSO RESF. PECA 30"));
    EXPECT_LT(s[0], 120);  // numbers stay narrow
    EXPECT_EQ(sum(s), grid->viewport()->width());
}

}  // namespace
}  // namespace korva::widgets::test
