/*
 * Refills one criteria query with the rows of another, field by field in position order, so both
 * must list their columns in the same order.
 */
#include "korva/framework/criteria_copy.h"

#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"

namespace korva::framework {

void copyCriteria(korva::dataset::Query& target, korva::dataset::Query& source) {
    target.close();
    target.open();
    // Checked before the first append, so a mismatch copies no row; extra fields in the target are
    // accepted and left unset.
    if (source.fieldCount() > target.fieldCount())
        throw korva::dataset::DatasetError("The criteria tables differ: " + std::to_string(source.fieldCount()) +
                                           " fields to copy into " + std::to_string(target.fieldCount()));
    source.first();
    while (!source.eof()) {
        target.append();
        for (std::size_t i = 0; i < source.fieldCount(); ++i) target.field(i).setValue(source.field(i).value());
        source.next();
        target.post();
    }
}

}  // namespace korva::framework
