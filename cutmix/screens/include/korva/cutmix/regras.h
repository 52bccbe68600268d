#pragma once
// The codes and the arithmetic of the cut-mix rules, apart from any window.

#include <cstdint>
#include <string>

#include "korva/dataset/variant.h"

namespace korva::cutmix {

// Weighing modes in the order of the editor's radio group: 'B', 'V', 'T'.
// Any other item index (none selected) has no code.
std::string codigoFormaPesagem(int itemIndex);

// Label options (REUTILIZA_ETIQUETA).
inline constexpr std::int64_t kImprimir = 0;
inline constexpr std::int64_t kReutilizar = 1;
inline constexpr std::int64_t kNaoImprimir = 2;

// A percentage as the grid shows it, two decimals, in hundredths (null is
// 0). Totals are formed and compared in hundredths: adding doubles would
// make 33,33 + 33,33 + 33,34 miss 100 by a rounding error.
std::int64_t centesimos(const korva::Variant& percentual);
inline constexpr std::int64_t kCemPorCento = 10000;

}  // namespace korva::cutmix
