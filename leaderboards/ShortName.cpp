#include "leaderboards/ShortName.hpp"

namespace game {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!isContinuation(c)) ++n;
    return n;
}

std::string shortName(const std::string& name, int maxLength) {
    if (maxLength < 0) maxLength = 0;
    auto limit = static_cast<std::size_t>(maxLength);
    if (utf8Length(name) <= limit) return name;
    std::size_t kept = 0, end = 0;
    while (end < name.size()) {
        if (!isContinuation(name[end])) {
            if (kept == limit) break;
            ++kept;
        }
        ++end;
    }
    return name.substr(0, end) + "..";
}

}  // namespace game
