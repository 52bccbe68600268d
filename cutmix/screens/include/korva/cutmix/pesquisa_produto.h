#pragma once
// The product search of the editor: the module's one search dialog
// F_PesquisaGlobal5, which the library creates at start-up and every search
// reuses.

namespace korva::search {
class TF_PesquisaGlobal5;
}

namespace korva::cutmix {

// The shared instance among the application's windows; created (owned by
// the application, kept for later searches) when there is none yet.
korva::search::TF_PesquisaGlobal5& F_PesquisaGlobal5();

}  // namespace korva::cutmix
