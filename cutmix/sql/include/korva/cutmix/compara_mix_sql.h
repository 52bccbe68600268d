#pragma once
// What the comparison of two mixes reads besides the history: the search of
// the other mix. Read only.

#include <cstdint>
#include <string>

namespace korva::cutmix {

// The mix search of the comparison: every mix but ID_MIX_CORTE, by
// description. Columns "Código" (the key, the search's result),
// "Descrição", "Pesagem". The key comes from the module's own sequence, so
// the text carries no user input.
std::string C1_PesquisaMix(std::int64_t idMixCorte);

}  // namespace korva::cutmix
