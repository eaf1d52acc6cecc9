#include "platform/xml.hpp"

#include <stdexcept>

namespace platform {

XmlDocument::XmlDocument(std::string_view text) : doc_(std::make_shared<pugi::xml_document>()) {
    pugi::xml_parse_result r = doc_->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (r) return;
    XmlError e;
    e.offset = r.offset;
    e.line = 1;
    e.column = 1;
    for (std::ptrdiff_t i = 0; i < r.offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
    e.message = std::string(r.description()) + " at offset " + std::to_string(e.offset) + " (line " +
                std::to_string(e.line) + ", column " + std::to_string(e.column) + ")";
    error_ = std::move(e);
}

std::vector<pugi::xml_node> XmlDocument::select(const std::string& path) const {
    std::vector<pugi::xml_node> out;
    if (!ok()) return out;
    try {
        pugi::xpath_query query(path.c_str());
        for (const pugi::xpath_node& n : query.evaluate_node_set(*doc_))
            if (n.node()) out.push_back(n.node());
    } catch (const pugi::xpath_exception& e) {
        throw std::invalid_argument("bad XML path \"" + path + "\": " + e.what());
    }
    return out;
}

std::string xmlText(pugi::xml_node element) {
    // Depth first without recursion: a deeply nested document cannot exhaust the stack.
    std::string out;
    for (pugi::xml_node n = element.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != element && !n.next_sibling()) n = n.parent();
        if (n == element) break;
        n = n.next_sibling();
    }
    return out;
}

std::optional<std::string> xmlChildText(pugi::xml_node parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    if (!child) return std::nullopt;
    return xmlText(child);
}

}  // namespace platform
