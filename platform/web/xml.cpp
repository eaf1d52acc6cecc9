// XML in the browser: its DOMParser parses and document.evaluate runs the path query
// (platform.js). The selected elements come back as one flat list (name, whole text,
// parent index), so neither side recurses however deep the document is.

#include "platform/xml.hpp"

#include <cstdlib>
#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

// clang-format off
EM_JS(char*, cricket_xml_run, (const char* text, const char* path), {
  var answer = JSON.stringify(Module.cricketPlatform.xml(UTF8ToString(text), path ? UTF8ToString(path) : null));
  var n = lengthBytesUTF8(answer) + 1, p = _malloc(n);
  stringToUTF8(answer, p, n);
  return p;
});
// clang-format on

namespace platform {

struct XmlDocument::Parsed {
    std::string text;
};

namespace {

nlohmann::json run(const std::string& text, const std::string* path) {
    char* answer = cricket_xml_run(text.c_str(), path ? path->c_str() : nullptr);
    std::string s(answer ? answer : "{}");
    std::free(answer);
    return nlohmann::json::parse(s);
}

// Byte offset of a line and column (both from 1).
std::ptrdiff_t offsetOf(std::string_view text, int line, int column) {
    std::size_t i = 0;
    for (int l = 1; l < line && i < text.size(); ++i)
        if (text[i] == '\n') ++l;
    return static_cast<std::ptrdiff_t>(std::min(text.size(), i + static_cast<std::size_t>(std::max(column - 1, 0))));
}

}  // namespace

XmlDocument::XmlDocument(std::string_view text) : parsed_(std::make_unique<Parsed>()) {
    parsed_->text.assign(text);
    nlohmann::json r = run(parsed_->text, nullptr);
    if (!r.contains("error")) return;
    XmlError e;
    e.line = r.value("line", 1);
    e.column = r.value("column", 1);
    e.offset = offsetOf(text, e.line, e.column);
    fail(std::move(e), r.value("error", std::string("not well-formed")));
}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

std::vector<XmlElement> XmlDocument::select(const std::string& path) const {
    std::vector<XmlElement> out;
    if (!ok()) return out;
    nlohmann::json r = run(parsed_->text, &path);
    if (r.contains("badPath"))
        throw std::invalid_argument("bad XML path \"" + path + "\": " + r["badPath"].get<std::string>());
    // Rows come parent first, children in order; an element's place is fixed once all of
    // its children are in, so they are built into a flat store and moved up at the end.
    const auto& rows = r["rows"];
    std::vector<XmlElement> store(rows.size());
    std::vector<long> parent(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        store[i].name = rows[i][0].get<std::string>();
        store[i].text = rows[i][1].get<std::string>();
        parent[i] = rows[i][2].get<long>();
    }
    // Children follow their parent and each other in document order: attaching from the
    // last row backwards puts every subtree together before it moves to its parent.
    std::vector<std::vector<std::size_t>> kids(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (parent[i] >= 0) kids[static_cast<std::size_t>(parent[i])].push_back(i);
    for (std::size_t i = rows.size(); i-- > 0;)
        for (std::size_t k : kids[i]) store[i].children.push_back(std::move(store[k]));
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (parent[i] < 0) out.push_back(std::move(store[i]));
    return out;
}

}  // namespace platform
