/*
 * Drives the test register's list and editor through their windows and checks what reaches the
 * database. A typical test signs a user in with open(), presses a button of the list, works in the
 * editor inside a callback, and then compares the editor, the dataset state, the recorded errors
 * and the rows a second connection can see. The recurring rule is that a save or delete either
 * commits as a whole or leaves no open transaction and no stored change. Other tests cover the
 * closing question, rights, the read-only pass and the captions.
 */
#include <QAction>

#include "korva/dataset/abort.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/korva_plugin.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "case_name.h"
#include "screen_fixture.h"

namespace korva::framework::test {
namespace {

using korva::dataset::DataSetState;
using korva::widgets::MsgButton;

const char* kTable = "KORVA.TESTE_CADASTRO";

class EditorTest : public ScreenTest {
protected:
    // A detail step inside the save transaction that the database refuses.
    static void refusedDetailStep() {
        // The query names the same database that the screens use, so its insert runs inside the
        // save transaction already open there.
        korva::dataset::Query q("Data_Base");
        // The NULL description is what the database refuses, with ORA-01400. ID 900 is otherwise
        // unused, so a test can look for it to see that nothing of the step remained.
        q.setSql("insert into KORVA.TESTE_CADASTRO (ID, DESCRICAO) values (900, NULL)");
        q.execSQL();
    }
    bool inTransaction() { return database().inTransaction(); }
};

TEST_F(EditorTest, NewRecordIsSavedAndCommitted) {
    open("ADMIN");
    // The callback is registered before the click, because the click opens the editor and control
    // returns here once it has closed.
    withEditor(browse->B_Novo, [&] {
        type(editor().edtDescricao, "novo cadastro");
        type(editor().edtValor, "7");
        editor().B_Grava->click();
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(editor().isVisible());
    // The text was typed in lower case and is stored in upper case. Counting on a second
    // connection shows the commit, not merely the insert.
    EXPECT_EQ(committedRowCount(kTable, "DESCRICAO = 'NOVO CADASTRO' and VALOR = 7"), 1);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(list().updatesPending());
    EXPECT_EQ(list().state(), DataSetState::Browse);
}

struct RefusedCase {
    const char* name;
    const char* descricao;
    const char* valor;
    const char* oracleError;
};

class RefusedSave : public EditorTest, public ::testing::WithParamInterface<RefusedCase> {};

// The database refuses the record: the error reaches the handler, nothing is
// committed, no transaction stays open, and the editor is still there in edit
// with the change cached, so correcting it and saving again works.
TEST_P(RefusedSave, KeepsTheEditorOpenWithTheChangeCached) {
    const RefusedCase& c = GetParam();
    open("ADMIN");
    // Taken before the save, so that the later comparisons do not depend on how many records the
    // demo plant holds.
    const int before = committedRowCount(kTable);
    withEditor(browse->B_Novo, [&] {
        type(editor().edtDescricao, c.descricao);
        type(editor().edtValor, c.valor);
        editor().B_Grava->click();
        EXPECT_TRUE(editor().isVisible());
        EXPECT_TRUE(list().state() == DataSetState::Edit || list().state() == DataSetState::Insert);
        EXPECT_TRUE(list().updatesPending());
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ(committedRowCount(kTable), before);

        // The two new values cure every case at once: a description not yet taken, present where
        // it was missing, and 1 in place of the negative value.
        type(editor().edtDescricao, "corrigido");
        type(editor().edtValor, "1");
        editor().B_Grava->click();
    });
    // One error for two saves: the first was refused and the second went through.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.oracleError), std::string::npos) << errors[0];
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(committedRowCount(kTable), before + 1);
    EXPECT_EQ(committedRowCount(kTable, "DESCRICAO = 'CORRIGIDO'"), 1);
    EXPECT_FALSE(inTransaction());
}

// The first description, once in upper case, equals that of record 1 and breaks the unique
// constraint; -5 breaks the check on VALOR; the empty text becomes NULL, which DESCRICAO does not
// allow.
INSTANTIATE_TEST_SUITE_P(Constraints, RefusedSave,
                         ::testing::Values(RefusedCase{"Duplicate", "cadastro de teste a", "1", "ORA-00001"},
                                           RefusedCase{"Negative", "negativo", "-5", "ORA-02290"},
                                           RefusedCase{"Missing", "", "1", "ORA-01400"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The detail step inside the save transaction fails: the master goes back,
// stays cached in edit, and the next save stores it (a new record too: its
// cache must outlive the failed commit step).
struct DetailStepCase {
    const char* name;
    bool newRecord;
    const char* typed;
    const char* storedWhere;
};

class DetailStepRefused : public EditorTest, public ::testing::WithParamInterface<DetailStepCase> {};

TEST_P(DetailStepRefused, RollsTheMasterBackAndTheNextSaveStoresIt) {
    const DetailStepCase& c = GetParam();
    open("ADMIN");
    const int before = committedRowCount(kTable);
    // OnCommit runs after the master record has been written but before the commit, so its failure
    // has to undo a write that the database had already accepted.
    editor().OnCommit = [](bool) { refusedDetailStep(); };
    withEditor(c.newRecord ? browse->B_Novo : browse->B_Altera, [&] {
        type(editor().edtDescricao, c.typed);
        editor().B_Grava->click();
        EXPECT_TRUE(editor().isVisible());
        // A new record is in Edit here too, not in Insert.
        EXPECT_EQ(list().state(), DataSetState::Edit);
        EXPECT_TRUE(list().updatesPending());
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ(committedRowCount(kTable), before);
        // With a harmless step in its place the second save can pass, and the data typed before
        // must still be in the cache because nothing is typed again.
        editor().OnCommit = [](bool) {};
        editor().B_Grava->click();
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-01400"), std::string::npos);
    EXPECT_EQ(committedRowCount(kTable, "ID = 900"), 0);
    EXPECT_EQ(committedRowCount(kTable, c.storedWhere), 1);
    // The total grows by one for a new record and stays the same for an altered one, so the retry
    // may not store the record twice.
    EXPECT_EQ(committedRowCount(kTable), before + (c.newRecord ? 1 : 0));
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(list().updatesPending());
}

INSTANTIATE_TEST_SUITE_P(
    Records, DetailStepRefused,
    ::testing::Values(DetailStepCase{"Alter", false, "alterado", "ID = 1 and DESCRICAO = 'ALTERADO'"},
                      DetailStepCase{"New", true, "novo com detalhe", "DESCRICAO = 'NOVO COM DETALHE'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A check before the store or the delete tells the user something: the
// transaction has not started yet, so another workstation writes at once.
struct CheckMessageCase {
    const char* name;
    bool deleting;
};

class CheckMessage : public EditorTest, public ::testing::WithParamInterface<CheckMessageCase> {
protected:
    // Writes on a connection of its own: the error it got, or "".
    std::string writeElsewhere(const std::string& sql) {
        // If the editor's connection held the write lock, this second connection would get an
        // error text back; an empty string therefore means that the lock was free.
        char err[512] = "";
        korva_db* other = korva_db_open(file.c_str(), 0, err, sizeof err);
        if (!other) return err;
        const int rc = korva_db_exec(other, sql.c_str(), 0, nullptr, nullptr, err, sizeof err);
        korva_db_close(other);
        return rc == 0 ? std::string() : std::string(err);
    }
};

TEST_P(CheckMessage, ShownBeforeTheTransactionTakesTheLock) {
    const CheckMessageCase& c = GetParam();
    open("ADMIN");
    const char* warning = "Informe o valor do cadastro.";
    // Shows the message and then throws Abort, which stops the operation without being reported:
    // the test expects errors to stay empty.
    auto check = [warning](korva::dataset::Query&) {
        korva::widgets::MessageDlg(warning, korva::widgets::MsgKind::Warning, MsgButton::OK);
        throw korva::Abort();
    };
    std::vector<std::string> written;
    std::vector<bool> lockHeld;
    // The responder stands in for the person reading the message. While the warning is "on screen"
    // it notes whether a transaction is open and writes from elsewhere.
    korva::widgets::setMessageResponder([&](const korva::widgets::MessageRequest& r) -> std::optional<MsgButton> {
        if (r.text == warning) {
            lockHeld.push_back(!korva::dataset::Database::withOpenTransaction().empty());
            // Record 3 is not the one being altered or deleted, so the two writes cannot affect
            // each other's result.
            written.push_back(writeElsewhere("update KORVA.TESTE_CADASTRO set VALOR = 42 where ID = 3"));
            return MsgButton::OK;
        }
        return MsgButton::Yes;  // the delete's confirmation
    });
    if (c.deleting) {
        list().BeforeDelete = check;
        browse->B_Exclui->click();
    } else {
        list().BeforePost = check;
        withEditor(browse->B_Altera, [&] {
            type(editor().edtDescricao, "com aviso");
            editor().B_Grava->click();
            EXPECT_TRUE(editor().isVisible());
            EXPECT_EQ(list().state(), DataSetState::Edit);
            // With the check removed the second save goes through, which closes the editor and
            // keeps the warning at a single appearance.
            list().BeforePost = nullptr;
            editor().B_Grava->click();
        });
    }
    // The responder refers to local variables of this test, so it must not outlive them.
    korva::widgets::setMessageResponder(nullptr);
    // Exactly one entry, and an empty one: the warning came once and the other workstation's
    // update succeeded meanwhile.
    EXPECT_EQ(written, std::vector<std::string>{""});
    EXPECT_EQ(lockHeld, std::vector<bool>{false});
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(committedRowCount(kTable, "ID = 3 and VALOR = 42"), 1);
    EXPECT_EQ(committedRowCount(kTable, "ID = 1"), 1);  // the refused delete deleted nothing
    EXPECT_EQ(committedRowCount(kTable, "DESCRICAO = 'COM AVISO'"), c.deleting ? 0 : 1);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(list().updatesPending());
}

INSTANTIATE_TEST_SUITE_P(Protocols, CheckMessage,
                         ::testing::Values(CheckMessageCase{"Save", false}, CheckMessageCase{"Delete", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The seam itself: with a transaction open nothing is shown, answered by a
// responder or not, so a path that would keep the lock while a person
// reads fails here instead of at a plant.
TEST_F(EditorTest, NoWindowIsShownWhileATransactionIsOpen) {
    open("ADMIN");
    Answers answers;
    // The refusal tested here is switched on by setRefuseWhileInTransaction(true) in main; without
    // that call the windows would be shown.
    database().startTransaction();
    EXPECT_THROW(korva::widgets::MessageDlg("Aguarde", korva::widgets::MsgKind::Information),
                 korva::widgets::TransactionOpenError);
    // The delete fails at its confirmation question, before any record is touched.
    EXPECT_THROW(editor().ExcluiRegistro(list(), true, 0), korva::widgets::TransactionOpenError);
    EXPECT_THROW(editor().showModal(), korva::widgets::TransactionOpenError);
    // The refusal comes before the responder is asked, so not even an automatic answer gets a
    // window past an open transaction.
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_FALSE(editor().isVisible());
    database().rollback();
    // The same call as above now returns normally, so the open transaction was the sole reason for
    // the refusal.
    EXPECT_EQ(korva::widgets::MessageDlg("Aguarde", korva::widgets::MsgKind::Information), MsgButton::OK);
    EXPECT_EQ(answers.seen.size(), 1u);
}

TEST_F(EditorTest, NewWhoseDefaultsFailLeavesTheListAsItWas) {
    open("ADMIN");
    // The defaults are filled in after the dataset has entered Insert, so a failure at this point
    // leaves a half-made record that must be dropped.
    list().AfterInsert = [](korva::dataset::Query&) { throw std::runtime_error("Sequence KORVA.SQ_X não existe!"); };
    browse->B_Novo->click();
    pump();
    EXPECT_EQ(errors, std::vector<std::string>{"Sequence KORVA.SQ_X não existe!"});
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(list().state(), DataSetState::Browse);
    // The three records of the demo plant: the row begun by the insert is gone.
    EXPECT_EQ(list().recordCount(), 3u);
}

TEST_F(EditorTest, SaveAndInsertAnotherCommitsTheFirstBeforeInserting) {
    open("ADMIN");
    // Starts at -1, a value no count gives, so a callback that never ran cannot pass for a result.
    int committedWhileSecondOpen = -1;
    withEditor(browse->B_Novo, [&] {
        type(editor().edtDescricao, "primeiro");
        editor().B_Novo->click();
        // Counted while the second record is still being entered: the first must be committed by
        // itself and not together with the next.
        committedWhileSecondOpen = committedRowCount(kTable, "DESCRICAO = 'PRIMEIRO'");
        EXPECT_EQ(list().state(), DataSetState::Insert);
        EXPECT_FALSE(inTransaction());
        // A widget reports hasFocus() only in an active window. focusWidget() also answers for an
        // inactive one, naming the control that would receive the focus.
        EXPECT_TRUE(editor().edtDescricao->hasFocus() || editor().focusWidget() == editor().edtDescricao);
        type(editor().edtDescricao, "segundo");
        editor().Grava1->trigger();
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(committedWhileSecondOpen, 1);
    EXPECT_EQ(committedRowCount(kTable, "DESCRICAO in ('PRIMEIRO', 'SEGUNDO')"), 2);
}

// The closing question: when it is asked and what each answer does.
struct CloseCase {
    const char* name;
    const char* user;
    bool newRecord;
    bool fillDefaults;
    const char* typed;  // null: nothing typed
    bool typeBack;      // the original text typed again afterwards
    MsgButton answer;
    bool asked;
    const char* stored;  // DESCRICAO of record 1 afterwards, or of the new record
    int newRows;
};

class ClosingQuestion : public EditorTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingQuestion, AskedOnlyForUnsavedChanges) {
    const CloseCase& c = GetParam();
    open(c.user);
    browse->fillDefaults = c.fillDefaults;
    const int before = committedRowCount(kTable);
    // The first answer is for the question under test. The second is used in the Cancel case
    // alone, where the editor is left again by B_Sair.
    Answers answers({c.answer, MsgButton::No});
    bool openAfterAnswer = false;
    withEditor(c.newRecord ? browse->B_Novo : browse->B_Altera, [&] {
        if (c.typed) type(editor().edtDescricao, c.typed);
        // Returns the edit to the stored text of record 1, so the field has been touched but holds
        // no change.
        if (c.typeBack) type(editor().edtDescricao, "CADASTRO DE TESTE A");
        focusAndPress(editor().edtDescricao, Qt::Key_Escape);
        openAfterAnswer = editor().isVisible();
        if (openAfterAnswer) {  // Cancel: still open with the change; leave with No
            // Cancel must keep what was typed, in the upper case that the edit gives it.
            EXPECT_EQ(editor().edtDescricao->text(), QString(c.typed).toUpper());
            editor().B_Sair->click();
        }
    });
    EXPECT_EQ(!answers.seen.empty(), c.asked);
    if (!answers.seen.empty()) {
        EXPECT_EQ(answers.seen[0].text, "Dados alterados. Deseja gravar o registro?");
    }
    EXPECT_EQ(openAfterAnswer, c.asked && c.answer == MsgButton::Cancel);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(list().state(), DataSetState::Browse);
    EXPECT_FALSE(list().updatesPending());
    EXPECT_EQ(committedRowCount(kTable) - before, c.newRows);
    // A new record has no ID known to the test, so those cases are judged by newRows alone.
    if (!c.newRecord) {
        EXPECT_EQ(hostQuery("select DESCRICAO from KORVA.TESTE_CADASTRO where ID = 1"), c.stored);
    }
    EXPECT_TRUE(errors.empty());
}

// The question depends on values, not on keystrokes: "mudado" typed over and then restored asks
// nothing, while a new record asks although nothing was typed as soon as defaults filled it. For
// CONSULTA, who may not update, the change is dropped without asking.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClosingQuestion,
    ::testing::Values(
        CloseCase{"AlterYes", "ADMIN", false, true, "mudado", false, MsgButton::Yes, true, "MUDADO", 0},
        CloseCase{"AlterNo", "ADMIN", false, true, "mudado", false, MsgButton::No, true, "CADASTRO DE TESTE A", 0},
        CloseCase{"AlterCancel", "ADMIN", false, true, "mudado", false, MsgButton::Cancel, true, "CADASTRO DE TESTE A",
                  0},
        CloseCase{"AlterChangedBack", "ADMIN", false, true, "mudado", true, MsgButton::Yes, false,
                  "CADASTRO DE TESTE A", 0},
        CloseCase{"AlterUntouched", "ADMIN", false, true, nullptr, false, MsgButton::Yes, false, "CADASTRO DE TESTE A",
                  0},
        CloseCase{"AlterWithoutUpdateRight", "CONSULTA", false, true, "mudado", false, MsgButton::Yes, false,
                  "CADASTRO DE TESTE A", 0},
        CloseCase{"NewWithoutDefaults", "ADMIN", true, false, nullptr, false, MsgButton::Yes, false, "", 0},
        CloseCase{"NewWithDefaultsNo", "ADMIN", true, true, nullptr, false, MsgButton::No, true, "", 0},
        CloseCase{"NewTypedYes", "ADMIN", true, true, "novo", false, MsgButton::Yes, true, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, YesWithARefusedSaveKeepsTheEditorOpenInEdit) {
    open("ADMIN");
    // Yes leads to the save that is refused, No then drops the change on the second attempt to
    // leave.
    Answers answers({MsgButton::Yes, MsgButton::No});
    withEditor(browse->B_Altera, [&] {
        type(editor().edtDescricao, "cadastro de teste b");  // already taken
        editor().B_Sair->click();
        // A refused save must also cancel the closing; otherwise the typed data would be lost
        // after the user asked to keep it.
        EXPECT_TRUE(editor().isVisible());
        EXPECT_EQ(list().state(), DataSetState::Edit);
        EXPECT_FALSE(inTransaction());
        editor().B_Sair->click();  // No: dropped
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-00001"), std::string::npos);
    EXPECT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(committedRowCount(kTable, "DESCRICAO = 'CADASTRO DE TESTE A'"), 1);
}

struct DeleteCase {
    const char* name;
    bool ask;
    // Used as the answer when ask is false, and ignored when the question is shown.
    int retorno;
    MsgButton answer;
    bool asked;
    bool deleted;
};

class Delete : public EditorTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Delete, AsksOrTakesTheGivenAnswer) {
    const DeleteCase& c = GetParam();
    open("ADMIN");
    Answers answers({c.answer});
    editor().ExcluiRegistro(list(), c.ask, c.retorno);
    EXPECT_EQ(!answers.seen.empty(), c.asked);
    if (c.asked) {
        EXPECT_EQ(answers.seen[0].text, "Deseja excluir registro?");
    }
    EXPECT_EQ(committedRowCount(kTable, "ID = 1"), c.deleted ? 0 : 1);
    EXPECT_EQ(list().recordCount(), c.deleted ? 2u : 3u);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(list().updatesPending());
    EXPECT_FALSE(editor().isVisible());
}

// AskedNo passes 6 and still deletes nothing, since the person's No counts. Without a question 6
// deletes and 0 does not, whatever the prepared answer says.
INSTANTIATE_TEST_SUITE_P(Answers, Delete,
                         ::testing::Values(DeleteCase{"AskedYes", true, 0, MsgButton::Yes, true, true},
                                           DeleteCase{"AskedNo", true, 6, MsgButton::No, true, false},
                                           DeleteCase{"Given6", false, 6, MsgButton::No, false, true},
                                           DeleteCase{"Given0", false, 0, MsgButton::Yes, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, DeleteRefusedPutsTheRecordBackAndLosesNothingCommitted) {
    open("ADMIN");
    Answers answers({MsgButton::Yes});
    // OnCommit is told whether a delete is under way, so the step fails for deletes and would let
    // a save pass.
    editor().OnCommit = [](bool deleting) {
        if (deleting) refusedDetailStep();
    };
    browse->B_Exclui->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-01400"), std::string::npos);
    EXPECT_EQ(committedRowCount(kTable), 3);
    // The list had already removed the record when the step failed. Besides the rollback in the
    // database, the record has to come back in the list, which locate confirms below for ID 1.
    EXPECT_EQ(list().recordCount(), 3u);
    EXPECT_TRUE(list().locate({"ID"}, {korva::Variant(1)}));
    EXPECT_FALSE(list().updatesPending());
    EXPECT_FALSE(inTransaction());
    EXPECT_TRUE(browse->B_Exclui->isEnabled());
}

TEST_F(EditorTest, DeletingTheLastRecordDisablesAlterDeleteAndPrint) {
    // Leaves the record with ID 1 alone, so that the one delete below empties the list.
    hostExec("delete from KORVA.TESTE_CADASTRO where ID > 1");
    open("ADMIN");
    Answers answers({MsgButton::Yes});
    browse->Exclui1->trigger();
    EXPECT_EQ(committedRowCount(kTable), 0);
    EXPECT_FALSE(browse->B_Altera->isEnabled());
    EXPECT_FALSE(browse->Exclui1->isEnabled());
    EXPECT_FALSE(browse->B_Print->isEnabled());
    // New needs no current record, so it stays available on an empty list.
    EXPECT_TRUE(browse->B_Novo->isEnabled());
}

// A speed button and a classic grid of a class derived from the base ones:
// the read-only pass leaves them alone.
class DerivedButton : public korva::widgets::ToolButton {
    Q_OBJECT
public:
    using ToolButton::ToolButton;
};
// Q_OBJECT gives the class its own name in Qt's meta-object system; without it className() would
// report the base class. Since these classes are declared in a .cpp file, the generated .moc has
// to be included at its end.
class DerivedGrid : public korva::widgets::ClassicGrid {
    Q_OBJECT
public:
    using ClassicGrid::ClassicGrid;
};

TEST_F(EditorTest, ReadOnlyAlterDisablesAllButExitUntilTheNextNew) {
    open("CONSULTA");
    auto& e = editor();
    auto* extraButtons = e.make<QWidget>(e.clientArea(), "pnlExtra");
    std::vector<korva::widgets::ToolButton*> buttons;
    for (int i = 0; i < 600; ++i) {  // more than the 512 the pass once had room for
        buttons.push_back(e.make<korva::widgets::ToolButton>(extraButtons, QString("btnExtra%1").arg(i)));
        // Every other button starts disabled, so that restoring can be told from simply enabling
        // everything.
        if (i % 2) buttons.back()->setEnabled(false);
    }
    auto* derived = e.make<DerivedButton>(e.clientArea(), "btnDerivado");
    auto* grid = e.make<korva::widgets::ClassicGrid>(e.clientArea(), "grdItens");
    auto* derivedGrid = e.make<DerivedGrid>(e.clientArea(), "grdDerivado");
    auto* adiciona = e.Adiciona1;

    // An answer is ready in case the question appears after all; the empty list of seen questions
    // then shows that it did not.
    Answers answers({MsgButton::No});
    withEditor(browse->B_Altera, [&] {
        EXPECT_FALSE(e.B_Novo->isEnabled());
        EXPECT_FALSE(e.B_Grava->isEnabled());
        EXPECT_FALSE(e.Grava1->isEnabled());
        EXPECT_FALSE(adiciona->isEnabled());
        EXPECT_TRUE(e.B_Sair->isEnabled());
        EXPECT_TRUE(e.Sair1->isEnabled());
        EXPECT_TRUE(std::none_of(buttons.begin(), buttons.end(), [](auto* b) { return b->isEnabled(); }));
        EXPECT_TRUE(derived->isEnabled());
        EXPECT_TRUE(grid->isReadOnly());
        // The plain grid was made read-only while the one of the derived class was skipped, as
        // with the two kinds of button.
        EXPECT_FALSE(derivedGrid->isReadOnly());
        type(e.edtDescricao, "tentativa");  // the edits still take text
        e.Sair1->trigger();                 // no question without the update right
    });
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_EQ(list().state(), DataSetState::Browse);
    EXPECT_EQ(hostQuery("select DESCRICAO from KORVA.TESTE_CADASTRO where ID = 1"), "CADASTRO DE TESTE A");
    // That makes 610 entries, with the form itself first. The 300 extra buttons that were disabled
    // beforehand are counted too, which is how their old state can be kept.
    EXPECT_EQ(e.savedObjects()[0].SavedObject, &e);
    // The form, the extras, B_Novo and B_Grava, six menu items, one grid.
    EXPECT_EQ(e.savedObjectsCount(), 1 + 600 + 2 + 6 + 1);
    // Leaving the editor does not give the controls back; the saved states wait for NovoRegistro.
    EXPECT_FALSE(e.B_Grava->isEnabled());  // stays so until the next New

    signIn("ADMIN");
    // NovoRegistro is called directly further down and returns after the editor closes, so the
    // checks have to be queued first.
    onceEditorIsOpen([&] {
        EXPECT_TRUE(e.B_Grava->isEnabled());
        EXPECT_TRUE(adiciona->isEnabled());
        EXPECT_FALSE(grid->isReadOnly());
        // Even numbers come back enabled and odd ones disabled, exactly as the loop above left
        // them.
        for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->isEnabled(), i % 2 == 0) << i;
        e.B_Sair->click();
    });
    e.NovoRegistro(list());
    // Restoring empties the list, so the next read-only pass starts from nothing.
    EXPECT_EQ(e.savedObjectsCount(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(EditorTest, TwoReadOnlyAltersInARowStillRestoreOnNew) {
    open("CONSULTA");
    Answers answers({MsgButton::No});
    // On the second pass the controls are already disabled. If it recorded that state in place of
    // the first one, New would "restore" a disabled B_Grava and the checks below would fail.
    for (int i = 0; i < 2; ++i)
        withEditor(browse->B_Altera, [&] {
            EXPECT_FALSE(editor().B_Grava->isEnabled());
            editor().B_Sair->click();
        });
    signIn("ADMIN");
    onceEditorIsOpen([&] {
        EXPECT_TRUE(editor().B_Grava->isEnabled());
        EXPECT_TRUE(editor().Grava1->isEnabled());
        EXPECT_TRUE(editor().B_Novo->isEnabled());
        editor().B_Sair->click();
    });
    editor().NovoRegistro(list());
}

TEST_F(EditorTest, ConsultDisablesSavingOnlyWhileOpen) {
    open("ADMIN");
    Answers answers;
    // ADMIN holds all rights on this screen, so it is the consult mode alone that disables the
    // buttons.
    onceEditorIsOpen([&] {
        EXPECT_FALSE(editor().B_Grava->isEnabled());
        EXPECT_FALSE(editor().Novo1->isEnabled());
        type(editor().edtDescricao, "so olhando");
        editor().B_Sair->click();
    });
    editor().ConsultaRegistro(list());
    // The typed text was dropped without a question, as nothing can be saved in this mode.
    EXPECT_TRUE(answers.seen.empty());
    // Unlike the read-only alter, consulting hands the buttons back as soon as the editor closes.
    EXPECT_TRUE(editor().B_Grava->isEnabled());
    EXPECT_TRUE(editor().B_Novo->isEnabled());
    EXPECT_EQ(list().state(), DataSetState::Browse);
    EXPECT_EQ(listed("DESCRICAO"), "CADASTRO DE TESTE A");
}

TEST_F(EditorTest, WithoutTheInsertRightSaveAndInsertAnotherIsOff) {
    signIn("ADMIN");
    // Changed before open(), because the screen reads the rights when the list is shown.
    ownerExec("update KORVA.USUARIO_DIREITO set NO_INSERT = 1 where USUARIO = 'ADMIN' and TELA = 'F_TesteCadastro'");
    open("ADMIN");
    withEditor(browse->B_Altera, [&] {
        EXPECT_FALSE(editor().B_Novo->isEnabled());
        EXPECT_FALSE(editor().Novo1->isEnabled());
        // Saving the altered record needs the update right, which ADMIN still has; just the
        // buttons that would go on to insert are off.
        EXPECT_TRUE(editor().B_Grava->isEnabled());
        editor().B_Sair->click();
    });
}

TEST_F(EditorTest, DeleteWithoutTheRightIsRefusedSilently) {
    open("OPERADOR");
    // With ask false and mrYes the delete would go ahead if it were allowed, so the missing right
    // is what stops it. The call does not pass through a button and its guard, so the Abort
    // arrives here.
    EXPECT_THROW(editor().ExcluiRegistro(list(), false, korva::widgets::mrYes), korva::Abort);
    EXPECT_EQ(committedRowCount(kTable), 3);
    EXPECT_TRUE(errors.empty());
}

struct EditorCaptionCase {
    korva::widgets::Language language;
    // The first four are captions of the editor's buttons and menu items; ids0 is the delete
    // question and ids1 the closing question.
    const char *novo, *sair, *adiciona, *exclui, *ids0, *ids1;
};

class EditorCaptions : public EditorTest, public ::testing::WithParamInterface<EditorCaptionCase> {};

TEST_P(EditorCaptions, FollowTheActiveLanguage) {
    const EditorCaptionCase& c = GetParam();
    // Set before open() creates the forms, so they are built in this language. The fixture's
    // TearDown switches back to Portuguese for the tests that follow.
    korva::widgets::Application::instance().languages().setActive(c.language);
    open("ADMIN");
    auto& e = editor();
    EXPECT_EQ(e.B_Novo->text(), c.novo);
    // This caption is the same in all three languages.
    EXPECT_EQ(e.B_Grava->text(), "&Grava");
    EXPECT_EQ(e.B_Sair->text(), c.sair);
    EXPECT_EQ(e.Adiciona1->text(), c.adiciona);
    EXPECT_EQ(e.Exclui1->text(), c.exclui);
    // The first No keeps the record, which the alter below needs; the second drops the typed
    // change so that the editor closes.
    Answers answers({MsgButton::No, MsgButton::No});
    e.ExcluiRegistro(list(), true, 0);
    withEditor(browse->B_Altera, [&] {
        type(e.edtDescricao, "x");
        e.B_Sair->click();
    });
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].text, c.ids0);
    EXPECT_EQ(answers.seen[1].text, c.ids1);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, EditorCaptions,
    ::testing::Values(EditorCaptionCase{korva::widgets::Language::Portuguese, "&Novo", "&Sair", "&Adiciona", "&Exclui",
                                        "Deseja excluir registro?", "Dados alterados. Deseja gravar o registro?"},
                      EditorCaptionCase{korva::widgets::Language::Spanish, "&Nuevo", "&Salir", "&Añade", "&Borra",
                                        "Desea borrar el registro?", "Desea gravar el registro?"},
                      EditorCaptionCase{korva::widgets::Language::English, "&New", "E&xit", "&Adds", "&Delete",
                                        "Do you delete record?", "Do you save record?"}),
    [](const ::testing::TestParamInfo<EditorCaptionCase>& info) {
        // GoogleTest allows just letters, digits and underscores in these names and wants them
        // unique. The exit caption differs in each language, and caseName turns a text such as
        // "E&xit" into a usable name.
        return korva::testsupport::caseName(info.param.sair);
    });

}  // namespace
}  // namespace korva::framework::test

#include "test_detail_grid.moc"
