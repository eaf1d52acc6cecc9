/*
 * Lookups that carry a missing object through as null, and a setter that ignores a null label, so
 * callers can chain them without checks of their own.
 */
#include "menus/MenuLookups.hpp"

#include <cctype>
#include <charconv>

namespace game::menu {

engine::Text* labelOf(engine::GameObject* object) {
    if (!object) return nullptr;
    return object->getComponentInChildren<engine::Text>(true);
}

engine::Text* childLabel(engine::GameObject* object, std::string_view name) {
    if (!object) return nullptr;
    return labelOf(object->find(name));
}

std::optional<int> parseDecimal(std::string_view text) {
    // The cast matters because isspace is undefined for negative char values, which UTF-8 bytes
    // can be.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12a" gives no value, and neither does one too large
    // for int.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void setText(engine::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

}  // namespace game::menu
