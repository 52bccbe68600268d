// The library's life as the host drives it: start-up, DBSync, the screen's
// openings and LibExit.
#include <cctype>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include "korva/shell/data_module.h"
#include "korva/shell/error_dialog.h"
#include "korva/session/helpers.h"
#include "korva/shell/lifecycle.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/application.h"
#include "korva/widgets/grid_access.h"
#include "shell_fixture.h"

using namespace korva::shell;
using namespace korva::session;
namespace w = korva::widgets;

namespace {

// Follows the library from start-up to LibExit on a connection that belongs to the host. Start-up
// creates the shared objects hidden and without a database; DBSync then attaches the host's
// connection and takes over the session parameters, after which screens can be opened and follow
// the session's language. LibExit frees the shared objects and any open screen but leaves the
// connection working. The list of names and the list of references run in the same creation order
// and are matched by index, so a change to one needs the same change in the other.
const QStringList kSharedNames = {
    "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
    "F_Erro",           "DataModule_Library"};

// Each shared object's reference, read when asked.
std::vector<std::function<QObject*()>> sharedReferences() {
    // Each lambda reads the global again at every call, so a caller sees null once LibExit has
    // cleared it, where a saved pointer would dangle.
    return {[] { return F_PesquisaGlobal; },
            [] { return F_PesquisaGlobal2; },
            [] { return F_PesquisaGlobal5; },
            [] { return F_PesquisaGlobal5Report; },
            [] { return static_cast<QObject*>(F_Erro); },
            [] { return static_cast<QObject*>(DataModule_Library); }};
}

// A closed screen is only queued for deletion. Ordinary event processing may hold such events back
// at this loop level, so they are sent explicitly and the object is gone on return.
void releasePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The caption of this button serves as the probe for the language a screen is using; the screen
// must have a button named B_Sair.
QString exitCaption(QWidget* screen) { return screen->findChild<QAbstractButton*>("B_Sair")->text(); }

}  // namespace

TEST_F(ShellTest, StartUpCreatesTheSharedObjectsInOrderHiddenOwnedByTheApplicationWithoutDatabaseWork) {
    QWidget* application = w::Application::instance().mainWindow();
    QStringList created;
    // Qt keeps children in the order they were added, so comparing the filtered names with
    // kSharedNames checks the order of creation, while other children of the main window are
    // ignored.
    for (QObject* child : application->children())
        if (kSharedNames.contains(child->objectName())) created << child->objectName();
    EXPECT_EQ(created, kSharedNames);
    for (const auto& reference : sharedReferences()) {
        QObject* object = reference();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->parent(), application) << object->objectName().toStdString();
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            EXPECT_FALSE(widget->isVisible()) << object->objectName().toStdString();
        }
    }
    // Until DBSync hands over a connection, the library has none of its own.
    EXPECT_FALSE(DataModule_Library->Database1().connected());
    EXPECT_FALSE(DataModule_Library->Database1().attached());
    EXPECT_STREQ(shortDateFormat(), "dd/mm/yyyy");
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().active(), w::Language::Portuguese);
}

TEST_F(ShellTest, LibExitFreesTheSharedObjectsInCreationOrderClearingEachReferenceFirst) {
    startSession();
    std::vector<std::pair<QString, bool>> freed;
    const auto references = sharedReferences();
    for (std::size_t i = 0; i < references.size(); ++i)
        QObject::connect(references[i](), &QObject::destroyed, [&freed, &references, i] {
            freed.emplace_back(kSharedNames[static_cast<int>(i)], references[i]() == nullptr);
        });
    korva::shell::LibExit();
    std::vector<std::pair<QString, bool>> expected;
    for (const QString& name : kSharedNames) expected.emplace_back(name, true);
    EXPECT_EQ(freed, expected);
    EXPECT_FALSE(started());
    // The host's connection was only lent: it still works.
    EXPECT_EQ(hostQuery("select count(*) from korva_pcp.mix_corte"), "8");
}

