/*
 * Turns a password into a self-describing text and checks a password against such a text. Hashing
 * draws a random salt and runs PBKDF2; verifying splits the text, repeats the derivation with the
 * salt and iteration count found there, and compares the results. A malformed text gives false,
 * while an OpenSSL failure throws.
 */
#include "role_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace korva::erp::detail {
namespace {

// Applies to new hashes only. Verification reads the count from the stored text, so changing this
// leaves existing hashes usable.
constexpr int kIterations = 60000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::string_view kScheme = "pbkdf2-sha256";

std::string toHex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0f];
    }
    return out;
}

// Accepts digits of either case. Empty text succeeds with an empty result, so a caller that needs
// bytes must check for that.
bool fromHex(std::string_view text, std::vector<unsigned char>& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // The end test catches a pair such as "4g", where from_chars succeeds after one digit.
        if (ec != std::errc() || end != text.data() + i + 2) return false;
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
                                  std::size_t size) {
    std::vector<unsigned char> key(size);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(size),
                          key.data()) != 1)
        throw std::runtime_error("Hashing the role password failed (OpenSSL PBKDF2)");
    return key;
}

}  // namespace

std::string hashRolePassword(std::string_view password) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("No random salt for the role password (OpenSSL RAND_bytes failed)");
    auto key = derive(password, salt, kIterations, kHashBytes);
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + toHex(salt.data(), salt.size()) + "$" +
           toHex(key.data(), key.size());
}

bool verifyRolePassword(std::string_view password, std::string_view stored) {
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto cut = stored.find('$');
        // The first three parts must end in '$' and the fourth must not contain one, so both
        // "a$b$c" and a text with four separators are refused.
        if ((cut == std::string_view::npos) != (i == parts.size() - 1)) return false;
        parts[i] = stored.substr(0, cut);
        if (cut != std::string_view::npos) stored.remove_prefix(cut + 1);
    }
    int iterations = 0;
    auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    std::vector<unsigned char> salt, expected;
    // An empty expected hash must be refused here: comparing zero bytes reports equality, so any
    // password would match. The end test on the count refuses text like "60000x".
    if (parts[0] != kScheme || ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations <= 0 ||
        !fromHex(parts[2], salt) || !fromHex(parts[3], expected) || expected.empty())
        return false;
    // Deriving as many bytes as were stored keeps both buffers the same length for the comparison,
    // whose time does not depend on where they differ.
    auto key = derive(password, salt, iterations, expected.size());
    return CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0;
}

}  // namespace korva::erp::detail
