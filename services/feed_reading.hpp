#pragma once

// Reading the promotion feed's members. The feed is written by hand on the makers' side,
// so numbers arrive either as JSON numbers or as strings of digits; anything that is not
// a signed 32-bit decimal integer (2.5, a word, true) reads as 0, with a warning in the
// log naming the member and what it held, and a missing member reads as 0 or as empty
// text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation.hpp"

namespace game::feed {

// Text as a signed 32-bit decimal integer: an optional sign ("+" or "-") and digits,
// with white space allowed around the whole ("+3", " 3 " and "-3" read; "+-3", "+ 3",
// "3.0" and "1e2" do not).
std::optional<int> parseWholeNumber(std::string_view text);
// The member's text value parsed as parseWholeNumber does; 0 when missing or when the
// text does not parse (then logged as a warning).
int wholeNumber(const platform::Json& document, std::string_view key);
// The member's string value (a number's or flag's JSON text); empty when missing or null.
std::string text(const platform::Json& document, std::string_view key);

// Every double-quote character removed.
std::string escape(std::string_view s);
// The entry-0 title's cleaning: double quotes become spaces, then leading and trailing
// white space is trimmed.
std::string cleanTitle(std::string_view s);

}  // namespace game::feed
