// The search dialog over the demo plant, driven through its window: keys to
// the focused control, clicks on column titles, the product searches of the
// cut-mix editor.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "korva/cutmix/statements.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/guard.h"
#include "gui_plant_fixture.h"
#include "gui_support.h"

using korva::Variant;
using korva::search::pgSingle;
using korva::search::pgStyle;
using korva::search::pgWordSearch;
using korva::search::TF_PesquisaGlobal5;

namespace {

constexpr int kMix = 3;  // a demo mix; S16 for it offers the products below

// Products of our own, each with a description no demo product shares.
constexpr const char* kProducts[] = {
    "(90001, 'T90001', 'ZZUNICO FILE', 'CCO')", "(90002, 'T90002', 'ZZPAR UM', 'CCO')",
    "(90003, 'T90003', 'ZZPAR DOIS', 'CCO')",   "(90004, 'T90004', 'CORTE D''ANCA ZZ', 'CCO')",
    "(90005, 'T90005', 'AÇÃO ZZ', 'CCO')",
};

using korva::testsupport::press;
using korva::testsupport::pump;

// How word and column are compared: Upper and Lower convert both sides, as in Upper("Descrição")
// LIKE '%A%' for the word a, while Same takes both as they stand. In that order they pick
// RadioMaiuscula, RadioMinuscula and RadioIdentico.
enum class Case { Upper, Lower, Same };

// Adds five products of its own to the plant, then creates the dialog. A test passes open() a
// callback that presses keys while the modal dialog is up; what it sees there is often stored in
// locals and checked after Open has returned.
class SearchDialog : public GuiPlantTest {
protected:
    void SetUp() override {
        GuiPlantTest::SetUp();
        for (const char* p : kProducts)
            ownerExec(std::string("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                                 "TIPO_CLASSIFICACAO) VALUES ") +
                     p);
        dlg = korva::search::createF_PesquisaGlobal5();
    }
    void TearDown() override {
        dlg->free();
        GuiPlantTest::TearDown();
    }

    // Opens the dialog; WHILE_SHOWN runs once it is up. A dialog that
    // WHILE_SHOWN leaves open is cancelled afterwards and noted.
    Variant open(const std::string& sql, std::function<void()> whileShown, int resultField = 1, int defaultField = 3,
                 int defaultOperator = 3, pgStyle style = pgWordSearch, const std::string& orderField = {}) {
        // One test may open the dialog several times, so the flag speaks only for the latest
        // opening.
        leftOpen = false;
        QTimer shown;  // gone with this call, also when Open throws
        shown.setSingleShot(true);
        QObject::connect(&shown, &QTimer::timeout, [this, whileShown] {
            korva::widgets::runGuarded(whileShown);
            // Still visible means that no key or click closed it. Being left open is a result that
            // tests check, not a failure; the cancel ends Open, which then returns null.
            if (dlg->isVisible()) {
                leftOpen = true;
                dlg->B_CancelaClick();
            }
        });
        shown.start(0);
        return dlg->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }
    Variant openProducts(std::function<void()> whileShown) {
        return open(korva::cutmix::S16_PesquisaDerivado(kMix), std::move(whileShown));
    }

    // Only fills in the controls; a locate takes a key or click afterwards. OP and FIELD must
    // match an entry exactly, since a combo box that is not editable keeps its old choice when the
    // text is not in its list.
    void setWord(const QString& word, Case mode, const char* op = "Contendo", const char* field = "Descrição") {
        dlg->Word_Search->setText(word);
        (mode == Case::Upper   ? dlg->RadioMaiuscula
         : mode == Case::Lower ? dlg->RadioMinuscula
                               : dlg->RadioIdentico)
            ->setChecked(true);
        dlg->ComboBox2->setCurrentText(QString::fromUtf8(op));
        dlg->ComboBox1->setCurrentText(QString::fromUtf8(field));
    }

    korva::dataset::Query& query() { return dlg->Query->query(); }
    // Keys of the first rows in list order, taken from the first column, so the statement must
    // select the key there. Reading stops at the first missing row: UPTO 10 on a list of two gives
    // two keys.
    std::vector<std::string> heldKeys(std::size_t upTo) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < upTo && query().rowExists(i); ++i)
            keys.push_back(query().row(i).values.at(0).toString());
        return keys;
    }
    // Asks the dialog, not QApplication: a widget remembers its focus child even while its window
    // is not the active one, as can happen on a test display.
    QWidget* focused() const { return dlg->focusWidget(); }

    TF_PesquisaGlobal5* dlg = nullptr;
    bool leftOpen = false;
};