TEST_F(ShellTest, LibExitTakesTheScreensStillOpenWithIt) {
    startSession();
    korva::shell::Ex_F_MixCorte(false);
    // QPointer becomes null when its object is destroyed, so the result can be checked after
    // LibExit without touching freed memory.
    QPointer<w::Form> screen = F_MixCorte.data();
    korva::shell::LibExit();
    EXPECT_TRUE(screen.isNull());
}

TEST_F(ShellTest, DBSyncAdoptsTheSessionParametersAndConsumesTheirRows) {
    startSession("2");
    auto& db = DataModule_Library->Database1();
    EXPECT_TRUE(db.attached());
    // The "*BDE*" prefix marks a row as a parameter and is removed on adoption, so "*BDE*LANGUAGE"
    // with value 2 becomes "LANGUAGE=2".
    EXPECT_EQ(db.params(),
              (std::vector<std::string>{"SERVER NAME=" + file.string(), "LANGUAGE=2", "DEFAULT COMPANY=1"}));
    EXPECT_EQ(hostQuery("select count(*) from korva.korva_session where name like '*BDE*%'"), "0");
    // Only the prefixed rows are consumed; the two left over belong to the session itself.
    EXPECT_EQ(hostQuery("select count(*) from korva.korva_session"), "2");
    // Every query of the library now runs on the host's connection, session
    // state included.
    hostExec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;");
    // The session began with company 1, so a 2 here can only come from the call just made on the
    // host's side.
    EXPECT_EQ(RetornaEmpresa().toInt(), 2);
}

TEST_F(ShellTest, ASessionWithoutParameterRowsEmptiesTheParameterListAndKeepsTheConnection) {
    // Called directly, without startSession, so that no parameter rows are written beforehand.
    korva::shell::DBSync(handle);
    auto& db = DataModule_Library->Database1();
    EXPECT_TRUE(db.params().empty());
    EXPECT_TRUE(db.attached());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().active(), w::Language::Portuguese);
    // A real date from the server shows that queries work even with an empty parameter list.
    EXPECT_GT(DataHoraServidor().days, 0);
}

TEST_F(ShellTest, ASecondDBSyncReadoptsTheConnectionWithOnlyTheRowsWrittenSince) {
    startSession("1");
    korva::shell::Ex_F_MixCorte(false);
    QPointer<w::Form> screen = F_MixCorte.data();
    EXPECT_EQ(exitCaption(screen), "&Sair");
    writeSession({{"*BDE*LANGUAGE", "2"}});
    korva::shell::DBSync(handle);
    // The first DBSync consumed its rows and the second replaces the list instead of merging into
    // it, so SERVER NAME and DEFAULT COMPANY are gone.
    EXPECT_EQ(DataModule_Library->Database1().params(), std::vector<std::string>{"LANGUAGE=2"});
    // A screen already open follows the new language.
    EXPECT_EQ(exitCaption(screen), "&Salir");
}

struct LanguageCase {
    const char* name;   // the parameter's name after "*BDE*"
    const char* value;  // null: no such row
    w::Language expected;
    const char* exitCaption;
};

class SessionLanguage : public ShellTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(SessionLanguage, TheScreensSpeakTheLanguageOfTheSessionParameter) {
    const LanguageCase& c = GetParam();
    Rows rows = {{"*BDE*SERVER NAME", file.string()}};
    // A null value writes no row, which is a different case from a row whose value is empty.
    if (c.value) rows.emplace_back(std::string("*BDE*") + c.name, c.value);
    writeSession(rows);
    korva::shell::DBSync(handle);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().active(), c.expected);
    korva::shell::Ex_F_MixCorte(false);
    EXPECT_EQ(exitCaption(F_MixCorte), c.exitCaption);
    // The screen's own title has no other language.
    EXPECT_EQ(F_MixCorte->caption(), "Produto Mix");
}

