#include "services/feed_reading.hpp"

#include <charconv>
#include <cstdint>

namespace game::feed {

namespace {

const platform::Json* member(const platform::Json& document, std::string_view key) {
    if (!document.is_object()) return nullptr;
    auto it = document.find(std::string(key));
    return it == document.end() ? nullptr : &*it;
}

std::string textValue(const platform::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int wholeNumber(const platform::Json& document, std::string_view key) {
    const platform::Json* value = member(document, key);
    if (!value) return 0;
    std::string t = textValue(*value);
    std::string_view digits = t;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return 0;
    }
    if (digits.empty()) return 0;
    std::int32_t n = 0;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (err != std::errc() || end != digits.data() + digits.size()) return 0;
    return n;
}

std::string text(const platform::Json& document, std::string_view key) {
    const platform::Json* value = member(document, key);
    return value ? textValue(*value) : std::string();
}

std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '"') out += c;
    return out;
}

std::string cleanTitle(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '"') c = ' ';
    std::size_t b = 0, e = out.size();
    while (b < e && isSpace(out[b])) ++b;
    while (e > b && isSpace(out[e - 1])) --e;
    return out.substr(b, e - b);
}

}  // namespace game::feed
