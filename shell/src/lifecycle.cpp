#include "korva/shell/lifecycle.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include <QApplication>

#include "korva/dataset/database.h"
#include "korva/search/filtro_global2.h"
#include "korva/shell/data_module.h"
#include "korva/shell/error_dialog.h"
#include "korva/session/helpers.h"
#include "korva/shell/inconsistency_view.h"
#include "korva/shell/mix_corte_factory.h"
#include "korva/shell/script_session.h"
#include "korva/shell/search_dialogs.h"
#include "korva/shell/shared_objects.h"
#include "korva/reports/install.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/grid_layouts.h"
#include "korva/widgets/message_dlg.h"

namespace korva::shell {

namespace {

bool g_started = false;
const char* g_shortDateFormat = "";

korva::widgets::Application& app() { return korva::widgets::Application::instance(); }

// Free-and-clear: the reference no longer designates the object by the time
// it is destroyed.
template <typename T>
void freeAndNil(T*& reference) {
    if (T* object = std::exchange(reference, nullptr)) {
        if constexpr (std::is_base_of_v<korva::widgets::Form, T>)
            object->free();
        else
            delete object;
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The session's LANGUAGE as a whole number; 1 when absent or not one.
int languageNumber(const std::string& value) {
    std::size_t start = value.find_first_not_of(' ');
    if (start == std::string::npos) return 1;
    if (value[start] == '+') ++start;
    int number = 0;
    const char* first = value.data() + start;
    const char* last = value.data() + value.size();
    auto [end, ec] = std::from_chars(first, last, number);
    return ec == std::errc() && end == last && first != last ? number : 1;
}

std::int64_t wholeSeconds(korva::DateTime t) { return std::llround(t.days * 86400.0); }

}  // namespace

bool started() { return g_started; }

const char* shortDateFormat() { return g_shortDateFormat; }

void StartUp() {
    if (g_started) return;
    // The widget layer's own start: the application object, and Qt with it
    // when the host runs none.
    app().mainWindow();
    F_PesquisaGlobal = createSearchDialog(SearchDialog::PesquisaGlobal);
    F_PesquisaGlobal2 = createSearchDialog(SearchDialog::PesquisaGlobal2);
    F_PesquisaGlobal5 = createSearchDialog(SearchDialog::PesquisaGlobal5);
    F_PesquisaGlobal5Report = createSearchDialog(SearchDialog::PesquisaGlobal5Report);
    F_Erro = app().createForm<TF_Erro>();
    DataModule_Library = new TDataModule_Library(app().mainWindow());
    // Print on every browse screen, and the accounting path's window.
    korva::reports::installListingPrinter();
    korva::reports::installFichaMix();
    setInconsistencyView(korva::reports::mostraInconsistencias);
    g_shortDateFormat = "dd/mm/yyyy";
    // Every list screen's Filter button opens the filter builder.
    korva::search::installFilterBuilder();
    g_started = true;
}

void DBSync(korva_db* handle) {
    app().mainWindow();
    app().setExceptionHandler([](const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(nullptr, e);
        else
            korva::widgets::MessageDlg(QString::fromUtf8(e.what()), korva::widgets::MsgKind::Error);
    });
    auto& db = DataModule_Library->Database1();
    db.closeDataSets();
    db.close();
    db.attach(handle);
    std::string parametros;
    session::SincronizaSessaoBDE(parametros);
    db.detach();
    db.setParams(splitLines(parametros));
    db.attach(handle);
    DataModule_Library->libraryDatabase().keepSessionForReconnect();
    // Column widths a user set are kept per user.
    korva::widgets::GridLayouts::setUser(QString::fromStdString(db.param("USER NAME")));
    const int language = languageNumber(db.param("LANGUAGE"));
    DataModule_Library->siLangDispatcher_Main().setActive(korva::widgets::languageFromNumber(language));
}

bool clocksDiffer(korva::DateTime server, korva::DateTime localBefore, korva::DateTime localAfter) {
    constexpr std::int64_t kLimit = 10800;  // 0.125 day
    const std::int64_t s = wholeSeconds(server);
    return s - kLimit > wholeSeconds(localAfter) || s + kLimit < wholeSeconds(localBefore);
}

void Ex_F_MixCorte(bool modal) {
    korva::widgets::Form* screen = createMixCorteScreen();
    F_MixCorte = screen;
    if (!modal) {
        // A closed non-modal screen is released; closing it never touches the
        // host's own loop (the library's windows hang off its hidden window).
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->showForm();
        return;
    }
    struct Destroy {
        QPointer<korva::widgets::Form> screen;
        ~Destroy() {
            if (screen) screen->free();
        }
    } destroy{screen};
    const korva::DateTime localBefore = korva::DateTime::now();
    const korva::DateTime server = session::DataHoraServidor();
    const korva::DateTime localAfter = korva::DateTime::now();
    if (clocksDiffer(server, localBefore, localAfter)) {
        korva::widgets::MessageDlg(QString::fromUtf8(kClockMessage), korva::widgets::MsgKind::Warning,
                                   korva::widgets::MsgButton::OK);
        return;
    }
    screen->showModal();
}

void LibExit() {
    if (!g_started) return;
    abandonScript();
    freeAndNil(F_PesquisaGlobal);
    freeAndNil(F_PesquisaGlobal2);
    freeAndNil(F_PesquisaGlobal5);
    freeAndNil(F_PesquisaGlobal5Report);
    freeAndNil(F_Erro);
    freeAndNil(DataModule_Library);
    // The counterpart of the start: the windows still open go with the
    // hidden main window, and Qt with them when the library started it. The
    // handler pointed at F_Erro, which is gone.
    app().setExceptionHandler(nullptr);
    app().shutdown();
    g_started = false;
}

}  // namespace korva::shell
