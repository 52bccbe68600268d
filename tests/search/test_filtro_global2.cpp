// The filter builder through its window, on the products list of the demo
// plant: what the list shows after OK, the criteria kept between uses, each
// way the action can fail, and the field kinds of real queries.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "filter_fixture.h"
#include "korva/cutmix/statements.h"
#include "korva/widgets/script/script_runner.h"

using korva::search::TF_FiltroGlobal2;

namespace {

// Shown both when the builder refuses a criterion and when the database refuses the trial text. An
// unreadable date has a message of its own, checked in the FilterKinds cases.
constexpr const char* kErro = "Erro no Critério de Seleção!";

struct OperatorCase {
    const char* name;
    const char* campo;
    // The operator's text as the window offers it, so MAIOR IGUAL keeps its blank.
    const char* operador;
    const char* v1;
    // Filled only for ENTRE; the other operators take one value.
    const char* v2;
    const char* same;  // the same rows, as a condition on P
};

void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

// FilterTest also serves the plain TEST_F cases below, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class FilterOperators : public FilterTest, public ::testing::WithParamInterface<OperatorCase> {};

// Compares the filtered list with a count taken by a condition written by hand in the table, so
// the expected number does not depend on the builder.
TEST_P(FilterOperators, ListShowsTheRowsTheDatabaseSelects) {
    const OperatorCase& c = GetParam();
    const int expected = products(c.same);
    // A case that selected no row or every row could pass without the filter working, so both
    // limits stop the test before the window is used.
    ASSERT_GT(expected, 0) << "the case should select rows";
    ASSERT_LT(expected, listed()) << "the case should leave rows out";
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, c.campo, c.operador, c.v1, c.v2);
        d.B_OK->click();
    });
    // GoogleTest evaluates the streamed part only on failure, so front() is not reached while the
    // vector is empty.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(listed(), expected);
    // The section must go in before the ordering; after it the SQL would not be valid, and the
    // list would lose its order if the clause were dropped.
    EXPECT_EQ(list().sql().back(), "ORDER BY \"CODIGO_PRODUTO\"");
}

// Each condition in the last column must pick some products but not all of them. The DENTRO value
// is typed with uneven blanks on purpose, and the accented texts check that such characters reach
// the database unchanged.
INSTANTIATE_TEST_SUITE_P(
    Products, FilterOperators,
    ::testing::Values(
        OperatorCase{"ContendoText", "DESCRICAO", "CONTENDO", "BOVIN", "", "DESCRICAO LIKE '%BOVIN%'"},
        OperatorCase{"IniciadoText", "DESCRICAO", "INICIADO", "COSTELA", "", "DESCRICAO LIKE 'COSTELA%'"},
        OperatorCase{"FinalizadoText", "DESCRICAO", "FINALIZADO", "EXPORTAÇÃO", "", "DESCRICAO LIKE '%EXPORTAÇÃO'"},
        OperatorCase{"IgualText", "DESCRICAO", "IGUAL", "MEIA CARCAÇA BOVINA RESF. GRANEL", "",
                     "DESCRICAO = 'MEIA CARCAÇA BOVINA RESF. GRANEL'"},
        OperatorCase{"DiferenteNumber", "SEQUENCIAL_PRODUTO", "DIFERENTE", "1", "", "SEQUENCIAL_PRODUTO <> 1"},
        OperatorCase{"EntreNumber", "SEQUENCIAL_PRODUTO", "ENTRE", "3", "7", "SEQUENCIAL_PRODUTO BETWEEN 3 AND 7"},
        OperatorCase{"MaiorNumber", "SEQUENCIAL_PRODUTO", "MAIOR", "10", "", "SEQUENCIAL_PRODUTO > 10"},
        OperatorCase{"MaiorIgualNumber", "SEQUENCIAL_PRODUTO", "MAIOR IGUAL", "10", "", "SEQUENCIAL_PRODUTO >= 10"},
        OperatorCase{"MenorNumber", "SEQUENCIAL_PRODUTO", "MENOR", "4", "", "SEQUENCIAL_PRODUTO < 4"},
        OperatorCase{"MenorIgualNumber", "SEQUENCIAL_PRODUTO", "MENOR IGUAL", "4", "", "SEQUENCIAL_PRODUTO <= 4"},
        OperatorCase{"DentroNumbers", "SEQUENCIAL_PRODUTO", "DENTRO", "2, 4,6", "", "SEQUENCIAL_PRODUTO IN (2,4,6)"},
        OperatorCase{"IgualNumber", "ATIVO", "IGUAL", "0", "", "ATIVO = 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterTest, NuloSelectsTheNullRows) {
    // Makes two null rows before filtering. The exact count of 2 below also requires that no other
    // listed product has a null there.
    ownerExec("update KORVA_VEN.PRODUTO set TIPO_CLASSIFICACAO = null where SEQUENCIAL_PRODUTO in (1, 2)");
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "TIPO_CLASSIFICACAO", "NULO", "");
        d.B_OK->click();
    });
    EXPECT_EQ(listed(), 2);
}

