#pragma once
// The white strip across the top of every search dialog and of the filter
// builder: Panel_ToolBar holding ToolBar1 with "&OK" and "&Cancela" first.
// A dialog adds its own buttons after these, then closes the strip, which
// pushes the buttons to the left and gives them the dialog's width.

#include <initializer_list>

#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"

namespace korva::search::detail {

struct FaixaOkCancela {
    widgets::Panel* Panel_ToolBar = nullptr;
    widgets::ToolBar* ToolBar1 = nullptr;
    widgets::ToolButton* B_OK = nullptr;
    widgets::ToolButton* B_Cancela = nullptr;
};

FaixaOkCancela criaFaixaOkCancela(widgets::Form& form);
void fechaFaixa(const FaixaOkCancela& faixa, std::initializer_list<widgets::ToolButton*> botoes, int largura);

}  // namespace korva::search::detail
