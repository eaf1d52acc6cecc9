/*
 * Builds canvas objects by composition: a function creates an object, sizes it, adds its widget
 * component and returns a reference for further setup. addButton stacks the others: addImage makes
 * the background, a Button on that same object holds the click handlers, and addLabel hangs the
 * caption beneath it as a child.
 */
#include "scenes/ui_parts.hpp"

#include "scenes/art.hpp"

namespace game {

engine::GameObject& makeCanvas(engine::World& w, std::string name, int sortOrder) {
    auto& o = w.create(std::move(name));
    o.size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    o.addComponent<engine::Canvas>().sortOrder = sortOrder;
    return o;
}

engine::GameObject& addImage(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                             engine::Vec2 size, engine::Color color, engine::ShapeKind shape) {
    auto& o = w.create(std::move(name), &parent);
    o.localPosition = pos;
    o.size = size;
    auto& img = o.addComponent<engine::Image>();
    img.color = color;
    img.shape = shape;
    return o;
}

engine::Text& addLabel(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                       engine::Vec2 size, std::string text, float fontSize, engine::Color color,
                       engine::TextAlign align) {
    auto& o = w.create(std::move(name), &parent);
    o.localPosition = pos;
    o.size = size;
    auto& t = o.addComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    return t;
}

engine::GameObject& addButton(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                              engine::Vec2 size, std::string caption, engine::Color color,
                              std::function<void()> onClick, engine::ShapeKind shape) {
    auto& o = addImage(w, std::move(name), parent, pos, size, color, shape);
    // The drawn button (white and greys, tinted with the button's colour); its stand-in
    // is the plain shape.
    if (shape == engine::ShapeKind::Rect || shape == engine::ShapeKind::Circle)
        o.getComponent<engine::Image>()->sprite =
            art::image(shape == engine::ShapeKind::Circle ? "button_round" : "button", shape);
    auto& b = o.addComponent<engine::Button>();
    // Invoking an empty std::function throws std::bad_function_call, so only a set handler joins
    // the list; others can be pushed later through the returned object.
    if (onClick) b.onClick.push_back(std::move(onClick));
    // The caption box has the button's own size at offset zero, so addLabel's default centre
    // alignment puts the text mid-button.
    auto& t = addLabel(w, "Text", o, {0, 0}, size, std::move(caption), 26.0f);
    t.bold = true;
    return o;
}

}  // namespace game
