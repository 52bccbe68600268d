/*
 * Checks that data-aware controls and a grid sharing one data source stay in step with the query
 * behind them. The fixture puts a text, an edit, a check box, a radio group and a grid over three
 * ITEMS rows on one form. The tests then scroll the query, change fields as a user or from code,
 * and run a script against the form while it is modal. Expected values come from fillItems'
 * formulas.
 */
#include <QKeyEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "../support.h"
#include "data_fixture.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/form.h"
#include "korva/widgets/script/script_runner.h"

namespace korva::widgets::test {
namespace {

// A small editor over ITEMS: the master fields in data-aware controls and the
// same rows in a grid, driven the way a user (or a script) does.
class DataControls : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        fillItems(3);
        openItems();
        form = Application::instance().createForm<Form>();
        form->setObjectName("F_Editor");
        auto* box = new QVBoxLayout(form);
        code = form->make<DBText>(nullptr, "txtCodigo");
        code->bind(itemsSource, "ID");
        name = form->make<DBEdit>(nullptr, "edtDescricao");
        name->setUpperCase(true);
        name->bind(itemsSource, "NAME");
        pallet = form->make<DBCheckBox>(nullptr, "cbPaletizar");
        pallet->bind(itemsSource, "PALETIZAR");
        mode = form->make<DBRadioGroup>(nullptr, "RGModelo");
        mode->setItems({"Nenhum", "PBR", "CHEP"}, 3);
        // Values pair with the captions by position, so a row with ID_MODELO 2 selects index 2,
        // "CHEP".
        mode->setValues({"0", "1", "2"});
        mode->bind(itemsSource, "ID_MODELO");
        grid = form->make<GridView>(nullptr, "grd_Itens");
        grid->addColumn("view_ItensNAME", "NAME", "Produto", 150);
        grid->addColumn("view_ItensPALETIZAR", "PALETIZAR", "Paletizar", 60)->setCheckBox();
        grid->setDataSource(itemsSource);
        for (QWidget* w : std::initializer_list<QWidget*>{code, name, pallet, mode, grid}) box->addWidget(w);
        form->resize(400, 400);
    }
    void TearDown() override {
        // The controls are bound to itemsSource, which the base TearDown deletes, so the form goes
        // first.
        delete form;
        DataFixture::TearDown();
    }
    // Sends the key presses straight to the widget. Qt's key codes for letters are those of the
    // capitals, hence toUpper for the code, while the text keeps the case as typed.
    void type(QWidget* w, const QString& text) {
        for (QChar ch : text) {
            QKeyEvent e(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &e);
        }
    }

    Form* form = nullptr;
    DBText* code = nullptr;
    DBEdit* name = nullptr;
    DBCheckBox* pallet = nullptr;
    DBRadioGroup* mode = nullptr;
    GridView* grid = nullptr;
};

TEST_F(DataControls, ShowTheCurrentRecordAndFollowScrolling) {
    EXPECT_EQ(code->text(), "1");
    EXPECT_EQ(name->text(), "ITEM 1");
    // Row 1 is odd: PALETIZAR 1 and model 2. Row 2 below is even: unticked, and model 1.
    EXPECT_TRUE(pallet->isChecked());
    EXPECT_EQ(mode->itemIndex(), 2);
    items->next();
    EXPECT_EQ(code->text(), "2");
    EXPECT_FALSE(pallet->isChecked());
    EXPECT_EQ(mode->itemIndex(), 1);
}

TEST_F(DataControls, UserChangesGoIntoTheFieldsThroughEditState) {
    name->setFocus();
    // With the old text selected, the first key replaces "ITEM 1" instead of adding to it.
    name->selectAll();
    type(name, "mix a");
    EXPECT_EQ(items->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(name->text(), "MIX A");
    // Hands the edit's text to the field directly, with no need to move the focus away.
    name->updateRecord();
    EXPECT_EQ(items->fieldByName("NAME").asString(), "MIX A");
    pallet->click();
    EXPECT_EQ(items->fieldByName("PALETIZAR").asString(), "0");
    int edits = 0, clicks = 0;
    mode->OnEditing = [&] { ++edits; };
    mode->OnClick = [&] { ++clicks; };
    // Picks as a user would: index 0 stores its value "0", and each event fires once.
    mode->selectItem(0);
    EXPECT_EQ(items->fieldByName("ID_MODELO").asString(), "0");
    EXPECT_EQ(std::make_pair(edits, clicks), std::make_pair(1, 1));
    mode->setItemIndex(2);  // from code: the field follows, no events
    EXPECT_EQ(items->fieldByName("ID_MODELO").asString(), "2");
    EXPECT_EQ(clicks, 1);
    // Nothing was posted since the first key, so one cancel takes back the name, the tick and the
    // model together.
    items->cancel();
    EXPECT_EQ(name->text(), "ITEM 1");
    EXPECT_TRUE(pallet->isChecked());
}

TEST_F(DataControls, AScriptDrivesControlsAndGrid) {
    script::ScriptRunner runner;
    runner.settleTime = std::chrono::milliseconds(300);
    // Started before the form is shown, because showModal does not return until the form closes;
    // the script's first line waits for F_Editor. Grid rows count from 0, so row 2 is the record
    // with ID 3, whose PALETIZAR starts at 1: the cell command clears it and the later click ticks
    // it again. Columns answer to their caption or their name.
    runner.start(R"(wait F_Editor
expect F_Editor.grd_Itens rowcount 3
row F_Editor.grd_Itens 2
expect F_Editor.txtCodigo text 3
expect F_Editor.grd_Itens cell:Produto "ITEM 3"
cell F_Editor.grd_Itens Paletizar 0
expect F_Editor.cbPaletizar checked false
type F_Editor.edtDescricao "novo nome"
select F_Editor.RGModelo 0
expect F_Editor.grd_Itens cell:view_ItensNAME "NOVO NOME"
expect F_Editor.view_ItensPALETIZAR caption Paletizar
click F_Editor.cbPaletizar
expect F_Editor.grd_Itens cell:Paletizar 1
)");
    // Closing the form is what lets showModal return; it must be set before the modal loop begins.
    runner.onFinished = [this](const script::Result&) { form->closeForm(); };
    form->showModal();
    while (runner.running()) pump(1);
    EXPECT_TRUE(runner.result().ok) << runner.result().text();
    // The query is still on the script's row, and the edit's upper-casing has reached the field.
    EXPECT_EQ(items->fieldByName("NAME").asString(), "NOVO NOME");
}

}  // namespace
}  // namespace korva::widgets::test
