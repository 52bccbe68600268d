#pragma once
// The one place where Ex_F_MixCorte gets its browse screen, TF_MixCorte of
// the cut-mix register.

#include "korva/widgets/form.h"

namespace korva::shell {

// Creates a new browse screen through the application's form factory (its
// creation handlers run), hidden, with the object name "F_MixCorte".
korva::widgets::Form* createMixCorteScreen();

}  // namespace korva::shell
