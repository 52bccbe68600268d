/*
 * Creates the TF_MixCorte form through the application object and hands it back as a plain Form
 * pointer.
 */
#include "korva/shell/mix_corte_factory.h"

#include "korva/cutmix/mix_corte.h"
#include "korva/widgets/application.h"

namespace korva::shell {

korva::widgets::Form* createMixCorteScreen() {
    return korva::widgets::Application::instance().createForm<korva::cutmix::TF_MixCorte>();
}

}  // namespace korva::shell