// --- locate ---------------------------------------------------------------------

struct LocateCase {
    const char* name;
    const char* word;
    Case mode;
    const char* op;
    const char* field;
    std::optional<std::int64_t> chosen;  // closes with this key; otherwise stays open
    std::size_t rowsShown;               // when it stays open: 0, or 2 for "two or more"
};

class Locate : public SearchDialog, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(Locate, EnterInTheWordFieldDecidesOnAtMostTwoRows) {
    const LocateCase& c = GetParam();
    std::size_t fetched = 0, screenful = 0;
    QWidget* focusAfter = nullptr;
    const Variant v = openProducts([&] {
        setWord(QString::fromUtf8(c.word), c.mode, c.op, c.field);
        press(dlg->Word_Search, Qt::Key_Return);
        fetched = query().fetchedFromEngine();
        focusAfter = focused();
        const auto* grid = dlg->DBGrid1;
        // Full rows that fit, plus two for rows cut off at the edges: 300 high with rows of 24
        // gives 12 + 2 = 14.
        screenful = static_cast<std::size_t>(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 2);
    });
    // Two rows decide; a dialog left open shows a screenful of the thousands
    // that match, read with the list.
    EXPECT_LE(fetched, c.chosen || c.rowsShown == 0 ? 2u : std::max<std::size_t>(2u, screenful));
    EXPECT_TRUE(errors.empty()) << errors.front();
    if (c.chosen) {
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(v.toInt(), *c.chosen);
        return;
    }
    EXPECT_TRUE(leftOpen);
    EXPECT_TRUE(v.isNull());
    if (c.rowsShown == 0) {
        EXPECT_EQ(focusAfter, dlg->DBGrid1);  // nothing found: on to the grid
    } else {
        EXPECT_EQ(focusAfter, dlg->Word_Search);  // several: the abort keeps the focus
    }
}

