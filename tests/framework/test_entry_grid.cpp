/*
 * Opens a browse form against a database and checks what the user meets there: which buttons and
 * menu items are enabled, which SQL lines the list holds after a title click, and what reaches the
 * print and filter callbacks. The tests click, press keys or call the form's handlers, then read
 * the form, the list and the collected errors. Whatever shapes the opening, such as rights, table
 * contents or language, is set before the form is shown. Printing and filtering go through
 * callbacks stored on the form, which the tests replace with lambdas or clear.
 */
#include <QAction>
#include <QHeaderView>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "korva/dataset/errors.h"
#include "korva/framework/title_sort.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "screen_fixture.h"
#include "case_name.h"

namespace korva::framework::test {
namespace {

using korva::widgets::Language;

// Each flag is the expected state of a button and of its menu item together, so novo is checked on
// both B_Novo and Novo1.
struct RightsCase {
    const char* user;
    bool emptyList;
    bool novo, altera, exclui, print;
};

class BrowseRights : public ScreenTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(BrowseRights, ButtonsAndMenuFollowRightsAndList) {
    const RightsCase& c = GetParam();
    // The rows have to go before the form opens, so that it meets an empty list when its buttons
    // are set.
    if (c.emptyList) hostExec("delete from KORVA.TESTE_CADASTRO");
    F_TesteCadastro& b = open(c.user);
    EXPECT_EQ(b.B_Novo->isEnabled(), c.novo);
    EXPECT_EQ(b.B_Altera->isEnabled(), c.altera);
    EXPECT_EQ(b.B_Exclui->isEnabled(), c.exclui);
    EXPECT_EQ(b.B_Print->isEnabled(), c.print);
    EXPECT_EQ(b.Novo1->isEnabled(), c.novo);
    EXPECT_EQ(b.Altera1->isEnabled(), c.altera);
    EXPECT_EQ(b.Exclui1->isEnabled(), c.exclui);
    EXPECT_EQ(b.Imprime1->isEnabled(), c.print);
    EXPECT_TRUE(b.B_Filtro->isEnabled());
    EXPECT_TRUE(errors.empty());
}

// Altera stays enabled for CONSULTA, who gets neither Novo nor Exclui, and an unknown user ends up
// like CONSULTA. An empty list leaves at most Novo: ADMIN drops from four enabled buttons to one,
// CONSULTA from two to none.
INSTANTIATE_TEST_SUITE_P(Users, BrowseRights,
                         ::testing::Values(RightsCase{"ADMIN", false, true, true, true, true},
                                           RightsCase{"OPERADOR", false, true, true, false, true},
                                           RightsCase{"CONSULTA", false, false, true, false, true},
                                           RightsCase{"DESCONHECIDO", false, false, true, false, true},
                                           RightsCase{"ADMIN", true, true, false, false, false},
                                           RightsCase{"CONSULTA", true, false, false, false, false}),
                         [](const ::testing::TestParamInfo<RightsCase>& info) {
                             // ADMIN and CONSULTA occur twice, and googletest needs unique names
                             // within a suite, so the empty-list rows get a suffix.
                             return std::string(info.param.user) + (info.param.emptyList ? "_EmptyList" : "");
                         });

// The form is created by hand because the button must be hidden and disabled between creation and
// showing. ADMIN with a filled list would otherwise get B_Print enabled, so a disabled one proves
// that showing the form passed over the hidden button.
TEST_F(ScreenTest, HiddenButtonKeepsItsState) {
    signIn("ADMIN");
    browse = korva::widgets::Application::instance().createForm<F_TesteCadastro>();
    browse->B_Print->hide();
    browse->B_Print->setEnabled(false);
    browse->showForm();
    pump();
    EXPECT_FALSE(browse->B_Print->isEnabled());
    EXPECT_TRUE(browse->B_Altera->isEnabled());
}

TEST_F(ScreenTest, ClassicTitleClickTwiceGivesTheSameSql) {
    F_TesteCadastro& b = open("ADMIN");
    auto* column = b.grdClassico->column("DESCRICAO");
    // The order line carries no direction here, unlike the one from the table view handler.
    const std::vector<std::string> expected = {"select ID, DESCRICAO, VALOR", "from KORVA.TESTE_CADASTRO", kWhereMarker,
                                               kOrderByMarker, "ORDER BY \"DESCRICAO\""};
    // The second pass shows that the earlier order is replaced: had it been appended to, the list
    // would hold more than these five lines.
    for (int i = 0; i < 2; ++i) {
        b.CliqueTitulo(*column);
        EXPECT_EQ(list().sql(), expected);
    }
    ASSERT_TRUE(list().active());
    EXPECT_EQ(listed("DESCRICAO"), "CADASTRO DE TESTE A");
}

TEST_F(ScreenTest, TableViewTitleClickTogglesTheDirection) {
    F_TesteCadastro& b = open("ADMIN");
    auto* column = b.cxGridPrincipalDBTV->column("DESCRICAO");
    // The first click sorts ascending and each further click on the same column flips the
    // direction. The last ASC shows that it flips back instead of staying at DESC.
    for (const char* direction : {"ASC", "DESC", "ASC"}) {
        b.CliqueTituloCxGrid(*b.cxGridPrincipalDBTV, *column);
        EXPECT_EQ(list().sql().back(), std::string("ORDER BY \"DESCRICAO\" ") + direction);
        // Two lines of select, two markers and one order line make five, however often the title
        // is clicked.
        EXPECT_EQ(list().sql().size(), 5u);
        EXPECT_EQ(listed("DESCRICAO"), direction == std::string("ASC") ? "CADASTRO DE TESTE A" : "CADASTRO DE TESTE C");
    }
    // Another column starts ascending.
    b.CliqueTituloCxGrid(*b.cxGridPrincipalDBTV, *b.cxGridPrincipalDBTV->column("ID"));
    // The column before it was left at ASC, so a direction shared between columns would have
    // flipped to DESC here.
    EXPECT_EQ(list().sql().back(), "ORDER BY \"ID\" ASC");
}

TEST_F(ScreenTest, SortOnAFieldTheDatabaseRefusesLeavesTheListClosed) {
    F_TesteCadastro& b = open("ADMIN");
    auto* column = b.grdClassico->addColumn("grdClassicoNADA", "NAO_EXISTE", "Nada", 40);
    // Emitting the header's signal covers the connection to the form's handler as well, which a
    // direct call to CliqueTitulo would bypass.
    Q_EMIT b.grdClassico->horizontalHeader()->sectionClicked(column->index());  // the user's click
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(list().active());
    // The refused order is not rolled back: the SQL still ends with it although the list is
    // closed.
    EXPECT_EQ(list().sql().back(), "ORDER BY \"NAO_EXISTE\"");
    // Qt returns null only when no override cursor is set, so a busy cursor left behind by the
    // failed sort would show up here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The ampersands belong to the expected text, since Qt's text() returns the mnemonic marker too.
struct CaptionCase {
    Language language;
    const char *novo, *altera, *localiza, *sair, *listagem;
};

class BrowseCaptions : public ScreenTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(BrowseCaptions, FollowTheActiveLanguage) {
    const CaptionCase& c = GetParam();
    // The language is switched before the form exists, so the captions are checked as they come
    // out of opening it.
    korva::widgets::Application::instance().languages().setActive(c.language);
    F_TesteCadastro& b = open("ADMIN");
    EXPECT_EQ(b.B_Novo->text(), c.novo);
    EXPECT_EQ(b.Novo1->text(), c.novo);
    EXPECT_EQ(b.B_Altera->text(), c.altera);
    EXPECT_EQ(b.B_Localiza->text(), c.localiza);
    EXPECT_EQ(b.Sair1->text(), c.sair);
    EXPECT_EQ(b.B_Altera->toolTip(), "Altera o registro corrente");  // hints stay Portuguese
    EXPECT_EQ(b.B_Novo->toolTip(), "");                              // and this one is not shown

    // The listing is titled in the language too.
    QString title;
    b.PrintListing = [&](const ListingGrid&, const QString& t) { title = t; };
    // Printing needs a grid to hand over; without one the callback would not run and title would
    // stay empty.
    b.cxGridTV = b.cxGridPrincipalDBTV;
    b.B_Print->click();
    EXPECT_EQ(title, QString(c.listagem) + " Cadastro de Teste");
}

// The exit caption names the case because it differs in all three languages. It passes through
// caseName since googletest names may not contain an ampersand.
INSTANTIATE_TEST_SUITE_P(
    Languages, BrowseCaptions,
    ::testing::Values(CaptionCase{Language::Portuguese, "&Novo", "&Altera", "&Localiza", "&Sair", "Listagem"},
                      CaptionCase{Language::Spanish, "&Nuevo", "&Edita", "En&contra", "&Salir", "Listado"},
                      CaptionCase{Language::English, "&New", "&Edit", "&Find", "E&xit", "Report"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return korva::testsupport::caseName(info.param.sair); });

TEST_F(ScreenTest, PrintHandsTheFirstGridSetToTheListing) {
    F_TesteCadastro& b = open("ADMIN");
    std::vector<ListingGrid> printed;
    b.PrintListing = [&](const ListingGrid& g, const QString&) { printed.push_back(g); };
    b.B_Print->click();  // none set: nothing
    EXPECT_TRUE(printed.empty());
    // With only the banded view set, the menu item must pass that one on, although the pointer
    // comes from the plain table view.
    b.cxGridBandTV = b.cxGridPrincipalDBTV;
    b.Imprime1->trigger();
    // The banded view is still set at this point, so getting ClassicGrid next proves that Grid
    // takes precedence over cxGridBandTV.
    b.Grid = b.grdClassico;
    b.B_Print->click();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].kind, ListingGrid::Kind::BandedTableView);
    EXPECT_EQ(printed[1].kind, ListingGrid::Kind::ClassicGrid);
    EXPECT_EQ(printed[1].grid, b.grdClassico);

    b.PrintListing = nullptr;  // no listing generator installed: nothing happens
    b.B_Print->click();
    EXPECT_TRUE(errors.empty());
}

// Stands in for the filter builder: starts from the criteria it is given,
// adds one and accepts or cancels.
class FakeFilter : public FilterDialog {
public:
    // The dialog keeps a reference to seen, so the vector must outlive it; that lets the test
    // collect fields across several dialogs.
    FakeFilter(bool accept, std::vector<std::string>& seen) : accept_(accept), seen_(seen) {
        // The condition is never true, so the query yields no rows but still defines the five
        // columns that a criterion is stored in.
        criteria_.setSql(std::vector<std::string>{"select  rpad(' ',2) conector,", "rpad(' ',30) campo,",
                                                  "rpad(' ',15) operador,", "rpad(' ',40) valor1,",
                                                  "rpad(' ',40) valor2", "from dual", "where 1 = 0"});
        // The statement is nothing but an SQL comment, so it changes no table.
        update_.insertSQL = {"/* inserido para permitir inserir */"};
        criteria_.cachedUpdates = true;
        criteria_.updateObject = &update_;
    }
    korva::dataset::Query& Q_Criterio() override { return criteria_; }
    // Existing criteria are recorded before the new one is appended, so seen holds only what the
    // dialog was given. VALOR1 takes the running total: the three runs of the filter test write
    // "run 0", "run 1" and "run 2".
    void Filtro(korva::dataset::Query& mainTable) override {
        for (criteria_.first(); !criteria_.eof(); criteria_.next())
            seen_.push_back(criteria_.fieldByName("CAMPO").asString());
        criteria_.append();
        criteria_.fieldByName("CONECTOR").setAsString("E");
        criteria_.fieldByName("CAMPO").setAsString("DESCRICAO");
        criteria_.fieldByName("VALOR1").setAsString("run " + std::to_string(seen_.size()));
        criteria_.post();
        filtered_ = &mainTable;
    }
    // Accepting counts only once Filtro has run and stored the table it was given.
    bool OK() const override { return accept_ && filtered_; }

private:
    bool accept_;
    std::vector<std::string>& seen_;
    korva::dataset::Query criteria_{"Data_Base"};
    korva::dataset::UpdateSQL update_;
    korva::dataset::Query* filtered_ = nullptr;
};

TEST_F(ScreenTest, FilterKeepsTheAcceptedCriteriaOnly) {
    F_TesteCadastro& b = open("ADMIN");
    std::vector<std::string> seen;
    // One answer per dialog, taken in order by run; the factory is cleared before a fourth click
    // could index past the end.
    std::vector<bool> answers = {true, false, true};
    std::size_t run = 0;
    b.CreateFilterDialog = [&](TF_EntryGrid5&) { return std::make_unique<FakeFilter>(answers[run++], seen); };
    b.B_Filtro->click();   // accepted: one criterion kept
    b.Filtro1->trigger();  // cancelled: still one
    EXPECT_EQ(b.Q_Criterio_Filtro2->recordCount(), 1u);
    b.B_Filtro->click();  // starts from the one kept, accepted: two
    // The first dialog saw nothing, the second and third one criterion each. Had the cancelled one
    // been kept, the third would have seen two and seen would hold three entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"DESCRICAO", "DESCRICAO"}));
    EXPECT_EQ(b.Q_Criterio_Filtro2->recordCount(), 2u);
    EXPECT_EQ(b.Q_Criterio_Filtro2->fieldCount(), 5u);
    EXPECT_TRUE(errors.empty());

    b.closeForm();  // closing forgets the criteria
    EXPECT_FALSE(b.Q_Criterio_Filtro2->active());
    b.CreateFilterDialog = nullptr;  // no filter builder installed: nothing happens
    b.B_Filtro->click();
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreenTest, LocateLeavesNoControlFocused) {
    F_TesteCadastro& b = open("ADMIN");
    focusAndPress(b.grdClassico, Qt::Key_Down);
    // Makes sure there is a focus to lose, otherwise the check after the click would pass without
    // proving anything.
    ASSERT_NE(b.focusWidget(), nullptr);
    b.B_Localiza->click();
    EXPECT_EQ(b.focusWidget(), nullptr);
}

TEST_F(ScreenTest, EnterInAClassicGridWalksTheColumnsAndWraps) {
    F_TesteCadastro& b = open("ADMIN");
    // Starting at column 0, three presses go to 1, to 2 and back to 0, so the wrap happens on the
    // last press.
    b.grdClassico->setSelectedColumn(0);
    std::vector<int> columns;
    for (int i = 0; i < 3; ++i) {
        focusAndPress(b.grdClassico, Qt::Key_Return);
        columns.push_back(b.grdClassico->selectedColumn());
    }
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 0}));
}

