#include "korva/cutmix/regras.h"

#include <cmath>

namespace korva::cutmix {

std::string codigoFormaPesagem(int itemIndex) {
    switch (itemIndex) {
    case 0:
        return "B";
    case 1:
        return "V";
    case 2:
        return "T";
    default:
        return {};
    }
}

std::int64_t centesimos(const korva::Variant& percentual) {
    if (percentual.isNull())
        return 0;
    return std::llround(percentual.toDouble() * 100.0);
}

}  // namespace korva::cutmix
