#pragma once

// XML through pugixml: a parsed document, path queries, and element text. A parse error
// carries pugixml's message and the byte offset (with line and column) where it stopped.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace platform {

struct XmlError {
    std::string message;   // "Start-end tags mismatch at offset 120 (line 7, column 3)"
    std::ptrdiff_t offset = 0;
    int line = 0, column = 0;
};

class XmlDocument {
public:
    // Parses `text`; check ok() or error().
    explicit XmlDocument(std::string_view text);

    bool ok() const { return !error_; }
    const std::optional<XmlError>& error() const { return error_; }

    // The nodes selected by an XPath expression, in document order ("History/history").
    // A malformed expression throws std::invalid_argument naming it.
    std::vector<pugi::xml_node> select(const std::string& path) const;
    pugi::xml_node root() const { return doc_->document_element(); }

private:
    std::shared_ptr<pugi::xml_document> doc_;
    std::optional<XmlError> error_;
};

// The whole text content of an element (all text and CDATA below it, in order).
std::string xmlText(pugi::xml_node element);
// The text of the first child element of that name; nullopt when there is none.
std::optional<std::string> xmlChildText(pugi::xml_node parent, const char* name);

}  // namespace platform
