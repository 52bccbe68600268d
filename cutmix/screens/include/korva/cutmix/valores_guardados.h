#pragma once
// The cuts' values kept per mix (KORVA_PCP.MIX_CORTE_VALOR, cents per kg;
// product 0 stands for the entry's cost), as the value window and the yield
// tree read and keep them. A plant from before the table answers with a
// korva::dataset::DatabaseError, which the windows take as "not kept here".

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace korva::cutmix {

inline constexpr std::int64_t kProdutoCustoEntrada = 0;

// The values kept for mix ID_MIX, by product.
std::map<std::int64_t, std::int64_t> valoresGuardados(std::int64_t idMix);

struct ValorGuardado {
    std::int64_t idMix = 0;
    std::int64_t produto = 0;
    std::optional<std::int64_t> centavosKg;  // none: the kept value is removed
};

// Replaces each of VALORES (or removes it), all in one transaction; the
// mixes' other values stay as they were.
void guardaValores(const std::vector<ValorGuardado>& valores);

}  // namespace korva::cutmix
