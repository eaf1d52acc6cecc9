// SHA-1 in the browser: jsSHA (loaded by the page before the game). Web Crypto's digest
// is asynchronous and missing outside secure contexts, and a page opened by a phone on
// the local network is not one.

#include "platform/digest.hpp"

#include <cstdlib>
#include <emscripten.h>
#include <stdexcept>

// clang-format off
EM_JS(char*, cricket_sha1_hex, (const char* data, int size), {
  if (typeof jsSHA === "undefined") return 0;
  var sha = new jsSHA("SHA-1", "UINT8ARRAY");
  sha.update(HEAPU8.subarray(data, data + size));
  var hex = sha.getHash("HEX");
  var p = _malloc(41);
  stringToUTF8(hex, p, 41);
  return p;
});
// clang-format on

namespace platform {

std::string sha1Hex(std::string_view bytes) {
    char* hex = cricket_sha1_hex(bytes.data(), static_cast<int>(bytes.size()));
    if (!hex) throw std::runtime_error("SHA-1 failed: the page has no SHA-1 library");
    std::string out(hex);
    std::free(hex);
    return out;
}

std::string sha1Hex(const Secret& secret) { return sha1Hex(std::string_view(secret.reveal())); }

}  // namespace platform
