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
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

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
    // empty text; an object or array as its compact JSON.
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
