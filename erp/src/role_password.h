#pragma once
// Salted, slow hash of the KORVA_USER role password; the clear text is never stored.

#include <string>
#include <string_view>

namespace korva::erp::detail {

// Setting under which the hash lives in KORVA_SERVER_SETTINGS.
inline constexpr const char* kRolePasswordSetting = "KORVA_USER_PASSWORD_HASH";

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh random salt.
std::string hashRolePassword(std::string_view password);

// False for a wrong password and for a stored value in an unknown form.
bool verifyRolePassword(std::string_view password, std::string_view stored);

}  // namespace korva::erp::detail
