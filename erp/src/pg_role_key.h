#pragma once
// The role password on the server, without the clear text ever reaching it.

#include <string>
#include <string_view>

namespace korva::erp::detail {

inline constexpr int kPgRoleBcryptCost = 12;

// What the server keeps: "scram-bcrypt:<bcrypt setting>:<stored key hex>".
std::string pgRoleVerifier(std::string_view password);

// The answer to the server's challenge "<bcrypt setting>:<nonce hex>": the
// client key masked by HMAC(stored key, nonce), in hex.
std::string pgRoleAnswer(std::string_view password, std::string_view challenge);

}  // namespace korva::erp::detail
