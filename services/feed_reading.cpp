/*
 * Turns loosely typed feed members into ints and strings without failing the whole document.
 * Lookup, conversion to text and parsing are separate steps, so a number and a string of digits go
 * through the same parser. The two cleaning functions work on plain text and know nothing of JSON.
 */
#include "services/feed_reading.hpp"

#include <charconv>
#include <cstdint>

#include "engine/log.hpp"
#include "platform/json.hpp"

namespace game::feed {

namespace {

// Null covers both a missing key and a document that is not an object. The pointer leads into the
// document and lasts no longer than it does.
const platform::Json* member(const platform::Json& document, std::string_view key) {
    if (!document.is_object()) return nullptr;
    auto it = document.find(std::string(key));
    return it == document.end() ? nullptr : &*it;
}

std::string textValue(const platform::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return platform::compactText(value);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

void warnIgnored(std::string_view key, const platform::Json& value, std::string_view readAs) {
    engine::log::warning("inGamePromotion: feed member \"" + engine::log::outside(key, 64) + "\" holds " +
                         platform::describeValue(value) + "; read as " + std::string(readAs));
}

}  // namespace

std::optional<int> parseWholeNumber(std::string_view text) {
    std::string_view digits = trimmed(text);
    // from_chars accepts a leading minus but not a plus, so the plus is removed by hand. The
    // second test is needed because "+-3" would otherwise be read as -3.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    std::int32_t n = 0;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Both tests matter: 2147483648 sets err, while "3.0" parses as 3 without an error and is
    // refused only because end stops at the point.
    if (err != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

int wholeNumber(const platform::Json& document, std::string_view key) {
    const platform::Json* value = member(document, key);
    if (!value) return 0;
    // Only numbers and strings can hold a whole number; true, null, objects and arrays
    // are read as 0 without turning them into text first.
    std::optional<int> n;
    if (value->is_string() || value->is_number()) n = parseWholeNumber(textValue(*value));
    if (n) return *n;
    warnIgnored(key, *value, "0");
    return 0;
}

std::string text(const platform::Json& document, std::string_view key) {
    const platform::Json* value = member(document, key);
    if (!value) return {};
    if (value->is_structured()) warnIgnored(key, *value, "its JSON text");
    return textValue(*value);
}

std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '"') out += c;
    return out;
}

// Quotes are replaced before trimming, so the spaces they leave at the ends go too: "Chess" in
// quotes becomes plain Chess, while a quote inside the title stays as a space.
std::string cleanTitle(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '"') c = ' ';
    return std::string(trimmed(out));
}

}  // namespace game::feed