// Only the exact values 2 and 3 move away from Portuguese: "2.0", "abc", "7", an empty value and a
// missing row all fall back to it. The lower-case "language" shows that the parameter's name is
// matched without regard to case.
INSTANTIATE_TEST_SUITE_P(Values, SessionLanguage,
                         ::testing::Values(LanguageCase{"LANGUAGE", "2", w::Language::Spanish, "&Salir"},
                                           LanguageCase{"LANGUAGE", "3", w::Language::English, "E&xit"},
                                           LanguageCase{"LANGUAGE", "1", w::Language::Portuguese, "&Sair"},
                                           LanguageCase{"language", "2", w::Language::Spanish, "&Salir"},
                                           LanguageCase{"LANGUAGE", "abc", w::Language::Portuguese, "&Sair"},
                                           LanguageCase{"LANGUAGE", "2.0", w::Language::Portuguese, "&Sair"},
                                           LanguageCase{"LANGUAGE", "", w::Language::Portuguese, "&Sair"},
                                           LanguageCase{"LANGUAGE", "7", w::Language::Portuguese, "&Sair"},
                                           LanguageCase{"LANGUAGE", nullptr, w::Language::Portuguese, "&Sair"}),
                         [](const auto& info) {
                             const LanguageCase& c = info.param;
                             std::string name = std::string(c.name) + "_";
                             if (!c.value) return name + "absent";
                             if (!*c.value) return name + "empty";
                             // Test names may hold only letters, digits and underscores, so "2.0"
                             // gives LANGUAGE_2_0. The cast is needed because isalnum is undefined
                             // for negative char values.
                             for (const char* v = c.value; *v; ++v)
                                 name += std::isalnum(static_cast<unsigned char>(*v)) ? *v : '_';
                             return name;
                         });

TEST_F(ShellTest, TwoNonModalOpeningsGiveTwoScreensAndTheReferenceDesignatesTheSecond) {
    startSession();
    korva::shell::Ex_F_MixCorte(false);
    // Kept before the second opening, which points F_MixCorte at the new screen.
    QPointer<w::Form> first = F_MixCorte.data();
    korva::shell::Ex_F_MixCorte(false);
    QPointer<w::Form> second = F_MixCorte.data();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(dynamic_cast<w::GridAccess*>(second->findChild<QObject*>("cxGridPrincipla"))->gridRowCount(), 8);

    // A closed non-modal screen is released; the other one stays.
    first->closeForm();
    releasePending();
    EXPECT_TRUE(first.isNull());
    // Closing the first screen must not clear the reference, which by now designates the second.
    EXPECT_EQ(F_MixCorte.data(), second.data());
    second->closeForm();
    releasePending();
    EXPECT_TRUE(F_MixCorte.isNull());
}

TEST_F(ShellTest, AModalOpeningShowsTheListAndDestroysTheScreenWhenItCloses) {
    startSession();
    // A modal opening returns only once the screen has closed, so the script does all the checks
    // meanwhile and ends them with Alt+F4.
    const std::string result = drive(R"(wait F_MixCorte
expect F_MixCorte title "Produto Mix"
expect F_MixCorte.cxGridPrincipla rowcount 8
expect F_MixCorte.cxGridPrincipla cell:Pesagem "Virtual na Saída"
row F_MixCorte.cxGridPrincipla 2
expect F_MixCorte.cxGridPrincipla cell:id_mix_corte 3
expect F_MixCorte.cxGridPrincipla cell:Pesagem "Balança"
key F_MixCorte.cxGridPrincipla Alt+F4
expect-closed F_MixCorte
)",
                                     [] { korva::shell::Ex_F_MixCorte(true); });
    EXPECT_EQ(result, "ok");
    // No releasePending is needed here: a modal screen is already destroyed when the opening
    // returns.
    EXPECT_TRUE(F_MixCorte.isNull());
}

TEST_F(ShellTest, AScriptThatEndsWithTheListStillOpenFailsUnlessItSaysSo) {
    startSession();
    // Escape does nothing on the list: the script ends with it open.
    const std::string open =
        drive("wait F_MixCorte\nkey F_MixCorte.cxGridPrincipla escape\n", [] { korva::shell::Ex_F_MixCorte(true); });
    EXPECT_NE(open.find("line 2: (end of script): windows still open: F_MixCorte"), std::string::npos) << open;
    EXPECT_TRUE(F_MixCorte.isNull());  // closed for the host all the same
    EXPECT_EQ(drive("wait F_MixCorte\nleave-open\n", [] { korva::shell::Ex_F_MixCorte(true); }), "ok");
    EXPECT_TRUE(F_MixCorte.isNull());
}
