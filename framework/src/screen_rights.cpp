/*
 * Asks the database session which of insert, update and delete are barred, and returns the answers
 * as three flags.
 */
#include "korva/framework/screen_rights.h"

#include "korva/dataset/query.h"

namespace korva::framework {

ScreenRights readScreenRights() {
    korva::dataset::Query q("Data_Base");
    // NVL turns an unset value into 0, which leaves that operation allowed.
    q.setSql(
        "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
    q.open();
    ScreenRights r;
    r.noInsert = q.fieldByName("NO_INSERT").asInteger() == 1;
    r.noUpdate = q.fieldByName("NO_UPDATE").asInteger() == 1;
    r.noDelete = q.fieldByName("NO_DELETE").asInteger() == 1;
    return r;
}

}  // namespace korva::framework
