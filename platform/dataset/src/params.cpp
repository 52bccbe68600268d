/*
 * Finds parameters by name regardless of case, and rebuilds the list for new names while keeping
 * what matching parameters held.
 */
#include "korva/dataset/params.h"

#include <strings.h>

#include "korva/dataset/errors.h"

namespace korva::dataset {

Param* Params::find(const std::string& name) {
    for (Param& p : items_)
        if (strcasecmp(p.name.c_str(), name.c_str()) == 0) return &p;
    return nullptr;
}

const Param* Params::find(const std::string& name) const { return const_cast<Params*>(this)->find(name); }

Param& Params::byName(const std::string& name) {
    if (Param* p = find(name)) return *p;
    throw DatasetError("Parameter '" + name + "' not found");
}

// Built aside because find still searches the old list; unnamed parameters are dropped, and
// earlier pointers into the list dangle afterwards.
void Params::assignNames(const std::vector<std::string>& names) {
    std::vector<Param> next;
    for (const std::string& n : names) {
        if (Param* old = find(n)) {
            Param kept = *old;
            // The new spelling wins: "ID" requested as "id" keeps its value.
            kept.name = n;
            next.push_back(std::move(kept));
        } else {
            next.push_back(Param{n, FieldType::Unknown, Variant()});
        }
    }
    items_ = std::move(next);
}

}  // namespace korva::dataset