TEST_F(FilterTest, QuoteInATextValueMatchesLiterally) {
    // The quote is doubled here because this is SQL text. The stored value has a single one, which
    // is how it is typed into the window below.
    ownerExec("update KORVA_VEN.PRODUTO set DESCRICAO = 'CORTE D''ANCA' where SEQUENCIAL_PRODUTO = 5");
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "DESCRICAO", "IGUAL", "CORTE D'ANCA");
        d.B_OK->click();
    });
    // Stops here unless there is exactly one row, since the next line reads a field of the current
    // record.
    ASSERT_EQ(listed(), 1);
    EXPECT_EQ(list().fieldByName("SEQUENCIAL_PRODUTO").asInteger(), 5);
}

// The criteria are written out flat, without parentheses, so the precedence of the database
// decides how mixed connectors group.
TEST_F(FilterTest, AndBindsBeforeOr) {
    // Rows A, OU B, E C (each inserted before the current one, so C first):
    // A OR B AND C, which the database reads as A OR (B AND C).
    filter([&](TF_FiltroGlobal2& d) {
        // Typed first but ends up last in the SQL, because each new row goes in before the current
        // one.
        addRow(d, "SEQUENCIAL_PRODUTO", "MENOR", "10", "", "E");
        addRow(d, "DESCRICAO", "CONTENDO", "BOVIN", "", "OU");
        addRow(d, "SEQUENCIAL_PRODUTO", "IGUAL", "3000", "", "OU");  // first row: its connector is ignored
        d.B_OK->click();
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(listed(),
              products("SEQUENCIAL_PRODUTO = 3000 OR (DESCRICAO LIKE '%BOVIN%' AND SEQUENCIAL_PRODUTO < 10)"));
    // Proves that the data can tell the two readings apart. Product 3000 fails the < 10 test, so
    // this grouping counts only the bovine rows below 10, while the right one counts those plus
    // product 3000.
    EXPECT_NE(listed(),
              products("(SEQUENCIAL_PRODUTO = 3000 OR DESCRICAO LIKE '%BOVIN%') AND SEQUENCIAL_PRODUTO < 10"));
}

TEST_F(FilterTest, SecondFilterReplacesTheFirstAndCriteriaComeBack) {
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "DESCRICAO", "CONTENDO", "BOVIN");
        d.B_OK->click();
    });
    ASSERT_EQ(listed(), products("DESCRICAO LIKE '%BOVIN%'"));
    filter([&](TF_FiltroGlobal2& d) {
        // The last accepted criteria are there to edit.
        ASSERT_EQ(d.DBCtrlGrid1->gridRowCount(), 1);
        EXPECT_EQ(d.DBEdit1->text().trimmed(), "BOVIN");
        EXPECT_EQ(d.DBComboBox2->currentText(), "CONTENDO");
        // Edits the row that came back instead of adding one, which is why a single criterion is
        // expected at the end.
        d.DBCtrlGrid1->editGridCell("DBEdit1", "SUÍN");
        d.B_OK->click();
    });
    EXPECT_EQ(listed(), products("DESCRICAO LIKE '%SUÍN%'"));
    // A count of 2 would mean that the new section was added behind the old one.
    EXPECT_EQ(whereSections(), 1);
    EXPECT_EQ(browse->Q_Criterio_Filtro2->recordCount(), 1u);
}

