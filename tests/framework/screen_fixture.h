#pragma once
// The test register's list and editor, created as the library creates its
// screens, with helpers to drive them through their windows.

#include <functional>

#include <QApplication>

#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/translation.h"
#include "support.h"
#include "teste_cadastro.h"

namespace korva::framework::test {

class ScreenTest : public PlantTest {
protected:
    void TearDown() override {
        delete browse;
        korva::widgets::Application::instance().languages().setActive(korva::widgets::Language::Portuguese);
        PlantTest::TearDown();
    }

    // Signs USER in, creates the list and shows it (rights read, list open).
    F_TesteCadastro& open(const std::string& user) {
        signIn(user);
        browse = korva::widgets::Application::instance().createForm<F_TesteCadastro>();
        browse->showForm();
        pump();
        return *browse;
    }
    F_TesteCadastroDetalhe& editor() { return *browse->F_TesteCadastroDetalhe_; }
    korva::dataset::Query& list() { return *browse->MainTable; }

    // Clicks BUTTON of the list, running WHILE_OPEN once the editor it opens
    // is up; WHILE_OPEN must leave the editor closed.
    void withEditor(QAbstractButton* button, std::function<void()> whileOpen) {
        onceEditorIsOpen(std::move(whileOpen));
        button->click();
        pump();
    }

    // Runs WHILE_OPEN once the editor is up (opened right after this call).
    void onceEditorIsOpen(std::function<void()> whileOpen) {
        whenShown([this, whileOpen] {
            if (!editor().isVisible()) {
                ADD_FAILURE() << "the editor did not open";
                return;
            }
            korva::widgets::runGuarded(whileOpen);
            if (editor().isVisible()) {  // a failed step must not hang the run
                ADD_FAILURE() << "the editor is still open; errors: " << errors.size()
                              << (errors.empty() ? "" : " " + errors.back());
                editor().QDialog::done(0);
            }
        });
    }

    // Types TEXT over what the edit shows, as the keyboard would.
    static void type(korva::widgets::DBEdit* edit, const QString& text) {
        edit->window()->activateWindow();
        QApplication::setActiveWindow(edit->window());
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) press(edit, Qt::Key_Delete);
        for (QChar c : text) press(edit, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }

    std::string listed(const char* field) { return list().fieldByName(field).asString(); }

    F_TesteCadastro* browse = nullptr;
};

}  // namespace korva::framework::test
