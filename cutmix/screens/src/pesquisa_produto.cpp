#include "korva/cutmix/pesquisa_produto.h"

#include "korva/search/pesquisa_global5.h"
#include "korva/widgets/application.h"

namespace korva::cutmix {

korva::search::TF_PesquisaGlobal5& F_PesquisaGlobal5() {
    QWidget* owner = korva::widgets::Application::instance().mainWindow();
    // The start-up block may hold a stand-in of the same name until the
    // real dialog is registered: only the search form itself will do.
    for (QObject* child : owner->children())
        if (auto* dialog = qobject_cast<korva::search::TF_PesquisaGlobal5*>(child)) return *dialog;
    return *korva::search::createF_PesquisaGlobal5();
}

}  // namespace korva::cutmix
