// The server's role-password verifier and the client's answer to its
// challenge: bcrypt (cost 12) as the slow step, then the SCRAM keys of
// RFC 5802 over HMAC-SHA-256. Only the verifier and single-use answers ever
// reach the server.

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include "pg_role_key.h"

namespace korva::erp::detail {
namespace {

using Bytes = std::vector<unsigned char>;

// Two lowercase digits a byte, high nibble first: 0x0a becomes "0a". Lowercase matters for the
// answer, because korva_role_answer accepts a proof only if it matches ^[0-9a-f]{64}$.
std::string toHex(const Bytes& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 0x0f];
    }
    return out;
}

// Takes digits of either case in pairs, so "ff" gives the single byte 255. Empty text gives an
// empty result, while an odd length or a character that is no hex digit throws.
Bytes fromHex(std::string_view text) {
    if (text.size() % 2 != 0) throw std::runtime_error("The server's role challenge is malformed");
    Bytes out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // from_chars reports success as soon as one digit was read: for "1g" it yields 1 and stops
        // a character early. Comparing the end pointer is what rejects such a pair.
        if (ec != std::errc() || end != text.data() + i + 2)
            throw std::runtime_error("The server's role challenge is malformed");
        out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

Bytes hmacSha256(const Bytes& key, const Bytes& message) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(),
              &size))
        throw std::runtime_error("HMAC-SHA-256 failed (OpenSSL)");
    // The buffer was sized for the largest OpenSSL digest; SHA-256 fills 32 bytes, and the rest
    // must go before the result serves as a key or a mask.
    out.resize(size);
    return out;
}

Bytes sha256(const Bytes& data) {
    Bytes out(SHA256_DIGEST_LENGTH);
    SHA256(data.data(), data.size(), out.data());
    return out;
}

// HMAC-SHA-256 keyed by bcrypt(password, setting) over "Client Key".
Bytes clientKey(std::string_view password, const std::string& setting) {
    // crypt_rn needs a terminated string, which a string_view does not promise, hence this copy,
    // wiped as soon as the hash is made.
    std::string clear(password);
    struct crypt_data work {};
    // crypt_rn rather than crypt_r: the sanitizer runtime wraps crypt_r and, in
    // a plug-in loaded after start-up, its wrapper calls through a null pointer.
    const char* hashed = crypt_rn(clear.c_str(), setting.c_str(), &work, static_cast<int>(sizeof work));
    OPENSSL_cleanse(clear.data(), clear.size());
    // libcrypt signals failure either by a null pointer or by a string starting with '*', which no
    // real hash does. Without this check, the failure text would be used as the HMAC key.
    if (!hashed || hashed[0] == '*') {
        OPENSSL_cleanse(&work, sizeof work);
        throw std::runtime_error("bcrypt refused the role password's setting");
    }
    // The result points into the work area, so it is copied before that is wiped. The whole hash
    // string, setting included, is the HMAC key, just as korva_set_role_clause feeds the full text
    // of crypt() to hmac.
    Bytes salted(hashed, hashed + std::char_traits<char>::length(hashed));
    OPENSSL_cleanse(&work, sizeof work);
    static const std::string label = "Client Key";
    Bytes key = hmacSha256(salted, Bytes(label.begin(), label.end()));
    OPENSSL_cleanse(salted.data(), salted.size());
    return key;
}

}  // namespace

std::string pgRoleVerifier(std::string_view password) {
    std::array<unsigned char, 16> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        throw std::runtime_error("No random salt for the role password (OpenSSL RAND_bytes failed)");
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // The setting carries method, cost and salt, and the server's crypt() must understand it too,
    // since korva_set_role_clause hashes with the same one. The 16 random bytes are the full salt
    // of bcrypt.
    if (!crypt_gensalt_rn("$2a$", kPgRoleBcryptCost, reinterpret_cast<const char*>(random.data()),
                          static_cast<int>(random.size()), setting, sizeof setting))
        throw std::runtime_error("No bcrypt setting for the role password (crypt_gensalt)");
    Bytes key = clientKey(password, setting);
    // A bcrypt setting contains no colon, so string_to_array on the server splits this text into
    // exactly three parts: the scheme, the setting and the stored key.
    const std::string verifier = std::string("scram-bcrypt:") + setting + ":" + toHex(sha256(key));
    OPENSSL_cleanse(key.data(), key.size());
    return verifier;
}

std::string pgRoleAnswer(std::string_view password, std::string_view challenge) {
    // The hex nonce contains no colon, so the last one is the boundary whatever the setting holds.
    // The nonce is decoded before the password is hashed, so a malformed one fails without the
    // cost of bcrypt.
    const auto colon = challenge.rfind(':');
    if (colon == std::string_view::npos) throw std::runtime_error("The server's role challenge is malformed");
    const std::string setting(challenge.substr(0, colon));
    const Bytes nonce = fromHex(challenge.substr(colon + 1));
    Bytes key = clientKey(password, setting);
    // The server holds the same stored key and nonce and can therefore compute this mask itself.
    // XOR undoes itself: key ^ mask ^ mask gives the client key back, whose SHA-256 the server
    // compares with the stored key.
    const Bytes mask = hmacSha256(sha256(key), nonce);
    Bytes proof(key.size());
    // Key and mask are both SHA-256 sized, 32 bytes, so the index stays within both and the proof
    // comes out as 64 hex digits.
    for (std::size_t i = 0; i < key.size(); ++i) proof[i] = key[i] ^ mask[i];
    OPENSSL_cleanse(key.data(), key.size());
    return toHex(proof);
}

}  // namespace korva::erp::detail
