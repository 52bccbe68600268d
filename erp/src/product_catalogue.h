#pragma once
// The meat products of the demo plant: cuts of beef, pork and poultry, offal
// and by-products, in the states and packings a plant sells them.

#include <string>
#include <vector>

namespace korva::erp::detail {

struct ProductEntry {
    std::string code;  // five digits, first digit is the product group
    std::string description;
    const char* classification;  // 'CCO' carcass and primal cuts that enter cutting, 'PAC', 'MIU', 'SUB'
    bool active;
};

// Same list, in the same order, on every call.
const std::vector<ProductEntry>& productCatalogue();

// The description the catalogue gives a cut in a state ("RESF."/"CONG.") and
// packing, for the domestic market.
std::string productDescription(const std::string& cut, const char* state, const char* packing);

}  // namespace korva::erp::detail
