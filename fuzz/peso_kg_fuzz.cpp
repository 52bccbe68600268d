// The yield window's entry weight as a user types it, and the yield spread
// from it. Checks besides "no crash, no hang": a weight read is within 0 and
// the maximum and reads back the same from its own kg text, in either
// language's marks; where the point is the decimal mark a text without a
// point is whole kilograms (a comma there only groups); the spread over
// percentages made from the input adds up to the weight exactly, each
// product within a gram of its exact share.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "korva/cutmix/rendimento.h"

using namespace korva::cutmix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (char decimal : {',', '.'}) {
        const auto g = pesoEmGramas(text, decimal);
        if (!g) continue;
        if (*g < 0 || *g > kPesoMaximoGramas) std::abort();
        if (decimal == '.' && text.find('.') == std::string_view::npos && *g % 1000 != 0) std::abort();
        const char grouping = decimal == ',' ? '.' : ',';
        if (pesoEmGramas(formataKg(*g, decimal, grouping), decimal) != g) std::abort();
    }
    // Percentages from the bytes, the last one completing 100,00.
    std::vector<std::int64_t> shares;
    std::int64_t left = 10000;
    for (std::size_t i = 0; i + 1 < size && shares.size() < 40; i += 2) {
        const std::int64_t c = ((data[i] << 8) | data[i + 1]) % (left + 1);
        shares.push_back(c);
        left -= c;
    }
    shares.push_back(left);
    std::int64_t weight = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i) weight = (weight << 8) | data[i];
    weight &= 0x7fffffffffffffff;
    const Simulacao s = simulaRendimento("V", weight, shares);
    if (s.recusa || s.gramas.size() != shares.size()) std::abort();
    __int128 total = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const __int128 exact = static_cast<__int128>(weight) * shares[i];  // in 1/10000 g
        const __int128 diff = static_cast<__int128>(s.gramas[i]) * 10000 - exact;
        if (diff <= -10000 || diff >= 10000) std::abort();
        total += s.gramas[i];
    }
    if (total != weight) std::abort();
    return 0;
}
