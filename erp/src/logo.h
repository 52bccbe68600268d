#pragma once
// Company logos for the demo companies, drawn in code as 24-bit BMP files
// (the format the ERP keeps in KORVA_FIS.EMPRESA.LOGOTIPO).

#include <cstdint>
#include <string_view>
#include <vector>

namespace korva::erp::detail {

struct Rgb {
    std::uint8_t r, g, b;
};

// A round badge with the initials and the trade name beside it, underlined.
// Letters A-Z and blanks are drawn; anything else is left out.
std::vector<std::uint8_t> drawLogoBmp(std::string_view initials, std::string_view tradeName, Rgb colour);

}  // namespace korva::erp::detail
