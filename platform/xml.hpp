#pragma once

// XML: a parsed document, path queries, and element text. Natively pugixml parses; in
// the browser its DOMParser does. Either way a selected element comes back as a small
// tree of its own (name, whole text, child elements), so callers need neither library.
// A parse error carries the parser's message and where it stopped.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct XmlError {
    std::string message;  // "Start-end tags mismatch at offset 120 (line 7, column 3)"
    std::ptrdiff_t offset = 0;
    int line = 0, column = 0;
};

struct XmlElement {
    std::string name;
    std::string text;                  // all text and CDATA below it, in document order
    std::vector<XmlElement> children;  // its child elements, in order
};

class XmlDocument {
public:
    // Parses `text`; check ok() or error().
    explicit XmlDocument(std::string_view text);
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    bool ok() const { return !error_; }
    const std::optional<XmlError>& error() const { return error_; }

    // The elements selected by an XPath expression, in document order ("History/history").
    // A malformed expression throws std::invalid_argument naming it.
    std::vector<XmlElement> select(const std::string& path) const;

private:
    // Records a parse error located at `error`'s offset, line and column, with the
    // parser's own `description` and that place as its message.
    void fail(XmlError error, std::string_view description);

    struct Parsed;  // the parser's own document
    std::unique_ptr<Parsed> parsed_;
    std::optional<XmlError> error_;
};

// The whole text content of an element.
inline const std::string& xmlText(const XmlElement& element) { return element.text; }
// The text of the first child element of that name; nullopt when there is none.
std::optional<std::string> xmlChildText(const XmlElement& parent, std::string_view name);
// The first child element of that name, or null.
const XmlElement* xmlChild(const XmlElement& parent, std::string_view name);

// Line and column (from 1) of a byte offset in `text`.
void xmlLocate(std::string_view text, XmlError& error);

}  // namespace platform
