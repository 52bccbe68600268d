// The multi-select search dialog over the demo plant's products, through its
// window: what Open returns in both modes, the ticks and their buttons, the
// active/inactive strip, and the parameters' reset after every use.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "korva/search/pesquisa_global5_report.h"
#include "korva/widgets/application.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "plant_fixture.h"

using korva::search::TF_PesquisaGlobal5Report;
using List = std::optional<std::vector<std::string>>;

namespace {

// Products 20 to 26: six active, 23 inactive.
constexpr const char* kMulti =
    "SELECT 0 SEL, P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.ATIVO FROM KORVA_VEN.PRODUTO P "
    "WHERE P.SEQUENCIAL_PRODUTO BETWEEN 20 AND 26";
// There is no SEL column here, as single mode has no ticks to keep. Field numbers agree between
// the two SELECTs all the same: field 1 is SEQUENCIAL_PRODUTO in kMulti too, where SEL stands
// before it and isn't counted.
constexpr const char* kSingle =
    "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.ATIVO FROM KORVA_VEN.PRODUTO P "
    "WHERE P.SEQUENCIAL_PRODUTO BETWEEN 20 AND 26";
constexpr const char* kAtivoMessage = "Informe uma das situações, \"Ativo\" ou \"Inativo\" !";

// Open blocks until the dialog closes, so a test hands its clicks to open() as a callback and
// checks the returned list afterwards. Exceptions and messages are collected in vectors, where a
// test can assert that none came.
class MultiSelect : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // Both handlers are installed before the dialog is created, so that whatever it reports
        // from then on is recorded.
        korva::widgets::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors.emplace_back(e.what()); });
        korva::widgets::setMessageResponder(
            [this](const korva::widgets::MessageRequest& r) -> std::optional<korva::widgets::MsgButton> {
                messages.push_back(r.text.toStdString());
                // The answer is given at once, so no message waits for a user and stalls the run.
                return korva::widgets::MsgButton::OK;
            });
        dlg = korva::search::createF_PesquisaGlobal5Report();
    }
    void TearDown() override {
        // The dialog goes first, while the handlers still stand. They capture this fixture and
        // write to its vectors, so they must be dropped before it is destroyed, or a later call
        // would write to freed memory.
        dlg->free();
        korva::widgets::setMessageResponder(nullptr);
        korva::widgets::Application::instance().setExceptionHandler(nullptr);
        PlantTest::TearDown();
    }

    // Opens with SQL in the mode asked; WHILE_SHOWN runs with the dialog up
    // (when it is still up: a single row closes it at once).
    List open(const std::string& sql, bool multi, std::function<void()> whileShown, int resultField = 1) {
        // These are set again on each call because the parameters return to their defaults after a
        // use. A field not set here, such as DefaultField, can be given by the test before the
        // call.
        dlg->parametrosPesquisa.Sql = sql;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        dlg->parametrosPesquisa.ResultField = resultField;
        // After the dialog's first locate, which may close it: a second turn
        // of the loop. The timer goes with this call.
        QTimer shown;
        shown.setSingleShot(true);
        int turn = 0;
        QObject::connect(&shown, &QTimer::timeout, [&] {
            // The first timeout re-arms the timer and the second does the work. The lambda refers
            // to locals of open(), which stay alive because Open has not returned while its loop
            // delivers the timeouts.
            if (turn++ == 0) {
                shown.start(0);
                return;
            }
            // When a single row has closed the dialog the callback is skipped, and shownRows keeps
            // its -1.
            if (!dlg->isVisible()) return;
            shownRows = static_cast<int>(rows());
            // Qt does not support exceptions thrown out of a slot, hence the guard around the
            // test's own code.
            korva::widgets::runGuarded(whileShown);
            // A callback that leaves the dialog up would keep Open from returning and hang the
            // run, so it is reported as a failure and the dialog cancelled.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dlg->B_CancelaClick();
            }
        });
        // The timer must be started before Open, which blocks.
        shown.start(0);
        return dlg->Open();
    }
    // A closed query counts as 0 rows, the same as an open one that found nothing.
    std::size_t rows() { return dlg->Query->query().active() ? dlg->Query->query().recordCount() : 0; }
    // The tick goes through the grid's cell editing and leaves ROW as the current row. Rows count
    // from 0 over those listed: with 23 left out, row 3 is product 24 and row 4 is 25.
    void tick(int row, bool on) {
        dlg->cxGrid1DBTableView1->setGridRow(row);
        dlg->cxGrid1DBTableView1->editGridCell("grdColunSelecionado", on ? "1" : "0");
    }
    // Reads the ticks from the query's rows in list order, not from the grid. SEL has to be the
    // first column, as it is in kMulti.
    std::vector<std::int64_t> sels() {
        auto& q = dlg->Query->query();
        std::vector<std::int64_t> out;
        for (std::size_t i = 0; q.rowExists(i); ++i) out.push_back(q.row(i).values.at(0).toInt());
        return out;
    }

    TF_PesquisaGlobal5Report* dlg = nullptr;
    std::vector<std::string> errors, messages;
    // -1 means that the callback has not run, since 0 would be a real row count.
    int shownRows = -1;
};

