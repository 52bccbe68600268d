#pragma once
// Where the start-up block gets its four search dialogs. The search work
// registers the real forms here (or fills the table in search_dialogs.cpp);
// a slot without a registered form gets a hidden stand-in form bearing the
// dialog's object name, so that creation and free orders already hold.

#include <functional>

#include "korva/widgets/form.h"

namespace korva::shell {

enum class SearchDialog { PesquisaGlobal, PesquisaGlobal2, PesquisaGlobal5, PesquisaGlobal5Report };

// Object name of the dialog's instance: "F_PesquisaGlobal", ...
const char* searchDialogName(SearchDialog dialog);

// Creates the dialog, hidden, owned by the application object.
using SearchDialogFactory = std::function<korva::widgets::Form*()>;

// Replaces the factory of one slot; an empty factory restores the stand-in.
void registerSearchDialog(SearchDialog dialog, SearchDialogFactory factory);

korva::widgets::Form* createSearchDialog(SearchDialog dialog);

}  // namespace korva::shell
