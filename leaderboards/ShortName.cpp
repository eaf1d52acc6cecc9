/*
 * Shortens a name by code points, then compares byte sizes to detect a cut: "Alexander" at 4 gives
 * "Alex..".
 */
#include "leaderboards/ShortName.hpp"

#include "engine/utf8.hpp"

namespace game {

std::string shortName(const std::string& name, int maxLength) {
    auto limit = static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength);
    std::string_view kept = engine::utf8::prefix(name, limit);
    if (kept.size() == name.size()) return name;
    return std::string(kept) + "..";
}

}  // namespace game
