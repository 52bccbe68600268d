// F_Erro: every error that reaches the library's application.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include "korva/dataset/abort.h"
#include "korva/shell/error_dialog.h"
#include "korva/shell/inconsistency_view.h"
#include "korva/shell/lifecycle.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "shell_fixture.h"

using namespace korva::shell;
namespace w = korva::widgets;

namespace {

// Drives errors from the throw to what the user reads and can copy. The helper throws inside
// runGuarded, which passes the exception on for display: in F_Erro once a session has started, in
// a plain message box before that. The fixture works the window through scripts and compares the
// clipboard with the layout built by copied. Errors carrying the upper-case tag CTB_ONLINE take
// another path, where pending inconsistencies reach a replaceable view and are then cleared. That
// view is shared state, so the fixture resets it around each test.
void raise(const std::string& message) {
    w::runGuarded([&] { throw std::runtime_error(message); });
}

// Builds the clipboard text the copy command must produce: both headings and both texts end in
// CRLF, with a blank line between the blocks. The arguments go in unchanged, so a text of several
// lines must already use CRLF between them.
std::string copied(const std::string& shown, const std::string& technical) {
    return "****** Mensagem Exibida ******\r\n" + shown + "\r\n\r\n****** Mensagem Técnica ******\r\n" + technical +
           "\r\n";
}

class ErrorDialog : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startSession();
        // No view is installed by default; a test that wants to observe the inconsistencies sets
        // its own.
        setInconsistencyView(nullptr);
    }
    void TearDown() override {
        // The views set by the tests capture local variables by reference, and those are gone once
        // the test body has ended, so the view is dropped before the base class tears anything
        // down.
        setInconsistencyView(nullptr);
        ShellTest::TearDown();
    }
    // Shows the error and copies what the dialog shows.
    std::string showAndCopy(const std::string& message) {
        // The copy comes before the click on OK because the click closes the window. Without that
        // click the script would end with F_Erro still open, which drive reports instead of "ok".
        const std::string result = drive(
            "wait F_Erro\nclick F_Erro.Copiarinformaestcnicas1\nclick F_Erro.SpeedButton1\n", [&] { raise(message); });
        // A function that returns a value cannot use ASSERT_EQ, so after a failed script the
        // caller still receives whatever the clipboard holds.
        EXPECT_EQ(result, "ok");
        return w::clipboardText().toStdString();
    }
    // Numbers its rows from 1, so addPending(2) plants DOC1 and DOC2. The INSERT names no columns:
    // its six values must follow the order of the table's columns.
    void addPending(int rows) {
        for (int i = 1; i <= rows; ++i)
            plantSql("INSERT INTO KORVA_FIS__INCONSISTENCIA_PENDENTE VALUES (1, '2026-12-14', " + std::to_string(i) +
                     ", 'NF', 'DOC" + std::to_string(i) + "', 'Conta contábil não informada')");
    }
    // Counts the recorded inconsistencies, which live in a different table from the pending ones
    // planted above. The host's SQL writes schema.table where plantSql writes the same name with
    // two underscores.
    std::string inconsistencias() { return hostQuery("select count(*) from korva_fis.inconsistencia_contabilizacao"); }
};

// The position and size expected of one component, in the coordinates of its parent widget.
struct Placement {
    const char* name;
    QRect geometry;
};

TEST_F(ErrorDialog, HasTheComponentsOfTheMessageWindow) {
    EXPECT_EQ(F_Erro->caption(), "Mensagem");
    EXPECT_TRUE(F_Erro->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(F_Erro->size(), QSize(479, 208));
    // Equal minimum and maximum sizes keep the window from being resized, which the fixed
    // geometries below depend on.
    EXPECT_EQ(F_Erro->minimumSize(), F_Erro->maximumSize());
    for (const Placement& p : {Placement{"Image1", {0, 0, 479, 208}}, Placement{"Image2", {164, 14, 53, 57}},
                               Placement{"Memo1", {159, 71, 305, 90}}, Placement{"SpeedButton1", {270, 169, 100, 25}}})
        EXPECT_EQ(F_Erro->component<QWidget>(p.name)->geometry(), p.geometry) << p.name;
    EXPECT_FALSE(F_Erro->component<QLabel>("Image1")->pixmap().isNull());
    EXPECT_FALSE(F_Erro->component<QLabel>("Image2")->pixmap().isNull());

    auto* memo = F_Erro->component<QPlainTextEdit>("Memo1");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(0, 0, 128));
    // Only the memo may accept the focus, so that keys pressed in the window reach it. Children
    // that are windows themselves, such as a popup menu, are left out of the check.
    for (QWidget* child : F_Erro->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && !child->isWindow()) {
            EXPECT_EQ(child, memo) << child->objectName().toStdString() << " takes the focus";
        }

    auto* ok = F_Erro->component<QAbstractButton>("SpeedButton1");
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_TRUE(ok->font().bold());
    EXPECT_EQ(ok->cursor().shape(), Qt::PointingHandCursor);

    auto* menu = F_Erro->component<QMenu>("PopupMenu1");
    // Stops the test here if the count is wrong, because the next lines index both actions.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->objectName(), "Copiarinformaestcnicas1");
    EXPECT_EQ(menu->actions()[0]->text(), "Copiar informações técnicas");
    EXPECT_EQ(menu->actions()[1]->objectName(), "Fechar1");
    EXPECT_EQ(menu->actions()[1]->text(), "Fechar");
    // Key_Return is the main Enter key; Qt reports the one on the numeric keypad as Key_Enter.
    EXPECT_EQ(menu->actions()[1]->shortcut(), QKeySequence(Qt::Key_Return));
}

