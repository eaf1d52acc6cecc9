/*
 * Searches the copied element tree and places parse errors, using no parser library's types.
 */
#include "platform/xml.hpp"

namespace platform {

const XmlElement* xmlChild(const XmlElement& parent, std::string_view name) {
    for (const XmlElement& c : parent.children)
        if (c.name == name) return &c;
    return nullptr;
}

std::optional<std::string> xmlChildText(const XmlElement& parent, std::string_view name) {
    if (const XmlElement* c = xmlChild(parent, name)) return c->text;
    return std::nullopt;
}

void xmlLocate(std::string_view text, XmlError& e) {
    e.line = 1;
    e.column = 1;
    for (std::ptrdiff_t i = 0; i < e.offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
}

// Storing the error is what makes ok() false.
void XmlDocument::fail(XmlError e, std::string_view description) {
    e.message = std::string(description) + " at offset " + std::to_string(e.offset) + " (line " +
                std::to_string(e.line) + ", column " + std::to_string(e.column) + ")";
    error_ = std::move(e);
}

}  // namespace platform
