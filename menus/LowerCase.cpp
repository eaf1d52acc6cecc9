/*
 * Walks the text one UTF-8 sequence at a time: decode gives the code point, the locale's
 * wide-character facet lowers it and encode writes it back. Where decode fails, one byte is copied
 * as it stands and the walk resumes at the next, so bad input can neither stall the loop nor lose
 * bytes.
 */
#include "menus/LowerCase.hpp"

#include <locale>

namespace game {

namespace {

const std::locale& cultureLocale() {
    // Chosen on the first call and kept for the life of the program, so the facet taken from it
    // stays valid and later environment changes have no effect.
    static const std::locale loc = [] {
        try {
            std::locale env("");
            if (env.name() != "C" && env.name() != "POSIX") return env;
        } catch (const std::exception&) {
        }
        // No culture set: the plain C locale only knows ASCII letters.
        for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
            // The constructor throws when the system lacks the named locale, so each name has its
            // own try and a failure moves on to the next.
            try {
                return std::locale(name);
            } catch (const std::exception&) {
            }
        }
        return std::locale::classic();
    }();
    return loc;
}

// Decodes one UTF-8 sequence at `i`; returns its length, or 0 when it is malformed.
std::size_t decode(std::string_view s, std::size_t i, char32_t& out) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length; a stray continuation byte such as 0x80
    // matches no pattern and gives 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 89 gives 3, then 3 * 64 + 9 = 201.
        cp = (cp << 6) | (cc & 0x3F);
    }
    out = cp;
    return len;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string LowerCase(std::string_view text) {
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(cultureLocale());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t len = decode(text, i, cp);
        if (len == 0) {
            out += text[i++];
            continue;
        }
        encode(static_cast<char32_t>(ctype.tolower(static_cast<wchar_t>(cp))), out);
        // Advances by the length read, not written, as the lower-case form may take a different
        // number of bytes.
        i += len;
    }
    return out;
}

}  // namespace game
