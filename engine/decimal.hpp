#pragma once

// Reads a plain decimal number ("-12", "0.5", "3e-2") from the front of a text, in the
// same form as std::from_chars: an optional minus, digits with an optional point, an
// optional exponent; no leading plus, space or hexadecimal. Not every C++ library this
// code is built with has a floating-point from_chars, so this one is used everywhere.

#include <string_view>

namespace engine {

// The number at the start of `text`; returns how many characters it took (0: none).
std::size_t parseDecimal(std::string_view text, double& value);

// The whole of `text` as one number.
inline bool parseWholeDecimal(std::string_view text, double& value) {
    return !text.empty() && parseDecimal(text, value) == text.size();
}

}  // namespace engine