TEST_F(MultiSelect, OpensOnTheActiveRowsAndReturnsTheTicked) {
    const List list = open(kMulti, true, [&] {
        EXPECT_TRUE(dlg->pnlAtivo->isVisible());
        EXPECT_TRUE(dlg->pnlMultiplasSelecao->isVisible());
        EXPECT_EQ(rows(), 6u);  // the inactive 23 is left out
        tick(0, true);
        tick(2, true);
        dlg->B_OK->click();
    });
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"20", "22"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MultiSelect, SeveralRowsNoneTickedGiveAnEmptyList) {
    const List list = open(kMulti, true, [&] { dlg->B_OK->click(); });
    ASSERT_TRUE(list);
    // OK with nothing ticked gives a list that holds nothing, which differs from Cancel, where
    // there is no list at all.
    EXPECT_TRUE(list->empty());
}

TEST_F(MultiSelect, OneRowReturnsAlthoughNeverTicked) {
    // The extra condition continues kMulti's WHERE and leaves product 21 alone. The callback is
    // empty because it is not expected to run.
    const List list = open(std::string(kMulti) + " AND P.SEQUENCIAL_PRODUTO = 21", true, [] {});
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, std::vector<std::string>{"21"});
    EXPECT_EQ(shownRows, -1);  // closed while showing
}

TEST_F(MultiSelect, DoubleClickTicksAndConfirms) {
    const List list = open(kMulti, true, [&] {
        tick(1, true);
        // Row 4 has no tick yet. Activating it adds product 25 to the 21 ticked before, and the
        // result follows the list's order.
        dlg->cxGrid1DBTableView1->setGridRow(4);
        dlg->cxGrid1DBTableView1->activateGridRow();
    });
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"21", "25"}));
}

TEST_F(MultiSelect, TickButtonsKeepTheCurrentRow) {
    open(kMulti, true, [&] {
        tick(0, true);
        tick(2, true);
        dlg->cxGrid1DBTableView1->setGridRow(1);
        dlg->b_InverterSelecao->click();
        // Ticks on rows 0 and 2 turn into ticks on rows 1, 3, 4 and 5. The current row was moved
        // to 1 beforehand, so a button that walked the rows without coming back would show.
        EXPECT_EQ(sels(), (std::vector<std::int64_t>{0, 1, 0, 1, 1, 1}));
        EXPECT_EQ(dlg->cxGrid1DBTableView1->gridCurrentRow(), 1);
        dlg->b_SelecionarTodos->click();
        EXPECT_EQ(sels(), (std::vector<std::int64_t>(6, 1)));
        dlg->b_DesmarcarTodos->click();
        EXPECT_EQ(sels(), (std::vector<std::int64_t>(6, 0)));
        EXPECT_EQ(dlg->cxGrid1DBTableView1->gridCurrentRow(), 1);
        dlg->B_Cancela->click();
    });
    // Ticks are never written anywhere.
    EXPECT_EQ(hostQuery("select count(*) from KORVA_VEN.PRODUTO where SEQUENCIAL_PRODUTO between 20 and 26"), "7");
}

TEST_F(MultiSelect, ActiveAndInactiveStrip) {
    open(kMulti, true, [&] {
        dlg->chkInativos->click();  // both: no condition
        EXPECT_EQ(rows(), 7u);
        // Inactive rows in red, the others black (product 23 is the fourth row).
        dlg->cxGrid1DBTableView1->setGridRow(0);
        // OnCellColors answers through its reference arguments. Text starts black, so a row that
        // it leaves alone comes back black.
        auto textColour = [&](int row) {
            QColor background = Qt::white, text = Qt::black;
            dlg->cxGrid1DBTableView1->OnCellColors(row, *dlg->cxGrid1DBTableView1->columns()[1], background, text);
            return text;
        };
        EXPECT_EQ(textColour(3), QColor(Qt::red));
        EXPECT_EQ(textColour(2), QColor(Qt::black));
        // The active box was ticked from the start, so this click clears it and leaves product 23
        // alone in the list.
        dlg->chkAtivos->click();  // only the inactive
        EXPECT_EQ(rows(), 1u);
        dlg->chkInativos->click();  // neither: the message, the list as it was
        EXPECT_EQ(messages, std::vector<std::string>{kAtivoMessage});
        EXPECT_EQ(rows(), 1u);
        dlg->B_Cancela->click();
    });
}

