#pragma once

// SHA-1 (OpenSSL) as 40 lower-case hexadecimal digits.

#include <string>
#include <string_view>

#include "platform/secret.hpp"

namespace platform {

std::string sha1Hex(std::string_view bytes);
// Over a secret text (a key, or text that contains one): the clear text stays inside.
std::string sha1Hex(const Secret& secret);

}  // namespace platform
