#pragma once
// The one place where Ex_F_MixCorte gets its browse screen. The cut-mix work
// replaces the body of createMixCorteScreen() (mix_corte_factory.cpp) with
//   return korva::widgets::Application::instance().createForm<TF_MixCorte>();
// Until then it builds the read-only list of mix_corte_placeholder.h.

#include "korva/widgets/form.h"

namespace korva::shell {

// Creates a new browse screen through the application's form factory (its
// creation handlers run), hidden, with the object name "F_MixCorte".
korva::widgets::Form* createMixCorteScreen();

}  // namespace korva::shell