TEST_F(ErrorDialog, ShowsTheDatabasesWordsAndCopiesBothTextsEachLineEndedByCrLf) {
    // The "ORA-20001: " prefix disappears from the text shown but stays in the technical part.
    EXPECT_EQ(showAndCopy("ORA-20001: Mix sem produtos de origem"),
              copied("Mix sem produtos de origem", "ORA-20001: Mix sem produtos de origem"));
}

TEST_F(ErrorDialog, ATranslationOfSeveralLinesBecomesLinesOfTheMemo) {
    // Code 9999 is the number in ORA-09999, so the leading zero is no part of the key. The two
    // char() calls store a real CRLF inside the message.
    plantSql(
        "INSERT OR REPLACE INTO KORVA__ERRO_MENSAGEM (CODIGO_ERRO, OBJETO, MENSAGEM) "
        "VALUES (9999, NULL, 'Primeira linha' || char(13) || char(10) || 'Segunda linha')");
    // The memo gives its line break back as a bare \n, so the script expects that form, while the
    // clipboard must carry CRLF again.
    const std::string result = drive(
        "wait F_Erro\nexpect F_Erro.Memo1 text \"Primeira linha\\nSegunda linha\"\nclick F_Erro.Copiarinformaestcnicas1\n"
        "click F_Erro.SpeedButton1\n",
        [] { raise("ORA-09999: falha de teste"); });
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(w::clipboardText().toStdString(), copied("Primeira linha\r\nSegunda linha", "ORA-09999: falha de teste"));
}

// Without a readable text the window would be empty: it shows the error
// in its own words instead (it used to show nothing at all).
TEST_F(ErrorDialog, ANullTranslationShowsTheTechnicalMessage) {
    // The first message has no error code at all and the second has one without a translation.
    // Both fall back to the whole message, prefix included, in both blocks of the copy.
    EXPECT_EQ(showAndCopy("falha sem código"), copied("falha sem código", "falha sem código"));
    EXPECT_EQ(showAndCopy("ORA-12899: value too large for column"),
              copied("ORA-12899: value too large for column", "ORA-12899: value too large for column"));
}

// What the engine says when the disk is full, the file is read-only or
// another workstation holds the lock, as the user reads it.
struct EngineFault {
    // Becomes the last part of the generated test name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    const char* technical;
    const char* shown;
};

// Inheriting from ErrorDialog gives each fault its own session and a cleared view.
class EngineFaults : public ErrorDialog, public ::testing::WithParamInterface<EngineFault> {};

TEST_P(EngineFaults, ShowAReadableText) {
    const EngineFault& f = GetParam();
    EXPECT_EQ(showAndCopy(f.technical), copied(f.shown, f.technical));
}

