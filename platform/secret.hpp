#pragma once

// A secret text (a signing key, the text a signature is made over, a messaging token).
// It has no stream operator and no implicit conversion, so it cannot end up in a log
// line, a JSON dump or a format string by accident: reading it takes an explicit
// reveal() at the one place that needs the clear text.

#include <string>
#include <string_view>
#include <utility>

namespace platform {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string text) : text_(std::move(text)) {}

    const std::string& reveal() const { return text_; }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    friend bool operator==(const Secret&, const Secret&) = default;

    // What logs and dumps show in its place.
    static constexpr std::string_view kMask = "<secret>";

private:
    std::string text_;
};

}  // namespace platform