TEST_F(FilterTest, NoCriteriaRemovesTheFilter) {
    // Taken before any filter, as the number the list must return to.
    const int all = listed();
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "DESCRICAO", "CONTENDO", "BOVIN");
        d.B_OK->click();
    });
    // Makes sure the first filter really narrowed the list; otherwise getting all rows back would
    // prove nothing.
    ASSERT_LT(listed(), all);
    filter([&](TF_FiltroGlobal2& d) {
        d.DBNavigator1->findChild<QAbstractButton*>("Delete")->click();  // no question asked
        EXPECT_EQ(d.DBCtrlGrid1->gridRowCount(), 0);
        // OK with no rows is a valid answer that takes the section out, unlike Cancel, which
        // leaves the list's SQL alone.
        d.B_OK->click();
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(whereSections(), 0);
    EXPECT_EQ(list().sql().back(), "ORDER BY \"CODIGO_PRODUTO\"");
}

// Opens the window three times: one accepted filter, one cancelled edit, and one look at what was
// kept.
TEST_F(FilterTest, CancelKeepsListAndCriteria) {
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "DESCRICAO", "CONTENDO", "BOVIN");
        d.B_OK->click();
    });
    const auto sqlBefore = list().sql();
    const int shown = listed();
    // Makes two kinds of change, an edited value and an added row, so that Cancel has to undo
    // both.
    filter([&](TF_FiltroGlobal2& d) {
        d.DBCtrlGrid1->editGridCell("DBEdit1", "SUÍN");
        addRow(d, "SEQUENCIAL_PRODUTO", "MAIOR", "3");
        d.B_Cancela->click();
    });
    EXPECT_EQ(list().sql(), sqlBefore);
    EXPECT_EQ(listed(), shown);
    // One row holding BOVIN shows that neither SUÍN nor the added row survived. Closing the window
    // by its own button must then leave the SQL as it was, just as Cancel does.
    filter([&](TF_FiltroGlobal2& d) {
        EXPECT_EQ(d.DBCtrlGrid1->gridRowCount(), 1);
        EXPECT_EQ(d.DBEdit1->text().trimmed(), "BOVIN");
        d.close();  // the window's close button
    });
    EXPECT_EQ(list().sql(), sqlBefore);
    EXPECT_TRUE(messages.empty());
}

// A typed value holding a marker's text is a value, not a marker: the next
// filter replaces the criterion and an empty one removes it. The list has no
// ordering section, as the cut-mix list, so the last line holding the
// ORDER BY text is the criterion itself.
class MarkerTextAsValue : public FilterTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MarkerTextAsValue, NextFilterReplacesAndRemovesIt) {
    auto sql = list().sql();
    // Drops the ordering from the end of the list's SQL. The query is closed before its text is
    // replaced and opened again afterwards, so that later counts come from the shortened text.
    sql.resize(sql.size() - 2);
    list().close();
    list().setSql(sql);
    list().open();
    const int all = listed();
    filter([&](TF_FiltroGlobal2& d) {
        // Rows end up as: SEQUENCIAL_PRODUTO < 4, OU DESCRICAO <> marker text.
        addRow(d, "DESCRICAO", "DIFERENTE", GetParam(), "", "OU");
        addRow(d, "SEQUENCIAL_PRODUTO", "MENOR", "4");
        d.B_OK->click();
    });
    ASSERT_TRUE(messages.empty()) << messages.front();
    // The count does not change because the filter lets every row through: the second criterion
    // holds for each product whose description is not the marker's text. What matters is the SQL
    // it leaves for the next filter to work on.
    ASSERT_EQ(listed(), all);
    filter([&](TF_FiltroGlobal2& d) {
        // Both remembered rows are deleted one at a time, as the button removes only the current
        // row.
        auto* del = d.DBNavigator1->findChild<QAbstractButton*>("Delete");
        while (d.DBCtrlGrid1->gridRowCount() > 0) del->click();
        addRow(d, "DESCRICAO", "CONTENDO", "BOVIN");
        d.B_OK->click();
    });
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(listed(), products("DESCRICAO LIKE '%BOVIN%'"));
    // If the typed text were mistaken for a marker, the old section would be cut at the wrong line
    // and part of it would stay behind.
    EXPECT_EQ(whereSections(), 1);
    // Now the empty filter, which must bring back the shortened SQL's full list with no section
    // left.
    filter([&](TF_FiltroGlobal2& d) {
        d.DBNavigator1->findChild<QAbstractButton*>("Delete")->click();
        d.B_OK->click();
    });
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(whereSections(), 0);
}

