// The four search dialogs made at start-up: they exist from the start under
// their names, but their panels, grids and menus are made only when first
// used (opened, a component looked up by name, shown), and a dialog made
// that late, after the session chose its language, is the same working
// dialog as one made at once.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "case_name.h"
#include "gui_support.h"
#include "korva/search/pesquisa_global.h"
#include "korva/search/pesquisa_global2.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/search/pesquisa_global5_report.h"
#include "korva/shell/data_module.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/translation.h"
#include "shell_fixture.h"

using korva::widgets::Form;
namespace s = korva::search;

namespace {

constexpr const char* kProducts = "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO FROM KORVA_VEN.PRODUTO P";
// A word only one product of the demo plant holds.
constexpr const char* kWord = "moela de frango cong. cx 10kg food";

// Runs STEP with F up, after the dialog's own first turn of the loop (the
// multi-select dialog locates once as it opens); a dialog STEP leaves open
// is cancelled and the case fails.
class WhileUp {
public:
    WhileUp(Form& f, std::function<void()> step) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, &f, step] {
            if (turn_++ == 0) {
                timer_.start(0);
                return;
            }
            if (!f.isVisible()) {
                ADD_FAILURE() << f.objectName().toStdString() << " is not up";
                return;
            }
            korva::widgets::runGuarded(step);
            if (f.isVisible()) {
                ADD_FAILURE() << f.objectName().toStdString() << " stayed open";
                f.setModalResult(korva::widgets::mrCancel);
            }
        });
        timer_.start(0);
    }

private:
    QTimer timer_;
    int turn_ = 0;
};

std::string text(const korva::Variant& v) { return v.isNull() ? "null" : v.toString(); }

// What each dialog's callers set before showing it, and a search as a user
// runs it (the word typed, searched, the one row confirmed): what it returned.
void preparaPesquisaGlobal(Form& f) {
    auto& d = dynamic_cast<s::TF_PesquisaGlobal&>(f);
    d.Query->query().setSql(std::string(kProducts) + " WHERE UPPER(P.DESCRICAO) LIKE :WordSearch");
    d.ResultField = 1;
    d.WordSearch = true;
}

std::string usaPesquisaGlobal(Form& f) {
    auto& d = dynamic_cast<s::TF_PesquisaGlobal&>(f);
    preparaPesquisaGlobal(d);
    WhileUp up(d, [&d] {
        d.Word_Search->setText(QString::fromLatin1(kWord));
        d.B_Pesquisa->click();
        d.B_OK->click();
    });
    return text(d.Open());
}

std::string usaPesquisaGlobal2(Form& f) {
    auto& d = dynamic_cast<s::TF_PesquisaGlobal2&>(f);
    WhileUp up(d, [&d] {
        d.Word_Search->setText(QString::fromLatin1(kWord).toUpper());
        d.B_Pesquisa->click();
        d.B_OK->click();
    });
    return text(d.Open(kProducts, 1, 3, 1, s::pgWordSearch));
}

std::string usaPesquisaGlobal5(Form& f) {
    auto& d = dynamic_cast<s::TF_PesquisaGlobal5&>(f);
    WhileUp up(d, [&d] {
        d.Word_Search->setText(QString::fromLatin1(kWord));
        d.B_Localiza->click();  // one row found: confirmed at once
    });
    return text(d.Open(kProducts, 1, 3, 3, s::pgWordSearch));
}

std::string usaPesquisaGlobal5Report(Form& f) {
    auto& d = dynamic_cast<s::TF_PesquisaGlobal5Report&>(f);
    d.parametrosPesquisa.Sql = kProducts;
    d.parametrosPesquisa.ResultField = 1;
    d.parametrosPesquisa.DefaultField = 3;
    d.parametrosPesquisa.DefaultOperator = 3;
    WhileUp up(d, [&d] {
        d.Word_Search->setText(QString::fromLatin1(kWord));
        d.B_Localiza->click();  // one row found: confirmed at once
    });
    const auto list = d.Open();
    if (!list) return "none";
    std::string joined;
    for (const std::string& item : *list) joined += (joined.empty() ? "" : ",") + item;
    return joined;
}

struct SearchDialog {
    const char* name;
    Form** shared;
    Form* (*create)();
    void (*prepare)(Form&);
    std::string (*use)(Form&);
};

const std::vector<SearchDialog>& searchDialogs() {
    static const std::vector<SearchDialog> dialogs = {
        {"F_PesquisaGlobal", &korva::shell::F_PesquisaGlobal, []() -> Form* { return s::createF_PesquisaGlobal(); },
         preparaPesquisaGlobal, usaPesquisaGlobal},
        {"F_PesquisaGlobal2", &korva::shell::F_PesquisaGlobal2, []() -> Form* { return s::createF_PesquisaGlobal2(); },
         [](Form&) {}, usaPesquisaGlobal2},
        {"F_PesquisaGlobal5", &korva::shell::F_PesquisaGlobal5, []() -> Form* { return s::createF_PesquisaGlobal5(); },
         [](Form&) {}, usaPesquisaGlobal5},
        {"F_PesquisaGlobal5Report", &korva::shell::F_PesquisaGlobal5Report,
         []() -> Form* { return s::createF_PesquisaGlobal5Report(); }, [](Form&) {}, usaPesquisaGlobal5Report},
    };
    return dialogs;
}

