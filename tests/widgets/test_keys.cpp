// The keyboard a Windows-era ERP user expects: pages turned from anywhere in
// a page control, Shift+F10 for the context menu, a radio group entered on
// its checked item, tool-bar captions whole with their accelerators.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/form.h"
#include "korva/widgets/radio_group.h"
#include "support.h"

namespace korva::widgets {
namespace {

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        form = Application::instance().createForm<Form>();
        auto* layout = new QVBoxLayout(form);
        edit = form->make<QLineEdit>(nullptr, "edtDescricao");
        group = form->make<RadioGroup>(nullptr, "RGFormaPesagem");
        group->setItems({"Balança", "Virtual na Saída", "Totalmente Virtual"}, 3);
        group->setItemIndex(1);
        pages = form->make<QTabWidget>(nullptr, "PageControl1");
        for (const char* name : {"grd_Origem", "grd_Derivados"}) {
            auto* page = new QWidget;
            auto* pl = new QVBoxLayout(page);
            auto* grid = new GridView(page);
            grid->setObjectName(name);
            grid->addColumn(QString(name) + "C", "X", "X", 60);
            pl->addWidget(grid);
            grids.push_back(grid);
            pages->addTab(page, name);
        }
        check = form->make<QCheckBox>(nullptr, "cbInserirLeituraEtiquetaIrma");
        layout->addWidget(edit);
        layout->addWidget(group);
        layout->addWidget(check);
        layout->addWidget(pages);
        // As the editor does: its tab order puts the page control last,
        // so the pages' own controls are not next to their page in the chain.
        form->setTabOrder({edit, group, check, pages});
        form->resize(500, 400);
        form->showForm();
        test::pump();
    }
    void TearDown() override { delete form; }
    void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &e);
        test::pump();
    }

    Form* form = nullptr;
    QLineEdit* edit = nullptr;
    RadioGroup* group = nullptr;
    QCheckBox* check = nullptr;
    QTabWidget* pages = nullptr;
    std::vector<GridView*> grids;
};

TEST_F(Keys, PagesTurnFromAnywhereInsideThePageControl) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    };
    const Case cases[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+Tab wraps", Qt::Key_Tab, Qt::ControlModifier, 0},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 0},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
    };
    grids[0]->setFocus();
    for (const Case& c : cases) {
        press(QApplication::focusWidget(), c.key, c.mods);
        EXPECT_EQ(pages->currentIndex(), c.page) << c.name;
        // The focus goes with the page: the next key works on the page shown.
        EXPECT_EQ(QApplication::focusWidget(), grids[static_cast<std::size_t>(c.page)]) << c.name;
    }
    // Outside the page control the keys are left alone.
    edit->setFocus();
    press(edit, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST_F(Keys, ShiftF10OpensTheFocusedControlsContextMenu) {
    auto* menu = form->make<PopupMenu>(nullptr, "PopupMenu2");
    menu->addItem("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert), [] {});
    menu->attachTo(grids[0]);
    grids[0]->setFocus();
    bool shown = false;
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        shown = true;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    press(grids[0], Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(shown);
}

TEST_F(Keys, EnteringARadioGroupLandsOnTheCheckedItemWithAFocusMark) {
    edit->setFocus();
    form->selectNext();  // what Enter and Tab do
    test::pump();
    EXPECT_EQ(QApplication::focusWidget(), group->itemButton(1));
    EXPECT_TRUE(form->testAttribute(Qt::WA_KeyboardFocusChange));
    // And on out of it, to the next control in the window's tab order.
    press(group->itemButton(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), check);
    // Inside the group the arrows still move between the items.
    group->itemButton(1)->setFocus(Qt::TabFocusReason);
    group->itemButton(2)->setFocus(Qt::OtherFocusReason);
    test::pump();
    EXPECT_EQ(QApplication::focusWidget(), group->itemButton(2));
}

TEST_F(Keys, ToolButtonCaptionsFitBelowTheirGlyph) {
    ToolBar bar(form);
    ToolButton* print = bar.addButton("B_Print", "&Imprime", "Imprime relatório de conferência");
    print->setGlyph(printerGlyph());
    const QFontMetrics fm(print->font());
    // The glyph (at least 8 px) and a whole line of text, descenders included.
    EXPECT_GE(print->sizeHint().height(), fm.height() + 9);
    EXPECT_GE(print->sizeHint().width(), fm.horizontalAdvance("Imprime"));
    EXPECT_FALSE(printerGlyph().isNull());
}

// A standard glyph is decoded only when painted, and paints what the
// style's own icon paints at the tool bars' size, disabled included.
TEST_F(Keys, StandardGlyphsPaintAsTheStylesIcons) {
    for (QStyle::StandardPixmap which : {QStyle::SP_FileIcon, QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon}) {
        const QIcon glyph = standardGlyph(which);
        const QIcon style = QApplication::style()->standardIcon(which);
        EXPECT_FALSE(glyph.isNull()) << which;
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage ours = glyph.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage theirs = style.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(ours.size(), QSize(16, 16)) << which;
            EXPECT_EQ(ours, theirs) << which << " mode " << mode;
        }
    }
}

}  // namespace
}  // namespace korva::widgets
