// libcrypto's functions as the module calls them: the role password's key
// derivation and random salt load libcrypto.so.3 on their first call.
// Wiping a secret needs no library and must not load one on every session.
#include <string.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "library_on_demand.h"

namespace {

constexpr const char* kCryptoSoname = "libcrypto.so.3";
constexpr const char* kCryptoPackage = "libssl3";

}  // namespace

#define KORVA_LIBCRYPTO(name)                                                                  \
    ([] {                                                                                      \
        static const auto function =                                                           \
            korva::ondemand::resolve<decltype(&::name)>(kCryptoSoname, kCryptoPackage, #name); \
        return function;                                                                       \
    }())

extern "C" {

int RAND_bytes(unsigned char* buf, int num) { return KORVA_LIBCRYPTO(RAND_bytes)(buf, num); }
const EVP_MD* EVP_sha256(void) { return KORVA_LIBCRYPTO(EVP_sha256)(); }
int PKCS5_PBKDF2_HMAC(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                      const EVP_MD* digest, int keylen, unsigned char* out) {
    return KORVA_LIBCRYPTO(PKCS5_PBKDF2_HMAC)(pass, passlen, salt, saltlen, iter, digest, keylen, out);
}
int CRYPTO_memcmp(const void* in_a, const void* in_b, size_t len) {
    return KORVA_LIBCRYPTO(CRYPTO_memcmp)(in_a, in_b, len);
}
// A clearing the compiler may not drop, as libcrypto's own.
void OPENSSL_cleanse(void* ptr, size_t len) { explicit_bzero(ptr, len); }

}  // extern "C"
