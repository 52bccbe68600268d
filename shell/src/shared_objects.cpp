/*
 * Defines the shell's shared pointers, all null until StartUp or Ex_F_MixCorte sets them.
 */
#include "korva/shell/shared_objects.h"

namespace korva::shell {

korva::widgets::Form* F_PesquisaGlobal = nullptr;
korva::widgets::Form* F_PesquisaGlobal2 = nullptr;
korva::widgets::Form* F_PesquisaGlobal5 = nullptr;
korva::widgets::Form* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
// A QPointer clears itself when the form is destroyed, so LibExit need not reset it.
QPointer<korva::widgets::Form> F_MixCorte;

}  // namespace korva::shell