TEST_F(ScreenTest, RightsThatCannotBeReadLeaveNothingButExit) {
    // The rights table goes away behind the ERP's back (its owner drops it).
    if (server) {
        // The table is dropped over a separate connection with the owner's URI, before the form
        // opens and needs the rights.
        PGconn* raw = PQconnectdb(server->ownerUri().c_str());
        PGresult* r = PQexec(raw, "DROP TABLE \"KORVA\".\"USUARIO_DIREITO\"");
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(raw);
        PQclear(r);
        PQfinish(raw);
    } else {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        // In SQLite the schema is part of the table name, joined by two underscores, where
        // PostgreSQL has a real schema.
        EXPECT_EQ(sqlite3_exec(raw, "DROP TABLE KORVA__USUARIO_DIREITO", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    F_TesteCadastro& b = open("ADMIN");
    // Stops the test unless there is exactly one error, which also makes reading errors[0] valid.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("USUARIO_DIREITO"), std::string::npos) << errors[0];
    EXPECT_FALSE(list().active());
    // Altera is included, although a user who merely lacks rights keeps it: a failed read is
    // stricter than an unknown user.
    for (auto* button : {b.B_Novo, b.B_Altera, b.B_Exclui, b.B_Print})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(b.B_Sair->isEnabled());
}

// Nobody signs in before the form is shown, so it has no user to take rights from and must fall
// back to denying them.
TEST_F(ScreenTest, ShowingWithoutSessionRowsGrantsNothing) {
    browse = korva::widgets::Application::instance().createForm<F_TesteCadastro>();
    browse->showForm();
    pump();
    EXPECT_FALSE(browse->B_Novo->isEnabled());
    EXPECT_FALSE(browse->B_Exclui->isEnabled());
    EXPECT_TRUE(browse->NoUpdate());
}

}  // namespace
}  // namespace korva::framework::test
