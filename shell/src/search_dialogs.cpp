/*
 * Creates the four search dialogs from a table of factories, one slot for each SearchDialog value.
 * createSearchDialog calls the slot's factory, or builds a plain named form when the slot is
 * empty. registerSearchDialog replaces a slot, which affects later creations only, so it has to
 * run before StartUp to change the dialogs made there.
 */
#include "korva/shell/search_dialogs.h"

#include <array>

#include "korva/search/pesquisa_global.h"
#include "korva/search/pesquisa_global2.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/search/pesquisa_global5_report.h"
#include "korva/widgets/application.h"

namespace korva::shell {

namespace {

// Indexed by the enum's numeric value, so the order here, in the factory table and in SearchDialog
// must agree.
constexpr std::array<const char*, 4> kNames = {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                               "F_PesquisaGlobal5Report"};

// The dialogs that exist; a slot left empty keeps its stand-in.
std::array<SearchDialogFactory, 4>& factories() {
    static std::array<SearchDialogFactory, 4> table = {
        SearchDialogFactory{[]() -> korva::widgets::Form* { return korva::search::createF_PesquisaGlobal(); }},
        SearchDialogFactory{[]() -> korva::widgets::Form* { return korva::search::createF_PesquisaGlobal2(); }},
        SearchDialogFactory{[]() -> korva::widgets::Form* { return korva::search::createF_PesquisaGlobal5(); }},
        SearchDialogFactory{[]() -> korva::widgets::Form* { return korva::search::createF_PesquisaGlobal5Report(); }},
    };
    return table;
}

std::size_t slot(SearchDialog dialog) { return static_cast<std::size_t>(dialog); }

// Holds the dialog's place until its form exists: hidden, never shown by
// anything of the library.
korva::widgets::Form* standIn(SearchDialog dialog) {
    auto* form = korva::widgets::Application::instance().createForm<korva::widgets::Form>();
    form->setObjectName(QString::fromLatin1(searchDialogName(dialog)));
    return form;
}

}  // namespace

const char* searchDialogName(SearchDialog dialog) { return kNames.at(slot(dialog)); }

void registerSearchDialog(SearchDialog dialog, SearchDialogFactory factory) {
    factories().at(slot(dialog)) = std::move(factory);
}

korva::widgets::Form* createSearchDialog(SearchDialog dialog) {
    const auto& factory = factories().at(slot(dialog));
    return factory ? factory() : standIn(dialog);
}

}  // namespace korva::shell
