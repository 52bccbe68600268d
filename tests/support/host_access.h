#pragma once
// The plant database as the host sees it: statements through the public C
// calls on the host's own handle, outside the library's named database.

#include <string>

struct korva_db;

namespace korva::testsupport {

// First column of the first row ("" for null or no row); a failure fails the test.
std::string hostQuery(korva_db* handle, const std::string& oracleSql);
void hostExec(korva_db* handle, const std::string& oracleSql);
// Writes the session rows USUARIO and TELA, as the host does before opening a screen.
void signIn(korva_db* handle, const std::string& user, const std::string& screen);

}  // namespace korva::testsupport
