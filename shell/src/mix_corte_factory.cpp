#include "korva/shell/mix_corte_factory.h"

#include "korva/widgets/application.h"
#include "mix_corte_placeholder.h"

namespace korva::shell {

korva::widgets::Form* createMixCorteScreen() {
    // Until TF_MixCorte exists: the read-only list of cut mixes.
    return korva::widgets::Application::instance().createForm<TF_MixCorteProvisorio>();
}

}  // namespace korva::shell
