#include "engine/utf8.hpp"

namespace engine::utf8 {

namespace {
bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }
}  // namespace

std::size_t sequenceLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead: it rules out overlong forms, the
    // surrogates (after ED) and values past U+10FFFF (after F4).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;  // a continuation byte, C0, C1 or F5 to FF
    }
    if (at + length > text.size() || !inRange(byte(1), low, high)) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!inRange(byte(k), 0x80, 0xBF)) return 0;
    return length;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) ++count;
    return count;
}

std::string_view prefix(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; seen < count && end < text.size(); ++seen) end += characterLength(text, end);
    return text.substr(0, end);
}

std::size_t lastCharacterStart(std::string_view text) {
    // Read from the front: a byte after a broken sequence is only known to start a
    // character once what precedes it has been read.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) start = i;
    return start;
}

}  // namespace engine::utf8
