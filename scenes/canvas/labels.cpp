/*
 * Puts a Text on a node of its own and returns the Text rather than the object, so callers can go
 * on to set fields such as bold.
 */
#include "scenes/canvas/labels.hpp"

#include <utility>

#include "scenes/canvas/images.hpp"

namespace game {

engine::Text& addLabel(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                       engine::Vec2 size, std::string text, float fontSize, engine::Color color,
                       engine::TextAlign align) {
    auto& t = addNode(w, std::move(name), parent, pos, size).addComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    return t;
}

engine::Text& addHiddenLabel(engine::World& w, std::string name, engine::GameObject& parent, std::string value) {
    // Position, box and font size are only fillers, as the object is switched off at once; the
    // value stays readable in text.
    auto& t = addLabel(w, std::move(name), parent, {0, 0}, {10, 10}, std::move(value), 10);
    t.gameObject().setActive(false);
    return t;
}

}  // namespace game
