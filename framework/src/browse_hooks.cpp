/*
 * Holds two process-wide hooks, each default-constructed on first call and handed out by
 * reference.
 */
#include "korva/framework/browse_hooks.h"

namespace korva::framework {

FilterDialogFactory& filterDialogFactory() {
    static FilterDialogFactory factory;
    return factory;
}

ListingPrinter& listingPrinter() {
    static ListingPrinter printer;
    return printer;
}

}  // namespace korva::framework
