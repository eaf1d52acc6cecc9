/*
 * Parses text into a pugixml tree held behind an opaque pointer, and turns a parse failure into an
 * XmlError. Queries run on that tree and copy each matching element out, so results stay usable
 * after the document is gone. After a failed parse, select returns an empty list without looking
 * at the path.
 */
#include "platform/xml.hpp"

#include <pugixml.hpp>
#include <stdexcept>

namespace platform {

struct XmlDocument::Parsed {
    pugi::xml_document doc;
};

namespace {

// Copies an element into the neutral tree. Iterative, so a deeply nested document
// cannot exhaust the stack.
XmlElement copyElement(pugi::xml_node root) {
    XmlElement out;
    out.name = root.name();
    struct Frame {
        pugi::xml_node node;
        XmlElement* element;
    };
    std::vector<Frame> stack{{root, &out}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        // Add every child before taking a pointer to one: growing the vector afterwards could move
        // the elements and leave the stacked pointers dangling.
        for (pugi::xml_node n = f.node.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            f.element->children.push_back({});
            f.element->children.back().name = n.name();
        }
        std::size_t i = 0;
        for (pugi::xml_node n = f.node.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) stack.push_back({n, &f.element->children[i++]});
        // The whole text, not just the first piece: every text node below, in order.
        std::string whole;
        // Follows links instead of recursing: down to a first child, otherwise up until a next
        // sibling exists. For an element holding x, a child holding y, then z, this gathers "xyz";
        // the child gets "y" on its own turn.
        for (pugi::xml_node n = f.node.first_child(); n;) {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) whole += n.value();
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n && n != f.node && !n.next_sibling()) n = n.parent();
            // Back at the starting element the walk ends; going on would take in its siblings'
            // text.
            if (!n || n == f.node) break;
            n = n.next_sibling();
        }
        f.element->text = std::move(whole);
    }
    return out;
}

}  // namespace

XmlDocument::XmlDocument(std::string_view text) : parsed_(std::make_unique<Parsed>()) {
    pugi::xml_parse_result r =
        parsed_->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (r) return;
    XmlError e;
    e.offset = r.offset;
    // Must precede fail, which writes the line and column into the message.
    xmlLocate(text, e);
    fail(std::move(e), r.description());
}

// Defined here because destroying the unique_ptr needs the complete Parsed type.
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

std::vector<XmlElement> XmlDocument::select(const std::string& path) const {
    std::vector<XmlElement> out;
    if (!ok()) return out;
    try {
        pugi::xpath_query query(path.c_str());
        // Attribute and text matches are dropped. An expression that gives no node set, such as a
        // count, throws and is reported as a bad path too.
        for (const pugi::xpath_node& n : query.evaluate_node_set(parsed_->doc))
            if (n.node() && n.node().type() == pugi::node_element) out.push_back(copyElement(n.node()));
    } catch (const pugi::xpath_exception& e) {
        throw std::invalid_argument("bad XML path \"" + path + "\": " + e.what());
    }
    return out;
}

}  // namespace platform
