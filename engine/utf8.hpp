#pragma once

// Counting and cutting UTF-8 text by characters (code points), as a player counts the
// letters of a name. Text from outside may hold bytes that are not UTF-8; each byte that
// does not start a well-formed sequence (a stray continuation byte, a lead byte without
// its continuation bytes, an overlong form, a surrogate, a value past U+10FFFF) counts as
// one character of its own, so counting and cutting never fail and never split a letter.

#include <cstddef>
#include <string_view>

namespace engine::utf8 {

// Bytes of the well-formed sequence that starts at `at`, 1 to 4; 0 when the byte there
// does not start one (or `at` is past the end).
std::size_t sequenceLength(std::string_view text, std::size_t at);
// Bytes of the character at `at`: its sequence, or 1 for a byte that is not UTF-8.
inline std::size_t characterLength(std::string_view text, std::size_t at) {
    std::size_t n = sequenceLength(text, at);
    return n == 0 && at < text.size() ? 1 : n;
}

// Characters in `text`.
std::size_t length(std::string_view text);
// The first `count` characters of `text` (all of it when it has fewer).
std::string_view prefix(std::string_view text, std::size_t count);
// Where the last character of `text` starts (0 for an empty text).
std::size_t lastCharacterStart(std::string_view text);

}  // namespace engine::utf8