// The values hold slashes, asterisks and blanks, which a test name may not contain, so the name
// comes from the position: 0 is Where, 1 is OrderBy. Reordering the values would swap the names.
INSTANTIATE_TEST_SUITE_P(Markers, MarkerTextAsValue,
                         ::testing::Values("/* Clausula WHERE */", "/* Clausula ORDER BY */"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Where" : "OrderBy"); });

// --- what goes wrong -------------------------------------------------------------

struct FailureCase {
    const char* name;
    const char* campo;
    const char* operador;
    const char* v1;
    // Compared exactly with the one message shown.
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FilterFailures : public FilterTest, public ::testing::WithParamInterface<FailureCase> {};

// A refused criterion must leave no trace: the SQL, the open list and its row count stay as they
// were. No filter was accepted earlier in the test, so zero remembered criteria means that the
// refused row was not kept.
TEST_P(FilterFailures, ListStaysAsItWasAndTheRowsAreDropped) {
    const FailureCase& c = GetParam();
    const auto sqlBefore = list().sql();
    const int shown = listed();
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, c.campo, c.operador, c.v1);
        d.B_OK->click();
    });
    // Asserted before messages[0] is read, which would be out of range if nothing had been shown.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
    // A refusal is a message to the user and must not also reach the error dialog.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(list().active());
    EXPECT_EQ(list().sql(), sqlBefore);
    EXPECT_EQ(listed(), shown);
    EXPECT_EQ(browse->Q_Criterio_Filtro2->recordCount(), 0u);
}

// All cases are on number columns, where the value is written without added quotes and so must be
// a literal itself. On a text column the same inputs would be quoted and simply searched for. The
// list 1,,2 fails on its empty item.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterFailures,
    ::testing::Values(FailureCase{"InjectionOnNumber", "SEQUENCIAL_PRODUTO", "IGUAL", "1) OR (1=1", kErro},
                      FailureCase{"WordOnNumber", "SEQUENCIAL_PRODUTO", "MAIOR", "DEZ", kErro},
                      FailureCase{"LikeOnNumber", "SEQUENCIAL_PRODUTO", "CONTENDO", "1", kErro},
                      FailureCase{"BadList", "SEQUENCIAL_PRODUTO", "DENTRO", "1,,2", kErro},
                      FailureCase{"SemicolonOnNumber", "ATIVO", "IGUAL", "1; DELETE FROM X", kErro}),
    [](const auto& info) { return std::string(info.param.name); });

// The combo box is not the only check on column names: the builder compares the name with the
// fields of the query, so an extra entry gets no further than the message.
TEST_F(FilterTest, ColumnNotOfTheQueryIsRefused) {
    const auto sqlBefore = list().sql();
    filter([&](TF_FiltroGlobal2& d) {
        d.DBComboBox1->addItem("NAO_EXISTE");  // offered somehow, but the query has no such column
        addRow(d, "NAO_EXISTE", "IGUAL", "1");
        d.B_OK->click();
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kErro);
    EXPECT_EQ(list().sql(), sqlBefore);
}

TEST_F(FilterTest, TrialRefusedByTheDatabase) {
    // An aggregate's column cannot be filtered at the same level: the
    // database refuses the trial text.
    korva::dataset::Query q;
    // The alias N gives the column a name the builder accepts, so the criterion passes its own
    // checks and the refusal has to come from the database.
    q.setSql(std::vector<std::string>{"SELECT COUNT(*) N FROM KORVA_VEN.PRODUTO"});
    q.open();
    const auto sqlBefore = q.sql();
    auto* d = korva::widgets::Application::instance().createForm<TF_FiltroGlobal2>();
    // Queued before Filtro is called because the window holds control until it is closed. The
    // timer fires once its event loop runs, and the captured references stay valid as Filtro
    // returns before they go out of scope.
    QTimer::singleShot(0, [&] {
        addRow(*d, "N", "MAIOR", "0");
        d->B_OK->click();
    });
    korva::widgets::runGuarded([&] { d->Filtro(q); });
    // OK is read before free(), after which the window must not be touched.
    EXPECT_FALSE(d->OK);
    d->free();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kErro);
    // The trial must not disturb the caller's query, which stays open with its old text.
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.sql(), sqlBefore);
}

