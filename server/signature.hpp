#pragma once
// Signing keys and the SHA-1 signatures the game puts on its submissions.

#include <string>
#include <string_view>

namespace leaderboard {

// 40 lower-case hexadecimal digits of SHA-1 over the bytes of text.
std::string sha1_hex(std::string_view text);

// Whether hash is sha1_hex(text + key), compared in constant time (without building either).
bool signature_matches(std::string_view text, std::string_view key, std::string_view hash);

// Compares in time that depends only on the lengths, so a forger learns nothing from timing.
bool constant_time_equal(std::string_view a, std::string_view b);

// A fresh random 128-bit key as 32 lower-case hexadecimal digits.
std::string random_key_hex();

}  // namespace leaderboard
