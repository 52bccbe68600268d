#pragma once
// The demo plant database for tests: built once per test program (it takes a
// moment), copied into a folder of its own for every test.

#include <filesystem>
#include <string>

namespace korva::testsupport {

inline constexpr const char* kRolePassword = "TESTROLEPASSWORD0123456789ABC";

// A fresh copy of the demo plant for the running test, in an emptied folder
// named after prefix, the process and the test. Returns the database file;
// remove its parent folder when the test ends.
std::filesystem::path freshDemoPlant(const std::string& prefix);

}  // namespace korva::testsupport
