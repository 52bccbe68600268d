/*
 * Runs SQL on the host's handle and reports failures as non-fatal expectations, so the calling
 * test carries on after one.
 */
#include "host_access.h"

#include <gtest/gtest.h>

#include "korva/korva_plugin.h"

namespace korva::testsupport {

std::string hostQuery(korva_db* handle, const std::string& sql) {
    char out[4096] = "", err[512] = "";
    EXPECT_EQ(korva_db_query_text(handle, sql.c_str(), out, sizeof out, err, sizeof err), 0) << err;
    return out;
}

void hostExec(korva_db* handle, const std::string& sql) {
    char err[512] = "";
    EXPECT_EQ(korva_db_exec(handle, sql.c_str(), 0, nullptr, nullptr, err, sizeof err), 0) << err;
}

// Old rows are deleted first, so signing in again replaces the session. User ANA on screen X
// leaves USUARIO/ANA with n_value 1 and TELA/X with 2.
void signIn(korva_db* handle, const std::string& user, const std::string& screen) {
    hostExec(handle, "delete korva.korva_session where name in ('USUARIO', 'TELA')");
    const char* names[] = {"c_value"};
    for (const auto& [name, value, order] : {std::tuple{"USUARIO", user, "1"}, std::tuple{"TELA", screen, "2"}}) {
        // Only the fixed name and number are spliced into the SQL; the value is bound, so quotes
        // in it do no harm.
        const std::string sql = std::string("insert into korva.korva_session (name, c_value, n_value) values ('") +
                                name + "', :c_value, " + order + ")";
        const char* values[] = {value.c_str()};
        char err[512] = "";
        EXPECT_EQ(korva_db_exec(handle, sql.c_str(), 1, names, values, err, sizeof err), 0) << err;
    }
}

}  // namespace korva::testsupport
