#pragma once
// The library-wide references to its shared objects. The start-up block
// creates the first six, in the order they are declared here, each owned by
// the library's application object; LibExit frees them in the same order,
// clearing each reference before the object goes.

#include <QPointer>

#include "korva/widgets/form.h"

namespace korva::shell {

class TF_Erro;
class TDataModule_Library;

// The search dialogs. Their classes belong to the search work; until they
// are registered (search_dialogs.h) these hold hidden stand-ins.
extern korva::widgets::Form* F_PesquisaGlobal;
extern korva::widgets::Form* F_PesquisaGlobal2;
extern korva::widgets::Form* F_PesquisaGlobal5;
extern korva::widgets::Form* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

// The cut-mix browse screen most recently created by Ex_F_MixCorte. It is
// null once that screen is gone (after a modal show, or when a closed
// non-modal screen has been released).
extern QPointer<korva::widgets::Form> F_MixCorte;

}  // namespace korva::shell
