/*
 * Sends each log line to one receiver: the top sink if set, else the newest living scope's sink,
 * else stderr. Sinks and scopes share one process-wide store, so code that writes needs no link to
 * the scope that listens. Sinks get the text as passed in; only the stderr fallback escapes
 * control characters here.
 */
#include "engine/log.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct Sinks {
    log::Sink top;
    std::vector<std::pair<std::uint64_t, log::Sink>> scoped;
    std::uint64_t lastId = 0;
};

// Built on first use, so static objects in other source files can log or open a scope during their
// own construction.
Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

// Ids rise and are not reused, so the destructor finds its own entry even when newer scopes are
// still alive.
log::SinkScope::SinkScope(Sink sink) : id_(++sinks().lastId) { sinks().scoped.emplace_back(id_, std::move(sink)); }

log::SinkScope::~SinkScope() {
    std::erase_if(sinks().scoped, [this](auto& entry) { return entry.first == id_; });
}

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
    }
    return "info";
}

void log::setSink(Sink s) { sinks().top = std::move(s); }

void log::write(LogLevel level, std::string_view text) {
    auto& all = sinks();
    if (all.top) {
        all.top(level, text);
        return;
    }
    if (!all.scoped.empty()) {
        all.scoped.back().second(level, text);
        return;
    }
    std::string clean = escapeControls(text);
    std::fprintf(stderr, "[%s] %s\n", toString(level), clean.c_str());
}

std::string log::outside(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[cut] is the first byte dropped. With maxBytes 4, "abc" plus a two-byte letter backs up
    // to 3 and gives "abc... (5 bytes)"; the note comes on top of the limit.
    std::size_t cut = maxBytes;
    // Never end inside a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string log::escapeControls(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // U+0080..U+009F arrive as C2 80..C2 9F; some terminals act on them like ESC [.
        bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) {
            out += static_cast<char>(c);
            continue;
        }
        // Skips the C2 lead byte and keeps the second, so C2 9B is written as \x9b.
        if (c1) c = static_cast<unsigned char>(text[++i]);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    return out;
}

}  // namespace engine