TEST_F(MultiSelect, NoMessageBeforeTheListAfterAUseEndedOnInactiveOnly) {
    open(kMulti, true, [&] {
        dlg->chkInativos->click();
        dlg->chkAtivos->click();
        dlg->B_Cancela->click();
    });
    const List list = open(kMulti, true, [&] {
        EXPECT_TRUE(dlg->chkAtivos->isChecked());
        EXPECT_FALSE(dlg->chkInativos->isChecked());
        EXPECT_EQ(rows(), 6u);
        dlg->B_OK->click();
    });
    // The vector is not cleared between the two uses, so this covers the first one and the return
    // to the active rows as well.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(list);
}

TEST_F(MultiSelect, FieldListOffersNeitherSelNorTheActiveColumn) {
    // Set here because open() does not touch it. The default is 2, so finding SEQUENCIAL_PRODUTO
    // chosen below shows that the 1 was used.
    dlg->parametrosPesquisa.DefaultField = 1;
    open(kMulti, true, [&] {
        QStringList offered;
        for (int i = 0; i < dlg->ComboBox1->count(); ++i) offered << dlg->ComboBox1->itemText(i);
        EXPECT_EQ(offered, (QStringList{"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO"}));
        EXPECT_EQ(dlg->ComboBox1->currentText(), "SEQUENCIAL_PRODUTO");
        EXPECT_FALSE(dlg->grdAtivo->visible());
        dlg->B_Cancela->click();
    });
}

TEST_F(MultiSelect, SingleModeReturnsTheCurrentRow) {
    const List list = open(
        kSingle, false,
        [&] {
            EXPECT_FALSE(dlg->pnlMultiplasSelecao->isVisible());
            EXPECT_FALSE(dlg->grdColunSelecionado->visible());
            // The inactive 23 is left out in single mode too, so row 3 is product 24. The 3 passed
            // as the result field picks DESCRICAO, the third column of kSingle.
            dlg->cxGrid1DBTableView1->setGridRow(3);
            dlg->B_OK->click();
        },
        3);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front(), hostQuery("select DESCRICAO from KORVA_VEN.PRODUTO where SEQUENCIAL_PRODUTO = 24"));
}

TEST_F(MultiSelect, WordSearchNarrowsTheList) {
    const List list = open(kSingle, false, [&] {
        dlg->ComboBox1->setCurrentText("CODIGO_PRODUTO");
        // This operator compares the end of the code, so 25 leaves one row, and Open returns
        // without a click on OK.
        dlg->ComboBox2->setCurrentText("Finalizado");
        dlg->Word_Search->setText("25");
        dlg->B_Localiza->click();  // one row: confirmed at once
    });
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, std::vector<std::string>{"25"});
}

TEST_F(MultiSelect, CancelGivesNothingAndResetsTheParameters) {
    // Values other than the defaults go in, so that a reset can be seen: DefaultField has to go
    // from 1 to 2, and ResultField from the 2 passed below to 1.
    dlg->parametrosPesquisa.DefaultField = 1;
    dlg->parametrosPesquisa.nomeCampoAtivo = "ATIVO";
    const List list = open(
        kMulti, true, [&] { dlg->B_Cancela->click(); }, 2);
    EXPECT_FALSE(list);
    const auto& p = dlg->parametrosPesquisa;
    EXPECT_TRUE(p.Sql.empty());
    EXPECT_EQ(p.ResultField, 1);
    EXPECT_EQ(p.DefaultField, 2);
    EXPECT_EQ(p.DefaultOperator, 3);
    EXPECT_TRUE(p.nomeCampoAtivo.empty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

TEST_F(MultiSelect, AWordInactiveInTheTextDoesNotTurnTheStripOn) {
    // The SELECT mentions INATIVO but has no ATIVO column: no strip, and the
    // list opens.
    const List list = open(
        "SELECT P.SEQUENCIAL_PRODUTO, P.DESCRICAO, 'INATIVO' SITUACAO FROM KORVA_VEN.PRODUTO P "
        "WHERE P.SEQUENCIAL_PRODUTO BETWEEN 20 AND 26",
        false, [&] {
            EXPECT_FALSE(dlg->pnlAtivo->isVisible());
            // Without the strip there is no condition on the active column, so 23 is listed with
            // the other six.
            EXPECT_EQ(rows(), 7u);
            dlg->B_OK->click();
        });
    EXPECT_TRUE(list);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MultiSelect, SelectsThatCannotShowGiveNothingSilently) {
    EXPECT_FALSE(open("SELECT * FROM NAO_EXISTE", false, [] {}));
    // This SELECT names no missing table but has eleven columns. It ends like the one above: no
    // list, no message and no exception.
    EXPECT_FALSE(open("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K FROM DUAL", false, [] {}));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
