/*
 * Wraps parsed JSON for lenient reading, builds flat JSON objects of strings, and reduces UTF-8
 * text to ASCII. Readers made from one document share its root, so any of them keeps the whole
 * tree alive while pointing at a single node inside it.
 */
#include "platform/json.hpp"

namespace platform {

std::optional<JsonReader> JsonReader::parse(std::string_view text, std::string* error) {
    std::optional<nlohmann::json> doc = parseBounded(text, error);
    if (!doc) return std::nullopt;
    auto root = std::make_shared<const nlohmann::json>(std::move(*doc));
    // Fetched before root is moved into the reader.
    const nlohmann::json* node = root.get();
    return JsonReader(std::move(root), node);
}

JsonReader JsonReader::operator[](std::string_view member) const {
    // A wrong type or a missing member gives an empty reader, not an exception.
    if (!isObject()) return {};
    auto it = node_->find(member);
    if (it == node_->end()) return {};
    return JsonReader(root_, &*it);
}

JsonReader JsonReader::operator[](std::size_t index) const {
    if (!isArray() || index >= node_->size()) return {};
    return JsonReader(root_, &(*node_)[index]);
}

std::size_t JsonReader::size() const {
    if (isArray() || isObject()) return node_->size();
    return 0;
}

// Strings come back without quotes, null or an absent node as "", and anything else as compact
// JSON.
std::string JsonReader::text() const {
    if (!node_ || node_->is_null()) return {};
    if (node_->is_string()) return node_->get<std::string>();
    return compactText(*node_);
}

JsonWriter& JsonWriter::add(std::string_view name, std::string_view value) {
    // Adding a name again replaces its value.
    object_[std::string(name)] = std::string(value);
    return *this;
}

std::string JsonWriter::str() const {
    // Invalid UTF-8 is replaced; the default handler would throw.
    return object_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Writes one '?' per well-formed non-ASCII character and one per stray byte. C3 A9 gives "?",
// while C3 41 gives "?A" because 41 is no continuation byte.
std::string toAscii(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here; a bad lead byte or a
        // broken continuation counts as one character of one byte.
        std::size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
        bool whole = len > 1 && i + len <= s.size();
        for (std::size_t k = 1; whole && k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) whole = false;
        if (whole && len >= 3) {
            auto c1 = static_cast<unsigned char>(s[i + 1]);
            // Overlong forms, surrogates and code points past U+10FFFF are not well-formed.
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
                (c == 0xF4 && c1 > 0x8F))
                whole = false;
        }
        out += '?';
        i += whole ? len : 1;
    }
    return out;
}

}  // namespace platform
