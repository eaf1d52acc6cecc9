#pragma once

// Reading the promotion feed's members. The feed is written by hand on the makers' side,
// so numbers arrive either as JSON numbers or as strings of digits; anything that is not
// a plain signed 32-bit decimal integer (2.5, a word, true) reads as 0, and a missing
// member reads as 0 or as empty text.

#include <string>
#include <string_view>

#include "platform/automation.hpp"

namespace game::feed {

// The member's text value parsed as a signed 32-bit decimal integer; 0 when missing or
// when the text does not parse.
int wholeNumber(const platform::Json& document, std::string_view key);
// The member's string value (a number's or flag's JSON text); empty when missing or null.
std::string text(const platform::Json& document, std::string_view key);

// Every double-quote character removed.
std::string escape(std::string_view s);
// The entry-0 title's cleaning: double quotes become spaces, then leading and trailing
// white space is trimmed.
std::string cleanTitle(std::string_view s);

}  // namespace game::feed
