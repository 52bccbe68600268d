/*
 * Runs the products list and its filter dialog without a person at the screen. SetUp prepares the
 * session rows, puts recording handlers in place of error and message windows, and shows the list.
 * A test passes its steps to filter(), which opens the modal dialog and runs them inside it.
 * Afterwards it compares the list's rows and SQL with counts taken directly from the database.
 * What the handlers record stays in errors and messages for the test to check.
 */
#pragma once
// The products list (F_Produtos) over the demo plant with the filter builder
// installed, and helpers to run the Filter action through its window.

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "korva/dataset/query.h"
#include "korva/framework/clause_markers.h"
#include "korva/search/filtro_global2.h"
#include "korva/shell/demo_surface.h"
#include "korva/widgets/application.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "plant_fixture.h"

class FilterTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // Old rows go first, so that each name has a single value.
        hostExec("delete korva.korva_session where name in ('USUARIO', 'TELA')");
        hostExec("insert into korva.korva_session (name, c_value, n_value) values ('USUARIO', 'ADMIN', 1)");
        hostExec("insert into korva.korva_session (name, c_value, n_value) values ('TELA', 'F_Produtos', 2)");
        // Both handlers are set before the form is created, so problems while it opens are
        // recorded too.
        korva::widgets::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors.emplace_back(e.what()); });
        korva::widgets::setMessageResponder(
            [this](const korva::widgets::MessageRequest& r) -> std::optional<korva::widgets::MsgButton> {
                messages.push_back(r.text.toStdString());
                return korva::widgets::MsgButton::OK;
            });
        korva::search::installFilterBuilder();
        browse = korva::widgets::Application::instance().createForm<korva::shell::TF_Produtos>();
        browse->showForm();
        pump();
    }
    void TearDown() override {
        // The form goes while the handlers still record. They capture this fixture, so they are
        // removed before it is torn down.
        browse->free();
        korva::widgets::setMessageResponder(nullptr);
        korva::widgets::Application::instance().setExceptionHandler(nullptr);
        PlantTest::TearDown();
    }

    static void pump() {
        // Several rounds, because handling one event can post others.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // Clicks Filter; WHILE_SHOWN runs with the dialog up and must close it
    // (a dialog it leaves open is cancelled and the test fails).
    void filter(std::function<void(korva::search::TF_FiltroGlobal2&)> whileShown) {
        bool ran = false;
        // Queued before the click, because the click does not return while the modal dialog is
        // open; the dialog's own event loop fires the timer. If no dialog appears, the pump after
        // the click fires it and the failure is reported.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<korva::search::TF_FiltroGlobal2*>(QApplication::activeModalWidget());
            if (!dlg) {
                ADD_FAILURE() << "the filter builder did not show";
                return;
            }
            ran = true;
            // Qt does not support exceptions passing through its event loop, so they are caught
            // here.
            korva::widgets::runGuarded([&] { whileShown(*dlg); });
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the filter builder is still open";
                // Without this the modal loop would go on and the click would not return.
                dlg->B_Cancela1Click();
            }
        });
        browse->B_Filtro->click();
        pump();
        EXPECT_TRUE(ran);
    }

    // Adds a criteria row through the navigator and fills it as the user would.
    static void addRow(korva::search::TF_FiltroGlobal2& d, const char* campo, const char* operador, const char* v1,
                       const char* v2 = "", const char* conector = nullptr) {
        d.DBNavigator1->findChild<QAbstractButton*>(QStringLiteral("Insert"))->click();
        d.DBCtrlGrid1->editGridCell(QStringLiteral("DBComboBox1"), QString::fromUtf8(campo));
        // The operator goes in before the values, since changing it clears those it does not use.
        d.DBCtrlGrid1->editGridCell(QStringLiteral("DBComboBox2"), QString::fromUtf8(operador));
        // Null leaves the new row's default connector.
        if (conector) d.DBCtrlGrid1->editGridCell(QStringLiteral("DBComboBox3"), QString::fromUtf8(conector));
        d.DBCtrlGrid1->editGridCell(QStringLiteral("DBEdit1"), QString::fromUtf8(v1));
        d.DBCtrlGrid1->editGridCell(QStringLiteral("DBEdit2"), QString::fromUtf8(v2));
    }

    korva::dataset::Query& list() { return *browse->MainTable; }
    int listed() { return static_cast<int>(list().recordCount()); }
    int products(const std::string& where) {
        // The condition must use the alias P.
        return std::stoi(hostQuery("select count(*) from KORVA_VEN.PRODUTO P where " + where));
    }
    int whereSections() {
        int n = 0;
        for (const auto& line : list().sql()) n += korva::framework::isMarkerLine(line, korva::framework::kWhereMarker);
        return n;
    }

    korva::shell::TF_Produtos* browse = nullptr;
    std::vector<std::string> errors, messages;
};