// The last case is the contrast: ORA-00600 gets no friendlier wording, so the shown text equals
// the technical one, code included.
INSTANTIATE_TEST_SUITE_P(
    Texts, EngineFaults,
    ::testing::Values(
        EngineFault{"DiskFull", "ORA-01653: the database file cannot grow: the disk is full (database or disk is full)",
                    "Não há espaço em disco para gravar no banco de dados. Libere espaço no servidor e tente "
                    "novamente."},
        EngineFault{"ReadOnly", "ORA-16000: database open for read-only access",
                    "O banco de dados está somente para leitura: nada pode ser gravado. Verifique a permissão de "
                    "gravação do arquivo do banco de dados ou contate o suporte do sistema."},
        EngineFault{"DiskWrite", "ORA-01114: IO error writing to the database file (disk I/O error)",
                    "Não foi possível gravar no banco de dados (falha de disco). Nada foi gravado; verifique o disco "
                    "e tente novamente."},
        EngineFault{"Busy", "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired",
                    "O registro está sendo gravado por outra estação neste momento. Aguarde alguns segundos e "
                    "tente novamente."},
        EngineFault{"OtherInternalError", "ORA-00600: internal error in the embedded database: out of memory",
                    "ORA-00600: internal error in the embedded database: out of memory"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the server gone, it cannot word its own errors: a lost connection is
// worded here, in the session's language; any other error is not.
TEST(ErrorWithoutServer, ALostConnectionIsWordedInTheSessionsLanguage) {
    using korva::widgets::Language;
    struct Case {
        const char* technical;
        Language language;
        // The expected beginning of the text; an empty string means that no text at all may come
        // back.
        const char* starts;
    };
    // ORA-03114 appears twice with the same message, so only the language can account for the
    // different wording. The last two cases yield nothing: one has another code, the other
    // mentions ORA-03113 in the middle of the text instead of at its start.
    const Case cases[] = {
        {"ORA-03113: end-of-file on communication channel (FATAL: terminating connection)", Language::Portuguese,
         "A conexão com o servidor do banco de dados caiu."},
        {"ORA-03113: the connection to the database server was lost while committing", Language::Spanish,
         "Se perdió la conexión con el servidor"},
        {"ORA-03114: not connected to the database server", Language::English, "The database server does not answer."},
        {"ORA-03114: not connected to the database server", Language::Portuguese,
         "O servidor do banco de dados não responde."},
        {"ORA-00001: unique constraint violated", Language::Portuguese, ""},
        {"falha ORA-03113 no meio do texto", Language::English, ""},
    };
    for (const Case& c : cases) {
        const QString shown = korva::shell::textoSemServidor(QString::fromUtf8(c.technical), c.language);
        // Every string starts with the empty string, so startsWith alone would accept anything for
        // the cases that expect no text; those are checked with isEmpty.
        EXPECT_TRUE(*c.starts ? shown.startsWith(QString::fromUtf8(c.starts)) : shown.isEmpty())
            << c.technical << " -> " << shown.toStdString();
    }
}

TEST_F(ErrorDialog, TheSameErrorTwiceIsTranslatedAfreshEachTime) {
    plantSql(
        "INSERT OR REPLACE INTO KORVA__ERRO_MENSAGEM (CODIGO_ERRO, OBJETO, MENSAGEM) VALUES (9998, NULL, 'Antes')");
    EXPECT_EQ(showAndCopy("ORA-09998: x"), copied("Antes", "ORA-09998: x"));
    // Changing the row between two identical errors would expose a remembered translation, because
    // the second copy would still say "Antes".
    plantSql("UPDATE KORVA__ERRO_MENSAGEM SET MENSAGEM = 'Depois' WHERE CODIGO_ERRO = 9998");
    EXPECT_EQ(showAndCopy("ORA-09998: x"), copied("Depois", "ORA-09998: x"));
}

TEST_F(ErrorDialog, ClosesWithEnterInTheMessageOrTheMenuButNotWithEscape) {
    // The second error is shown as soon as the first window has closed.
    const std::string result = drive(R"(wait F_Erro
expect F_Erro.Memo1 text um
key F_Erro.Memo1 escape
expect F_Erro visible true
expect F_Erro.Memo1 text um
key F_Erro.Memo1 enter
expect F_Erro.Memo1 text dois
click F_Erro.Fechar1
expect F_Erro visible false
)",
                                     [] {
                                         // runGuarded does not let the exception out, so this call
                                         // returns normally and the second error is raised after
                                         // it.
                                         raise("ORA-20001: um");
                                         raise("ORA-20001: dois");
                                     });
    EXPECT_EQ(result, "ok");
}

TEST_F(ErrorDialog, TheSilentAbortShowsNothing) {
    ShowCounter counter("F_Erro");
    // Abort goes through the same runGuarded as the other errors, so the count of zero shows that
    // it is dropped there and not merely left unraised.
    EXPECT_EQ(drive("", [] { w::runGuarded([] { throw korva::Abort(); }); }), "ok");
    EXPECT_EQ(counter.shown, 0);
}

TEST_F(ErrorDialog, AnAccountingErrorRecordsShowsAndClearsTheInconsistenciesWithoutAMessage) {
    addPending(2);
    // Stays at -1 if the view is not called, which a call with an empty query, giving 0, could not
    // be confused with.
    int seen = -1;
    std::string firstDocument;
    // The view must take what it needs from the query while it runs, since the rows are cleared
    // afterwards; the results are kept in locals and checked once drive has returned.
    setInconsistencyView([&](korva::dataset::Query& q) {
        seen = static_cast<int>(q.recordCount());
        q.first();
        firstDocument = q.fieldByName("DOCUMENTO").asString();
        EXPECT_EQ(q.fieldByName("DESCRICAO").asString(), "Conta contábil não informada");
    });
    ShowCounter counter("F_Erro");
    EXPECT_EQ(drive("", [] { raise("ORA-20050: CTB_ONLINE - lançamento sem conta"); }), "ok");
    EXPECT_EQ(counter.shown, 0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(firstDocument, "DOC1");
    EXPECT_EQ(inconsistencias(), "0");
}

TEST_F(ErrorDialog, AnAccountingErrorWithoutInconsistenciesShowsNothingAtAll) {
    bool viewed = false;
    setInconsistencyView([&](korva::dataset::Query&) { viewed = true; });
    ShowCounter counter("F_Erro");
    // With nothing pending, the view is not called with an empty query, and the error itself is
    // not shown in its place either.
    EXPECT_EQ(drive("", [] { raise("ORA-20050: CTB_ONLINE"); }), "ok");
    EXPECT_FALSE(viewed);
    EXPECT_EQ(counter.shown, 0);
}

TEST_F(ErrorDialog, TheTagInLowerCaseTakesTheNormalPath) {
    addPending(1);
    bool viewed = false;
    setInconsistencyView([&](korva::dataset::Query&) { viewed = true; });
    EXPECT_EQ(showAndCopy("ORA-20001: ctb_online indisponível"),
              copied("ctb_online indisponível", "ORA-20001: ctb_online indisponível"));
    EXPECT_FALSE(viewed);
    // The tag is matched by case, so this error leaves the pending row where it was.
    EXPECT_EQ(hostQuery("select count(*) from korva_fis.inconsistencia_pendente"), "1");
}

TEST_F(ErrorDialog, AFailingInconsistencyViewStillClearsAndTheErrorIsShownAsRaised) {
    addPending(1);
    // The exception thrown by the view does not replace the error being handled: the memo shows
    // the original message with its code, and the recorded rows are cleared as after a successful
    // view.
    setInconsistencyView([](korva::dataset::Query&) { throw std::runtime_error("relatório indisponível"); });
    const std::string result =
        drive("wait F_Erro\nexpect F_Erro.Memo1 text \"ORA-20050: CTB_ONLINE falhou\"\nclick F_Erro.SpeedButton1\n",
              [] { raise("ORA-20050: CTB_ONLINE falhou"); });
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(inconsistencias(), "0");
}

struct BrokenObject {
    const char* table;    // dropped from the plant database
    const char* message;  // the error raised
};

class BrokenDatabase : public ErrorDialog, public ::testing::WithParamInterface<BrokenObject> {};

TEST_P(BrokenDatabase, TheDialogShowsTheTechnicalMessageOnceAndReturns) {
    plantSql(std::string("DROP TABLE ") + GetParam().table);
    ShowCounter counter("F_Erro");
    // Each case removes a table that the handling itself reads or writes. That second failure must
    // not reach the user, so both blocks of the copy hold the error first raised.
    EXPECT_EQ(showAndCopy(GetParam().message), copied(GetParam().message, GetParam().message));
    // A failure inside the handling that was raised as an error of its own would open the window
    // again and make this 2.
    EXPECT_EQ(counter.shown, 1);
}

// The first case breaks the lookup of the translation, the other two break the accounting path.
// The table name also serves as the test name, so no table may appear twice.
INSTANTIATE_TEST_SUITE_P(
    Calls, BrokenDatabase,
    ::testing::Values(BrokenObject{"KORVA__ERRO_MENSAGEM", "ORA-00001: unique constraint violated"},
                      BrokenObject{"KORVA_FIS__INCONSISTENCIA_PENDENTE", "ORA-20050: CTB_ONLINE"},
                      BrokenObject{"KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO", "ORA-20050: CTB_ONLINE"}),
    [](const auto& info) { return std::string(info.param.table); });

// Uses the plain fixture, which has started the library but opened no session.
TEST_F(ShellTest, BeforeDBSyncErrorsDoNotReachTheErrorDialog) {
    ShowCounter counter("F_Erro");
    std::vector<QString> plain;
    // Answers OK in the user's place and keeps the text, so no message box has to be closed by
    // hand.
    w::setMessageResponder([&](const w::MessageRequest& r) -> std::optional<w::MsgButton> {
        plain.push_back(r.text);
        return w::MsgButton::OK;
    });
    raise("ORA-20001: antes da sessão");
    // The responder holds the local vector by reference and must be removed before the test ends.
    w::setMessageResponder(nullptr);
    EXPECT_EQ(counter.shown, 0);
    // The code stays in the text, unlike in F_Erro, which shows ORA-20001 messages without it.
    EXPECT_EQ(plain, std::vector<QString>{"ORA-20001: antes da sessão"});
}

}  // namespace