TEST_F(FilterTest, MainQueryFailingAfterAGoodTrialGoesToTheErrorDialog) {
    // Throws only when a line of the text starts with WHERE, so the list fails just when it is
    // opened with the filter in place. The criterion itself is good and passes the trial.
    list().BeforeOpen = [](korva::dataset::Query& q) {
        for (const auto& line : q.sql())
            if (line.rfind("WHERE", 0) == 0) throw std::runtime_error("ORA-01652: unable to extend temp segment");
    };
    filter([&](TF_FiltroGlobal2& d) {
        addRow(d, "DESCRICAO", "CONTENDO", "BOVIN");
        d.B_OK->click();
    });
    // Removed before the checks so that no later opening of the list runs into the handler.
    list().BeforeOpen = nullptr;
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-01652"), std::string::npos);
    // Unlike a refused trial, a failure at this point leaves the list closed with the filter
    // already in its SQL.
    EXPECT_FALSE(list().active());
    EXPECT_EQ(whereSections(), 1);
    EXPECT_EQ(browse->Q_Criterio_Filtro2->recordCount(), 0u);  // OK stayed false
}

// --- kinds of real queries ---------------------------------------------------------

// The builder on any query, as a screen's Filter would run it.
struct KindCase {
    const char* name;
    const char* campo;
    const char* operador;
    const char* v1;
    const char* v2;
    const char* same;  // the same rows, as a condition on P; null: the date message and a silent end
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class FilterKinds : public FilterTest, public ::testing::WithParamInterface<KindCase> {};

// Builds a query whose columns exist only as expressions, then filters them by alias. The outer
// SELECT * FROM ( ) makes that possible, since a WHERE cannot use an alias defined at its own
// level. The text ends with the WHERE marker and has no ordering.
TEST_P(FilterKinds, ComputedColumnsAndDates) {
    const KindCase& c = GetParam();
    korva::dataset::Query q;
    q.setSql(std::vector<std::string>{
        "SELECT * FROM (",
        "SELECT P.SEQUENCIAL_PRODUTO, P.DESCRICAO || ' (' || P.UNIDADE || ')' ROTULO, P.SEQUENCIAL_PRODUTO * 2 DOBRO,",
        "TO_DATE(CASE WHEN P.SEQUENCIAL_PRODUTO <= 3 THEN '02/01/2024' ELSE '01/06/2024' END, 'DD/MM/YYYY') DATA_REF",
        "FROM KORVA_VEN.PRODUTO P",
        ")",
        "/* Clausula WHERE */",
    });
    q.open();
    auto* d = korva::widgets::Application::instance().createForm<TF_FiltroGlobal2>();
    QTimer::singleShot(0, [&] {
        addRow(*d, c.campo, c.operador, c.v1, c.v2);
        d->B_OK->click();
    });
    korva::widgets::runGuarded([&] { d->Filtro(q); });
    // Copied because the window is freed before the checks below.
    const bool ok = d->OK;
    d->free();
    // The date cases end here: one message, OK false and nothing in the error dialog.
    if (!c.same) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
        EXPECT_FALSE(ok);
        EXPECT_TRUE(errors.empty());  // the silent end
        return;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(ok);
    // The products are counted by their own columns, so the builder's handling of the computed
    // ones is checked against an independent number.
    EXPECT_EQ(static_cast<int>(q.recordCount()), products(c.same));
}

// Each condition follows from the expressions above. ROTULO begins with the description, so
// INICIADO matches the same rows; DOBRO is twice the number, so 8 means product 4. DATA_REF is 2
// January 2024 up to product 3 and 1 June 2024 after it, so 2/1/2024 finds the first group and the
// range from May to June the second. 31/02/2024 is not a day, and CONTENDO does not work on dates.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FilterKinds,
    ::testing::Values(KindCase{"ComputedText", "ROTULO", "INICIADO", "PICANHA", "", "DESCRICAO LIKE 'PICANHA%'"},
                      KindCase{"ComputedNumber", "DOBRO", "IGUAL", "8", "", "SEQUENCIAL_PRODUTO = 4"},
                      KindCase{"DateEqual", "DATA_REF", "IGUAL", "2/1/2024", "", "SEQUENCIAL_PRODUTO <= 3"},
                      KindCase{"DateBetween", "DATA_REF", "ENTRE", "01/05/2024", "30/06/2024",
                               "SEQUENCIAL_PRODUTO > 3"},
                      KindCase{"DateUnreadable", "DATA_REF", "IGUAL", "31/02/2024", "", nullptr},
                      KindCase{"LikeOnDate", "DATA_REF", "CONTENDO", "01/2024", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the builder on the cut-mix list's real statement, to see that the field types the database
// reports lead to the right way of writing a value.
TEST_F(FilterTest, CutMixListKinds) {
    korva::dataset::Query q;
    q.setSql(korva::cutmix::S1_ListaMixCorte());
    q.open();
    std::vector<std::pair<std::string, korva::dataset::FieldType>> kinds;
    for (std::size_t i = 0; i < q.fieldCount(); ++i) kinds.emplace_back(q.field(i).name(), q.field(i).type());
    // The number typed below is written without quotes only if this column is not taken for text.
    EXPECT_TRUE(korva::dataset::isNumeric(q.fieldByName("ID_MIX_CORTE").type()));
    EXPECT_EQ(q.fieldByName("DESCRICAO").type(), korva::dataset::FieldType::String);
    auto* d = korva::widgets::Application::instance().createForm<TF_FiltroGlobal2>();
    QTimer::singleShot(0, [&] {
        addRow(*d, "ID_MIX_CORTE", "MENOR IGUAL", "2");
        d->B_OK->click();
    });
    korva::widgets::runGuarded([&] { d->Filtro(q); });
    EXPECT_TRUE(d->OK);
    d->free();
    // The expected count comes straight from the table, outside the dataset under test, and
    // arrives as text.
    EXPECT_EQ(static_cast<int>(q.recordCount()),
              std::stoi(hostQuery("select count(*) from KORVA_PCP.MIX_CORTE where ID_MIX_CORTE <= 2")));
}

// --- by a script, as a person would -------------------------------------------------

TEST_F(FilterTest, ScriptFiltersTheProductsList) {
    korva::widgets::script::ScriptRunner runner;
    // Both counts are taken before the script runs, while the list is unfiltered, and are placed
    // in its text so that it does not depend on fixed row numbers.
    const int bovine = products("DESCRICAO LIKE '%BOVIN%'");
    const int all = listed();
    // Each line is one command. The first pass presses Ins, checks the defaults of the new row (E,
    // IGUAL and the first column), then sets its column, operator and value. The second pass finds
    // that row again, deletes it with Ctrl+Del and presses OK, which must bring back the full
    // list.
    const std::string script =
        "click F_Produtos.B_Filtro\n"
        "wait F_FiltroGlobal2\n"
        "key F_FiltroGlobal2.DBComboBox3 Ins\n"
        "expect F_FiltroGlobal2.DBComboBox3 text E\n"
        "expect F_FiltroGlobal2.DBComboBox2 text IGUAL\n"
        "expect F_FiltroGlobal2.DBComboBox1 text SEQUENCIAL_PRODUTO\n"
        "select F_FiltroGlobal2.DBComboBox1 DESCRICAO\n"
        "select F_FiltroGlobal2.DBComboBox2 CONTENDO\n"
        "type F_FiltroGlobal2.DBEdit1 BOVIN\n"
        "click F_FiltroGlobal2.B_OK\n"
        "expect F_Produtos.DBGrid1 rowcount " +
        std::to_string(bovine) +
        "\n"
        // Again: the criteria are back; a second row narrows further.
        "click F_Produtos.B_Filtro\n"
        "wait F_FiltroGlobal2\n"
        "expect F_FiltroGlobal2.DBCtrlGrid1 rowcount 1\n"
        "expect F_FiltroGlobal2.DBEdit1 text BOVIN\n"
        "key F_FiltroGlobal2.DBEdit1 Ctrl+Del\n"
        "expect F_FiltroGlobal2.DBCtrlGrid1 rowcount 0\n"
        "click F_FiltroGlobal2.B_OK\n"
        "expect F_Produtos.DBGrid1 rowcount " +
        std::to_string(all) + "\n";
    const auto result = runner.run(script);
    // The runner's own text is printed on failure, as the boolean alone would not tell which
    // command went wrong.
    EXPECT_TRUE(result.ok) << result.text();
}

}  // namespace
