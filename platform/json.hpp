#pragma once

// JSON for the service protocols.
//
// JsonReader walks a parsed tree leniently, as the replies are read: a member by name,
// an element by index, and any value as its JSON text, so that 7 and "7" read alike.
// A missing member (or a step through something that is not an object or array) reads
// as empty text; null is told apart from missing by isNull()/isMissing() and also reads
// as empty text, so a null flag never passes for a non-empty one.
//
// JsonWriter builds one compact object of string members in insertion order.
// toAscii() turns text into 7-bit ASCII, one "?" per code point outside it.

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every JSON document from outside (replies, the feed, the preference and config files)
// is parsed through parseBounded: nesting past kMaxJsonDepth is refused while parsing,
// so no later walk over the tree (copy, dump, compare) can recurse without bound.
inline constexpr int kMaxJsonDepth = 64;

template <class J = nlohmann::json>
std::optional<J> parseBounded(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxJsonDepth) {
    struct TooDeep {};
    // The callback's depth counts the containers around the one that starts.
    auto limit = [maxDepth](int depth, typename J::parse_event_t event, J&) {
        if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) && depth >= maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return J::parse(text, limit);
    } catch (const TooDeep&) {
        if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    } catch (const typename J::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

// A value as compact JSON text, written with an explicit stack rather than by recursion.
template <class J>
std::string compactText(const J& value) {
    auto scalar = [](const J& v) { return v.dump(-1, ' ', false, J::error_handler_t::replace); };
    if (!value.is_structured()) return scalar(value);
    struct Open {
        const J* node;
        typename J::const_iterator next;
    };
    std::string out(value.is_object() ? "{" : "[");
    std::vector<Open> stack{{&value, value.cbegin()}};
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.node->cend()) {
            out += top.node->is_object() ? '}' : ']';
            stack.pop_back();
            continue;
        }
        if (top.next != top.node->cbegin()) out += ',';
        auto it = top.next++;
        if (top.node->is_object()) out += scalar(J(it.key())) + ":";
        const J& v = *it;
        if (v.is_structured()) {
            out += v.is_object() ? '{' : '[';
            stack.push_back({&v, v.cbegin()});
        } else {
            out += scalar(v);
        }
    }
    return out;
}

// A short description of a value that was not what was expected, for error and log
// lines: its type, and for a scalar its JSON text capped at `maxBytes`. Never walks into
// an object or array; the log sink escapes control characters.
template <class J>
std::string describeValue(const J& value, std::size_t maxBytes = 64) {
    if (value.is_object()) return "an object of " + std::to_string(value.size()) + " members";
    if (value.is_array()) return "an array of " + std::to_string(value.size()) + " elements";
    if (value.is_null()) return "null";
    if (value.is_boolean()) return value.template get<bool>() ? "true" : "false";
    std::string text = value.dump(-1, ' ', false, J::error_handler_t::replace);
    if (text.size() > maxBytes) text = text.substr(0, maxBytes) + "...";
    return (value.is_string() ? "the string " : "the number ") + text;
}

class JsonReader {
public:
    // A reader over the parsed text; nullopt (and `error`) when it is not JSON.
    static std::optional<JsonReader> parse(std::string_view text, std::string* error = nullptr);
    JsonReader() = default;  // a missing value

    JsonReader operator[](std::string_view member) const;
    JsonReader operator[](std::size_t index) const;
    JsonReader operator[](int index) const { return (*this)[static_cast<std::size_t>(index < 0 ? -1 : index)]; }

    bool isMissing() const { return node_ == nullptr; }
    bool isNull() const { return node_ && node_->is_null(); }
    bool isObject() const { return node_ && node_->is_object(); }
    bool isArray() const { return node_ && node_->is_array(); }
    bool isString() const { return node_ && node_->is_string(); }
    std::size_t size() const;  // elements of an array, members of an object, else 0

    // A string's content; a number or boolean as written in JSON; null and missing as
    // empty text; an object or array as its compact JSON (compactText).
    std::string text() const;
    const nlohmann::json* node() const { return node_; }

private:
    JsonReader(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
        : root_(std::move(root)), node_(node) {}
    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* node_ = nullptr;
};

class JsonWriter {
public:
    JsonWriter& add(std::string_view name, std::string_view value);
    // Compact text, members in the order they were added (a repeated name keeps its
    // first place and takes the new value). Invalid UTF-8 is replaced, never thrown.
    std::string str() const;

private:
    nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
};

// UTF-8 text as 7-bit ASCII: each code point outside it (and each byte that is not valid
// UTF-8) becomes "?".
std::string toAscii(std::string_view utf8);

}  // namespace platform
