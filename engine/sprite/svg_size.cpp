#include "engine/sprite/svg_size.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/decimal.hpp"

namespace engine {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of attribute `name` in the tag text, without its quotes.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        bool starts = at > 0 && isSpace(tag[at - 1]);
        std::size_t p = at + name.size();
        at = p;
        if (!starts) continue;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        char quote = tag[p++];
        std::size_t end = tag.find(quote, p);
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(p, end - p);
    }
    return std::nullopt;
}

// Where attribute `name`, with the space before it, its value and its quotes, lies in the
// tag text; npos when it is not there.
std::pair<std::size_t, std::size_t> attributeSpan(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const std::size_t start = at;
        bool starts = at > 0 && isSpace(tag[at - 1]);
        std::size_t p = at + name.size();
        at = p;
        if (!starts) continue;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        std::size_t end = tag.find(tag[p], p + 1);
        if (end == std::string_view::npos) break;
        return {start - 1, end + 1};
    }
    return {std::string_view::npos, std::string_view::npos};
}

// A number with an optional "px" after it; anything else is not a size we can use.
std::optional<float> pixels(std::string_view v) {
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    if (v.size() >= 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
    double f = 0;
    if (!parseWholeDecimal(v, f) || !std::isfinite(static_cast<float>(f)) || f <= 0) return std::nullopt;
    return static_cast<float>(f);
}

// Where the root element's attributes lie: after "<svg", up to its closing '>'.
std::optional<std::pair<std::size_t, std::size_t>> rootTag(std::string_view svg) {
    std::size_t open = svg.find("<svg");
    while (open != std::string_view::npos && open + 4 < svg.size() && !isSpace(svg[open + 4]) && svg[open + 4] != '>')
        open = svg.find("<svg", open + 4);
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t close = svg.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{open + 4, close};
}

}  // namespace

std::optional<SvgSize> svgDocumentSize(std::string_view svg) {
    auto root = rootTag(svg);
    if (!root) return std::nullopt;
    std::string_view tag = svg.substr(root->first, root->second - root->first);
    // The leading space lets the attribute scan treat the first name like the others.
    std::string padded = " " + std::string(tag);
    auto w = attribute(padded, "width"), h = attribute(padded, "height");
    if (w && h) {
        auto pw = pixels(*w), ph = pixels(*h);
        if (pw && ph) return SvgSize{*pw, *ph};
    }
    if (auto box = attribute(padded, "viewBox")) {
        float v[4];
        std::string_view rest = *box;
        for (float& f : v) {
            while (!rest.empty() && (isSpace(rest.front()) || rest.front() == ',')) rest.remove_prefix(1);
            double d = 0;
            std::size_t used = parseDecimal(rest, d);
            if (used == 0) return std::nullopt;
            f = static_cast<float>(d);
            rest.remove_prefix(used);
        }
        if (std::isfinite(v[2]) && std::isfinite(v[3]) && v[2] > 0 && v[3] > 0) return SvgSize{v[2], v[3]};
    }
    return std::nullopt;
}

std::optional<std::string> svgResized(std::string_view svg, int width, int height) {
    auto size = svgDocumentSize(svg);
    auto root = rootTag(svg);
    if (!size || !root || width < 1 || height < 1) return std::nullopt;
    // The tag's text with a space in front, as the attribute scan wants it; a self-closing
    // root keeps its slash at the end.
    std::string tag = " " + std::string(svg.substr(root->first, root->second - root->first));
    std::string ending;
    if (!tag.empty() && tag.back() == '/') {
        tag.pop_back();
        ending = "/";
    }
    const bool hasViewBox = attribute(tag, "viewBox").has_value();
    for (std::string_view name : {"width", "height", "preserveAspectRatio"}) {
        auto [from, to] = attributeSpan(tag, name);
        if (from != std::string_view::npos) tag.erase(from, to - from);
    }
    std::string added = " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                        "\" preserveAspectRatio=\"none\"";
    if (!hasViewBox) {
        char box[96];
        std::snprintf(box, sizeof box, " viewBox=\"0 0 %g %g\"", static_cast<double>(size->width),
                      static_cast<double>(size->height));
        added += box;
    }
    std::string out(svg.substr(0, root->first));
    out += added;
    out += tag;
    out += ending;
    out += svg.substr(root->second);
    return out;
}

}  // namespace engine
