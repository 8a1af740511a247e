#include "servers/community/secret_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace ss::server {

namespace {
// Fetched once: looking the digest up by name on every call takes a lock every request thread
// then waits on.
const EVP_MD* Sha256() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}
}  // namespace

std::string SecretHash::Of(const std::string& secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* md = Sha256();
    if (!md || EVP_Digest(secret.data(), secret.size(), digest, &length, md, nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

bool SecretHash::Same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ss::server
