/*
 * Hashes bytes with OpenSSL's one-shot digest call and spells the result as lower-case hex; the
 * Secret overload passes its revealed text through the same path.
 */
#include "platform/digest.hpp"

#include <openssl/evp.h>
#include <stdexcept>

namespace platform {

std::string sha1Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: byte 0x3A gives "3" and then "a".
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string sha1Hex(const Secret& secret) { return sha1Hex(std::string_view(secret.reveal())); }

}  // namespace platform