std::size_t widgetsOf(const Form& f) { return f.findChildren<QWidget*>().size(); }

// Every named component with its kind, caption, hint, state and shortcut:
// what a user sees of the dialog and what a script can reach.
std::vector<std::string> components(const Form& f) {
    std::vector<std::string> out = {"title \"" + f.windowTitle().toStdString() + "\""};
    for (const QObject* c : f.findChildren<QObject*>()) {
        if (c->objectName().isEmpty()) continue;
        std::string line = c->objectName().toStdString() + " " + c->metaObject()->className() + " \"" +
                           korva::widgets::componentCaption(c).toStdString() + "\"";
        if (auto* w = qobject_cast<const QWidget*>(c))
            line += " hint \"" + w->toolTip().toStdString() + "\"" + (w->isHidden() ? " hidden" : "") +
                    (w->isEnabled() ? "" : " disabled");
        if (auto* a = qobject_cast<const QAction*>(c))
            line += " key " + a->shortcut().toString().toStdString() + (a->isEnabled() ? "" : " disabled");
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SearchDialogsOnDemand : public ShellTest {
protected:
    // The host's session in English; errors and message boxes are kept, not shown.
    void startInEnglish() {
        startSession("3");
        korva::widgets::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors.emplace_back(e.what()); });
    }
    void TearDown() override {
        korva::widgets::Application::instance().setExceptionHandler(nullptr);
        ShellTest::TearDown();
    }

    korva::testsupport::Answers answers;
    std::vector<std::string> errors;
};

TEST_F(SearchDialogsOnDemand, StartUpAndTheLanguageSwitchMakeNoneOfTheirWidgets) {
    korva::testsupport::pump();  // Qt polishes the hidden windows made at start-up
    startInEnglish();
    ASSERT_EQ(korva::shell::DataModule_Library->siLangDispatcher_Main().active(), korva::widgets::Language::English);
    for (const SearchDialog& d : searchDialogs()) {
        SCOPED_TRACE(d.name);
        Form* f = *d.shared;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName().toStdString(), d.name);
        EXPECT_EQ(widgetsOf(*f), 0u);
        EXPECT_FALSE(f->isVisible());
        // What callers set before the first opening is there from the start.
        EXPECT_NE(f->findChild<QObject*>("Query"), nullptr);
        EXPECT_NE(f->findChild<QObject*>("DataSource1"), nullptr);
    }
}

enum class FirstUse { Open, LookUpByName, Show };

struct FirstUseCase {
    std::string name;
    std::size_t dialog;
    FirstUse use;
};

void PrintTo(const FirstUseCase& c, std::ostream* os) { *os << c.name; }

class SearchDialogFirstUse : public SearchDialogsOnDemand, public ::testing::WithParamInterface<FirstUseCase> {};

TEST_P(SearchDialogFirstUse, GivesTheWholeWorkingDialogInTheSessionLanguage) {
    const SearchDialog& d = searchDialogs().at(GetParam().dialog);
    // As the dialogs were before: made whole at once, in the start-up
    // language, then switched with the session.
    Form* eager = d.create();
    korva::widgets::ensureBuilt(eager);
    struct Free {
        Form* f;
        ~Free() { f->free(); }
    } freeEager{eager};

    startInEnglish();
    Form& lazy = **d.shared;
    ASSERT_EQ(widgetsOf(lazy), 0u);
    switch (GetParam().use) {
        case FirstUse::Open: break;  // the search below is the first use
        case FirstUse::LookUpByName:
            EXPECT_NE(lazy.component<QLineEdit>("Word_Search"), nullptr);
            EXPECT_GT(widgetsOf(lazy), 0u);
            break;
        case FirstUse::Show:
            d.prepare(lazy);
            lazy.show();
            EXPECT_TRUE(lazy.isVisible());
            EXPECT_GT(widgetsOf(lazy), 0u);
            lazy.hide();
            break;
    }
    const std::string expected =
        hostQuery("select sequencial_produto from korva_ven.produto where upper(descricao) like '%" +
                  QString::fromLatin1(kWord).toUpper().toStdString() + "%'");
    EXPECT_EQ(d.use(lazy), expected);
    EXPECT_EQ(d.use(*eager), expected);
    // Both as they settle once closed: a grid sized to its rows lays itself
    // out again when its query closes.
    korva::testsupport::pump();
    EXPECT_EQ(components(lazy), components(*eager));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
}

std::vector<FirstUseCase> firstUseCases() {
    const std::pair<FirstUse, const char*> uses[] = {
        {FirstUse::Open, "Open"}, {FirstUse::LookUpByName, "LookUpByName"}, {FirstUse::Show, "Show"}};
    std::vector<FirstUseCase> cases;
    for (std::size_t dialog = 0; dialog < searchDialogs().size(); ++dialog)
        for (const auto& [use, name] : uses)
            cases.push_back({std::string(searchDialogs()[dialog].name) + "_" + name, dialog, use});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachDialogEachPath, SearchDialogFirstUse, ::testing::ValuesIn(firstUseCases()),
                         [](const auto& info) { return korva::testsupport::caseName(info.param.name); });

}  // namespace
