// The control grid under the filter builder's criteria, driven by the keys a
// person uses: Tab across a row and on to the next, arrows between rows,
// Ins and Ctrl+Del, and more rows than the eight panels show.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollBar>

#include "filter_fixture.h"

using korva::search::TF_FiltroGlobal2;

namespace {

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QKeyEvent down(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(to, &down);
}

QWidget* focused() { return QApplication::focusWidget(); }

class ControlGridKeys : public FilterTest {
protected:
    // Shows the dialog with N criteria rows whose VALOR1 is "V0".."Vn-1".
    void withRows(int n, std::function<void(TF_FiltroGlobal2&)> body) {
        filter([&](TF_FiltroGlobal2& d) {
            auto& c = d.Q_Criterio->query();
            for (int i = 0; i < n; ++i) {
                c.append();
                c.fieldByName("VALOR1").setAsString("V" + std::to_string(i));
                c.post();
            }
            c.first();
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            d.DBComboBox3->setFocus();
            body(d);
            d.B_Cancela->click();
        });
    }
    static int row(TF_FiltroGlobal2& d) { return d.DBCtrlGrid1->gridCurrentRow(); }
};

TEST_F(ControlGridKeys, TabGoesThroughTheRowAndOnToTheNext) {
    withRows(2, [&](TF_FiltroGlobal2& d) {
        // Value 2 takes no text unless the operator is ENTRE; it is still a stop.
        const std::vector<QWidget*> order = {d.DBComboBox1, d.DBComboBox2, d.DBEdit1, d.DBEdit2};
        for (QWidget* next : order) {
            key(&d, Qt::Key_Tab);
            EXPECT_EQ(focused(), next) << next->objectName().toStdString();
        }
        key(&d, Qt::Key_Tab);
        EXPECT_EQ(row(d), 1);
        EXPECT_EQ(focused(), d.DBComboBox3);
        EXPECT_EQ(d.DBEdit1->text(), "V1");
        key(&d, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(row(d), 0);
        EXPECT_EQ(focused(), d.DBEdit2);
    });
}

TEST_F(ControlGridKeys, ArrowsMoveBetweenRowsKeepingTheColumn) {
    withRows(3, [&](TF_FiltroGlobal2& d) {
        d.DBEdit1->setFocus();
        key(&d, Qt::Key_Down);
        key(&d, Qt::Key_Down);
        EXPECT_EQ(row(d), 2);
        EXPECT_EQ(focused(), d.DBEdit1);
        EXPECT_EQ(d.DBEdit1->text(), "V2");
        key(&d, Qt::Key_Down);  // stays on the last row
        EXPECT_EQ(row(d), 2);
        key(&d, Qt::Key_Up);
        EXPECT_EQ(row(d), 1);
    });
}

TEST_F(ControlGridKeys, InsAddsBeforeTheCurrentRowAndCtrlDelDeletes) {
    withRows(2, [&](TF_FiltroGlobal2& d) {
        key(&d, Qt::Key_Down);
        key(&d, Qt::Key_Insert);
        EXPECT_EQ(d.DBCtrlGrid1->gridRowCount(), 3);
        EXPECT_EQ(row(d), 1);
        // The new row's defaults.
        EXPECT_EQ(d.DBComboBox3->currentText(), "E");
        EXPECT_EQ(d.DBComboBox2->currentText(), "IGUAL");
        EXPECT_EQ(d.DBComboBox1->currentText(), "SEQUENCIAL_PRODUTO");
        EXPECT_EQ(d.DBEdit1->text(), "");
        key(&d, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(messages.empty());  // no question
        EXPECT_EQ(d.DBCtrlGrid1->gridRowCount(), 2);
        key(&d, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(d.DBCtrlGrid1->gridRowCount(), 1);
        EXPECT_EQ(d.DBEdit1->text(), "V0");
    });
}

TEST_F(ControlGridKeys, MoreRowsThanPanelsScroll) {
    withRows(12, [&](TF_FiltroGlobal2& d) {
        EXPECT_EQ(d.DBCtrlGrid1->rowCount(), 8);
        d.DBEdit1->setFocus();
        for (int i = 0; i < 10; ++i) key(&d, Qt::Key_Down);
        EXPECT_EQ(row(d), 10);
        EXPECT_EQ(d.DBCtrlGrid1->topRow(), 3);
        EXPECT_EQ(d.DBCtrlGrid1->currentPanel(), 7);
        EXPECT_EQ(d.DBEdit1->text(), "V10");
        d.DBCtrlGrid1->setGridRow(0);
        EXPECT_EQ(d.DBCtrlGrid1->topRow(), 0);
        EXPECT_EQ(d.DBEdit1->text(), "V0");
        EXPECT_EQ(d.DBCtrlGrid1->findChild<QScrollBar*>("ScrollBar")->maximum(), 11);
    });
}

TEST_F(ControlGridKeys, ValueEditorsFollowTheOperator) {
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "SEQUENCIAL_PRODUTO", "ENTRE", "1", "2");
        addRow(d, "DESCRICAO", "NULO", "");
        // On the NULO row nothing is typed; moving to the ENTRE row by the
        // keyboard opens both values.
        EXPECT_TRUE(d.DBEdit1->isReadOnly());
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        d.DBComboBox3->setFocus();
        key(&d, Qt::Key_Down);
        EXPECT_EQ(d.DBComboBox2->currentText(), "ENTRE");
        EXPECT_FALSE(d.DBEdit1->isReadOnly());
        EXPECT_FALSE(d.DBEdit2->isReadOnly());
        // A change of operator clears the values it does not use.
        d.DBCtrlGrid1->editGridCell("DBComboBox2", "IGUAL");
        EXPECT_EQ(d.DBEdit2->text(), "");
        EXPECT_EQ(d.DBEdit1->text(), "1");
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        d.DBCtrlGrid1->editGridCell("DBComboBox2", "NULO");
        EXPECT_EQ(d.DBEdit1->text(), "");
        // Widths: forty characters of value.
        EXPECT_EQ(d.DBEdit1->maxLength(), 40);
        EXPECT_EQ(d.DBEdit2->maxLength(), 40);
        d.B_Cancela->click();
    });
}

}  // namespace