// The quote in d'anca has to survive the way into the condition, which holds the word as a
// literal. CaseMatters looks for zzpar as typed among ZZPAR descriptions. AccentsNotRaised expects
// no row because the accented letters of ação stay lower case when the word is raised, so AÇÃO ZZ
// does not contain it. OneRowAccentsAsTyped finds that same product because nothing is converted.
INSTANTIATE_TEST_SUITE_P(
    Words, Locate,
    ::testing::Values(LocateCase{"OneRowUpper", "zzunico", Case::Upper, "Contendo", "Descrição", 90001, 0},
                      LocateCase{"OneRowLower", "ZZUNICO", Case::Lower, "Iniciado", "Descrição", 90001, 0},
                      LocateCase{"OneRowQuote", "d'anca", Case::Upper, "Contendo", "Descrição", 90004, 0},
                      LocateCase{"OneRowNumber", "90003", Case::Same, "=", "Sequencial", 90003, 0},
                      LocateCase{"OneRowAccentsAsTyped", "AÇÃO ZZ", Case::Same, "=", "Descrição", 90005, 0},
                      LocateCase{"TwoRows", "ZZPAR", Case::Same, "Iniciado", "Descrição", std::nullopt, 2},
                      LocateCase{"ManyRows", "a", Case::Upper, "Contendo", "Descrição", std::nullopt, 2},
                      LocateCase{"NoRow", "NADA ASSIM ZZ", Case::Upper, "Contendo", "Descrição", std::nullopt, 0},
                      LocateCase{"CaseMatters", "zzpar", Case::Same, "Iniciado", "Descrição", std::nullopt, 0},
                      LocateCase{"AccentsNotRaised", "ação", Case::Upper, "Contendo", "Descrição", std::nullopt, 0},
                      LocateCase{"EmptyWordEquals", "", Case::Upper, "=", "Descrição", std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDialog, SeveralRowsStayWithTheFirstCurrentAndTheGridReadsOnlyWhatItShows) {
    std::vector<std::string> sql;
    std::size_t total = 0;
    openProducts([&] {
        setWord("a", Case::Upper);
        press(dlg->Word_Search, Qt::Key_Return);
        EXPECT_EQ(query().recNo(), 1);
        // Lets the grid catch up, so that the count taken next includes the rows it reads for
        // display.
        pump();
        sql = query().sql();
        total = query().fetchedFromEngine();
    });
    // The caller's statement is wrapped as a subquery, so conditions can name its aliases. Two
    // marker comments split the text; a condition goes under the first and an ordering under the
    // second. Bare, the text has five lines, and each of the two adds one.
    ASSERT_EQ(sql.size(), 6u);
    EXPECT_EQ(sql[0], "SELECT * FROM (");
    EXPECT_EQ(sql[1], korva::cutmix::S16_PesquisaDerivado(kMix));
    EXPECT_EQ(sql[2], ")");
    EXPECT_EQ(sql[3], "/* Clausula WHERE */");
    EXPECT_EQ(sql[4], "WHERE Upper(\"Descrição\") LIKE '%A%'");
    EXPECT_EQ(sql[5], "/* Clausula ORDER BY */");
    EXPECT_LT(total, 1000u);  // thousands match; the grid reads a screenful
}

TEST_F(SearchDialog, ALocateReplacesThePreviousCondition) {
    const Variant v = openProducts([&] {
        // This word matches 90002 and 90003, so the dialog stays open for the second, which
        // matches only 90003 and closes it.
        setWord("ZZPAR", Case::Upper);
        press(dlg->Word_Search, Qt::Key_Return);
        setWord("zzpar dois", Case::Upper);
        press(dlg->Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(v.toInt(), 90003);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SearchDialog, ADatabaseErrorDuringALocateLeavesTheDialogOpen) {
    // The third column fails for one product only (a date the database
    // cannot read), and only once it has been changed behind the open
    // dialog: the server computes every row it sends, not just the ones shown.
    const std::string sql =
        "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\", P.DESCRICAO \"Descrição\", "
        "TO_DATE(CASE WHEN P.CODIGO_PRODUTO = 'ILEGIVEL' THEN '31/02/2024' ELSE '01/02/2024' END, 'DD/MM/YYYY') "
        "\"Data\" FROM KORVA_VEN.PRODUTO P";
    // Starts as true, the value the check rejects, so a callback that does not get as far as
    // reading it fails the test.
    bool activeAfterError = true;
    const Variant v = open(
        sql,
        [&] {
            // After this update the single hit of the next locate, 90001, is the row whose date
            // cannot be read, so running the filtered statement is what fails.
            ownerExec("UPDATE KORVA_VEN.PRODUTO SET CODIGO_PRODUTO = 'ILEGIVEL' WHERE SEQUENCIAL_PRODUTO = 90001");
            setWord("zzunico", Case::Upper, "Contendo", "Descrição");
            press(dlg->Word_Search, Qt::Key_Return);
            activeAfterError = query().active();
            // A new locate replaces the failed condition.
            setWord("zzpar dois", Case::Upper, "Contendo", "Descrição");
            press(dlg->Word_Search, Qt::Key_Return);
        },
        1, 2);
    // One error, from the first locate only: the second has to reopen the closed query without
    // meeting the bad row.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-"), std::string::npos) << errors[0];
    EXPECT_FALSE(activeAfterError);
    EXPECT_EQ(v.toInt(), 90003);
}

// --- title click -----------------------------------------------------------------

TEST_F(SearchDialog, TitleClickSortsAscendingAndKeepsTheCondition) {
    std::vector<std::vector<std::string>> seen;
    openProducts([&] {
        setWord("ZZ", Case::Same, "Contendo");
        press(dlg->Word_Search, Qt::Key_Return);
        seen.push_back(heldKeys(10));  // the caller's order: by code
        QHeaderView* titles = dlg->DBGrid1->horizontalHeader();
        // Sections count from 0, so 2 is the third column. The signal is emitted directly in place
        // of a mouse click on the title.
        emit titles->sectionClicked(2);  // "Descrição"
        seen.push_back(heldKeys(10));
        emit titles->sectionClicked(2);  // again: still ascending
        seen.push_back(heldKeys(10));
        setWord("ZZPAR", Case::Same, "Iniciado");
        press(dlg->Word_Search, Qt::Key_Return);  // keeps the order
        seen.push_back(heldKeys(10));
    });
    // By description the five read AÇÃO, CORTE, ZZPAR DOIS, ZZPAR UM, ZZUNICO, which is exactly
    // the reverse of their codes, so the two orders cannot be confused. The last list has only the
    // two ZZPAR rows, still by description: DOIS before UM.
    const std::vector<std::vector<std::string>> expected = {
        {"90001", "90002", "90003", "90004", "90005"},
        {"90005", "90004", "90003", "90002", "90001"},
        {"90005", "90004", "90003", "90002", "90001"},
        {"90003", "90002"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SearchDialog, OrderFieldGivesTheFirstOrdering) {
    std::vector<std::string> sql, keys;
    open(
        "SELECT SEQUENCIAL_PRODUTO \"Sequencial\", DESCRICAO \"Descrição\" FROM KORVA_VEN.PRODUTO "
        "WHERE DESCRICAO LIKE 'ZZPAR%'",
        [&] {
            sql = query().sql();
            keys = heldKeys(10);
        },
        1, 2, 3, pgWordSearch, " Descrição\t");
    // No word was set, so there is no condition and the sixth line is the ordering, after its
    // marker. The blank and the tab around the field name have been trimmed and the name quoted.
    ASSERT_EQ(sql.size(), 6u);
    EXPECT_EQ(sql[5], "ORDER BY \"Descrição\"");
    EXPECT_EQ(keys, (std::vector<std::string>{"90003", "90002"}));
}

// --- keys ------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    pgStyle style;
    const char* control;  // object name of the focused control
    int key;
    const char* word;                    // in the word field before the key
    std::optional<std::int64_t> chosen;  // closes with this; otherwise null
    bool staysOpen;
    bool locates;  // the key ran a locate
};

class Keys : public SearchDialog, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, RunTheMenuOfTheFocusedControl) {
    const KeyCase& c = GetParam();
    bool conditionAdded = false;
    const Variant v = open(
        "SELECT SEQUENCIAL_PRODUTO \"Sequencial\", DESCRICAO \"Descrição\" FROM KORVA_VEN.PRODUTO "
        "WHERE DESCRICAO LIKE 'ZZ%' ORDER BY DESCRICAO",
        [&] {
            // Set directly, without setWord, so case, field and operator stay as the opening chose
            // them.
            dlg->Word_Search->setText(QString::fromUtf8(c.word));
            auto* w = dlg->findChild<QWidget*>(QString::fromUtf8(c.control));
            w->setFocus();
            press(w, c.key);
            // Without an order field the wrapped text has five lines, so a sixth can only be the
            // condition a locate added. The text can still be read after the key has closed the
            // dialog.
            conditionAdded = query().sql().size() > 5;
        },
        1, 2, 1, c.style);
    EXPECT_EQ(leftOpen, c.staysOpen);
    if (c.chosen) {
        EXPECT_EQ(v.toInt(), *c.chosen);
    } else {
        EXPECT_TRUE(v.isNull());
    }
    EXPECT_EQ(conditionAdded, c.locates);
    EXPECT_TRUE(errors.empty());
}

// The list is ordered by description, so its first and current row is ZZPAR DOIS, 90003; that is
// what a plain confirm returns, even with ZZUNICO typed in the word field. 90001 comes out only
// where the key ran a locate, which closed on the single hit.
INSTANTIATE_TEST_SUITE_P(
    Focus, Keys,
    ::testing::Values(
        KeyCase{"GridEnterConfirmsTheCurrentRow", pgWordSearch, "DBGrid1", Qt::Key_Return, "", 90003, false, false},
        KeyCase{"GridEscCancels", pgWordSearch, "DBGrid1", Qt::Key_Escape, "", std::nullopt, false, false},
        KeyCase{"GridF3Locates", pgWordSearch, "DBGrid1", Qt::Key_F3, "ZZUNICO", 90001, false, true},
        KeyCase{"FieldListEnterConfirms", pgWordSearch, "ComboBox1", Qt::Key_Return, "ZZUNICO", 90003, false, false},
        KeyCase{"CaseButtonEscCancels", pgWordSearch, "RadioIdentico", Qt::Key_Escape, "", std::nullopt, false, false},
        KeyCase{"WordEnterLocates", pgWordSearch, "Word_Search", Qt::Key_Return, "zzunico", 90001, false, true},
        KeyCase{"WordF3Locates", pgWordSearch, "Word_Search", Qt::Key_F3, "zzunico", 90001, false, true},
        KeyCase{"WordEscCancels", pgWordSearch, "Word_Search", Qt::Key_Escape, "zzunico", std::nullopt, false, false},
        // The locate button is disabled with no word; the keys still locate:
        // every row starts with an empty pattern.
        KeyCase{"EmptyWordEnterStillLocates", pgWordSearch, "Word_Search", Qt::Key_Return, "", std::nullopt, true,
                true},
        KeyCase{"SingleF3DoesNothing", pgSingle, "DBGrid1", Qt::Key_F3, "ZZUNICO", std::nullopt, true, false},
        KeyCase{"SingleEnterConfirms", pgSingle, "DBGrid1", Qt::Key_Return, "", 90003, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDialog, OneEnterInTheWordFieldRunsOneLocate) {
    int opens = 0;
    openProducts([&] {
        // Takes the place of any handler set before, so it calls QueryAfterOpen itself to keep the
        // dialog's part of the work. It is set once the list is up, which keeps the opening of the
        // list out of the count.
        query().AfterOpen = [this, &opens](korva::dataset::Query&) {
            ++opens;
            dlg->QueryAfterOpen();
        };
        setWord("ZZPAR", Case::Upper);
        press(dlg->Word_Search, Qt::Key_Return);
    });
    // One press, one open: a second would mean that the key was acted on twice.
    EXPECT_EQ(opens, 1);
}

// --- what each opening starts from --------------------------------------------------

TEST_F(SearchDialog, WordAndCaseChoicePersistAndOnlyTheWordFiltersTheNextList) {
    QWidget* firstFocus = nullptr;
    bool locateEnabledAtFirst = true;
    openProducts([&] {
        firstFocus = focused();
        locateEnabledAtFirst = dlg->B_Localiza->isEnabled();
        EXPECT_TRUE(dlg->RadioMaiuscula->isChecked());
        EXPECT_EQ(dlg->ComboBox1->currentText(), QString::fromUtf8("Descrição"));
        EXPECT_EQ(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
        // Moves case, operator and field away from what the first opening showed: the second has
        // to keep the word and the Lower choice but set field and operator back from its own
        // arguments.
        setWord("ZZPAR", Case::Lower, "Iniciado", "Código");
        press(dlg->Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(firstFocus, dlg->Word_Search);
    EXPECT_FALSE(locateEnabledAtFirst);

    std::vector<std::string> sql;
    QString selected;
    openProducts([&] {
        sql = query().sql();
        selected = dlg->Word_Search->selectedText();
        EXPECT_TRUE(dlg->RadioMinuscula->isChecked());
        EXPECT_TRUE(dlg->B_Localiza->isEnabled());
        EXPECT_EQ(dlg->ComboBox1->currentText(), QString::fromUtf8("Descrição"));  // set again
        EXPECT_EQ(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(dlg->Tag, 1);
    });
    // The previous condition is gone; the kept word, in the kept case, on the
    // column and operator of this opening, is the list's only condition.
    ASSERT_EQ(sql.size(), 6u);
    // The word is lowered only in the condition; the field keeps ZZPAR as typed, as the next check
    // shows.
    EXPECT_EQ(sql[4], "WHERE Lower(\"Descrição\") LIKE '%zzpar%'");
    EXPECT_EQ(selected, QStringLiteral("ZZPAR"));
}

// Reopened, the dialog lists what the word still in its field finds: never
// a full list under an old word, and never a row confirmed by itself.
struct ReopenCase {
    const char* name;
    const char* word;  // located with Enter; several rows are left with Esc
    std::vector<std::string> listed;
};

class Reopen : public SearchDialog, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(Reopen, ListsWhatTheKeptWordFinds) {
    const ReopenCase& c = GetParam();
    openProducts([&] {
        setWord(QString::fromUtf8(c.word), Case::Upper);
        press(dlg->Word_Search, Qt::Key_Return);
        // A single hit has already closed the dialog in the first opening, so Esc is sent only if
        // it is still up.
        if (dlg->isVisible()) press(dlg->Word_Search, Qt::Key_Escape);
    });
    QString word;
    std::vector<std::string> listed;
    const Variant v = openProducts([&] {
        pump();
        word = dlg->Word_Search->text();
        auto* grid = dlg->DBGrid1;
        for (int r = 0; r < grid->gridRowCount(); ++r)
            listed.push_back(grid->cellText(r, grid->column(QStringLiteral("Sequencial"))).toStdString());
        press(dlg->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(word, QString::fromUtf8(c.word));
    EXPECT_EQ(listed, c.listed);
    // For zzunico the reopened list holds one row, yet it waits for this Enter; a locate, by
    // contrast, closes on a single hit.
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(v.toString(), c.listed.front());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(KeptWords, Reopen,
                         ::testing::Values(ReopenCase{"SeveralRowsLeftWithEsc", "zzpar", {"90002", "90003"}},
                                           ReopenCase{"OneRowConfirmed", "zzunico", {"90001"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDialog, SingleModeHidesTheWordPanelAndStartsOnTheGrid) {
    QWidget* firstFocus = nullptr;
    bool panelShown = true, locateShown = true;
    open(
        korva::cutmix::S15_PesquisaOrigem(kMix),
        [&] {
            firstFocus = focused();
            panelShown = dlg->Panel1->isVisible();
            locateShown = dlg->B_Localiza->isVisible();
        },
        1, 3, 3, pgSingle);
    EXPECT_EQ(firstFocus, dlg->DBGrid1);
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(locateShown);
    EXPECT_EQ(dlg->Tag, 0);
}

TEST_F(SearchDialog, OkWithoutARowAndCancelGiveNull) {
    // Three ways out that confirm nothing: the cancel handler, closing the window, and OK on an
    // empty list.
    EXPECT_TRUE(openProducts([&] { dlg->B_CancelaClick(); }).isNull());
    EXPECT_TRUE(openProducts([&] { dlg->close(); }).isNull());  // the window's frame
    EXPECT_TRUE(openProducts([&] {
                    setWord("NADA ASSIM ZZ", Case::Upper);
                    press(dlg->Word_Search, Qt::Key_Return);
                    dlg->B_OK->click();
                }).isNull());
    // Speaks for the third opening only, as each one resets the flag; there it shows that OK
    // closes the dialog even without a row.
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(query().active());
}

TEST_F(SearchDialog, GridDoubleClickConfirmsTheRowMovedTo) {
    const Variant v = openProducts([&] {
        setWord("ZZPAR", Case::Upper);
        press(dlg->Word_Search, Qt::Key_Return);
        // Row 1 counted from 0 is the second by code, 90003; without this move the current row
        // would be the first, 90002.
        dlg->DBGrid1->setGridRow(1);
        dlg->DBGrid1->activateGridRow();
    });
    EXPECT_EQ(v.toInt(), 90003);
}

TEST_F(SearchDialog, RowIdIsHiddenAndOmittedButStillCounted) {
    QStringList fields;
    QString selected;
    bool rowIdShown = true;
    const Variant v = open(
        "SELECT P.ROWID \"ROWID\", P.DESCRICAO \"Descrição\", P.SEQUENCIAL_PRODUTO \"Sequencial\" "
        "FROM KORVA_VEN.PRODUTO P WHERE P.DESCRICAO LIKE 'ZZUNICO%'",
        [&] {
            for (int i = 0; i < dlg->ComboBox1->count(); ++i) fields << dlg->ComboBox1->itemText(i);
            selected = dlg->ComboBox1->currentText();
            rowIdShown = dlg->DBGrid1->column(QStringLiteral("ROWID"))->visible();
            dlg->B_OK->click();
        },
        3, 3, 3);
    // ROWID is left out of the field list but still counts as position 1, so both arguments of 3
    // mean Sequencial, although it is the second entry in the list.
    EXPECT_EQ(fields, (QStringList{QString::fromUtf8("Descrição"), QStringLiteral("Sequencial")}));
    EXPECT_EQ(selected, QStringLiteral("Sequencial"));
    EXPECT_FALSE(rowIdShown);
    EXPECT_EQ(v.toInt(), 90001);
}

TEST_F(SearchDialog, ASelectThatCannotOpenFailsBeforeShowing) {
    // Calls Open directly: the error is expected before the dialog is shown, so there is nothing
    // for the timer and callback of open() to do. The statement names a table that does not exist.
    EXPECT_ANY_THROW(dlg->Open("SELECT NADA FROM KORVA_VEN.NAO_EXISTE", 1, 1, 1, pgWordSearch, {}));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(query().active());
}

}  // namespace
