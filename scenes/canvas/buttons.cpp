/*
 * Builds a button as an image object with a Button component on it and hangs the visible extras
 * below it as children. Pictures laid over a button go through noRaycast, so the click reaches the
 * button beneath. The button has to exist first; handlers, badge and selection marker are then
 * attached to the returned object.
 */
#include "scenes/canvas/buttons.hpp"

#include <utility>

#include "scenes/art.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"
#include "scenes/teams.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

GameObject& addButton(engine::World& w, std::string name, GameObject& parent, Vec2 pos, Vec2 size, std::string caption,
                      Color color, std::function<void()> onClick, ShapeKind shape, ButtonLook look) {
    auto& o = addImage(w, std::move(name), parent, pos, size, color, shape);
    // Only these two shapes have a button drawing; another shape keeps its plain image even with
    // the Drawn look.
    if (look == ButtonLook::Drawn && (shape == ShapeKind::Rect || shape == ShapeKind::Circle))
        imageOf(o).sprite = art::image(shape == ShapeKind::Circle ? "button_round" : "button", shape);
    auto& b = o.addComponent<engine::Button>();
    // Calling an empty std::function throws, so one must not get into the list.
    if (onClick) b.onClick.push_back(std::move(onClick));
    addLabel(w, "Text", o, {0, 0}, size, std::move(caption), 26.0f).bold = true;
    return o;
}

GameObject& addIconButton(engine::World& w, std::string name, GameObject& parent, Vec2 pos, float size,
                          engine::SpriteRef icon) {
    // The almost transparent disc is the click area; the picture is a separate child.
    auto& o = addImage(w, std::move(name), parent, pos, {size, size}, Color{1, 1, 1, 0.01f}, ShapeKind::Circle);
    o.addComponent<engine::Button>();
    auto& picture = addImage(w, "icon", o, {0, 0}, {size, size}, Color::white(), ShapeKind::Circle);
    imageOf(picture).sprite = std::move(icon);
    noRaycast(picture);
    return o;
}

void onClick(GameObject& o, std::function<void()> fn) {
    // Adds to the handlers already there and replaces none. The object must have a Button, as the
    // pointer is not checked.
    o.getComponent<engine::Button>()->onClick.push_back(std::move(fn));
}

GameObject& addTeamBadge(engine::World& w, GameObject& button, int team, Vec2 logoPos, float logoSize) {
    auto& logo = addImage(w, "logo", button, logoPos, {logoSize, logoSize}, Color::white(), ShapeKind::Circle);
    imageOf(logo).sprite = teamLogo(team);
    return noRaycast(logo);
}

GameObject& addSelectedMarker(engine::World& w, GameObject& button, Vec2 size) {
    auto& marker = noRaycast(addImage(w, "selected", button, {0, 0}, size, Color{0, 0, 0, 0}));
    // Four bars, 8 thick, lie flush inside the edges: for a size of 200 x 100 the top bar is
    // centred at y = 46 and spans 42 to 50.
    for (auto [pos, sz] :
         {std::pair{Vec2{0, size.y / 2 - 4}, Vec2{size.x, 8}}, std::pair{Vec2{0, -size.y / 2 + 4}, Vec2{size.x, 8}},
          std::pair{Vec2{-size.x / 2 + 4, 0}, Vec2{8, size.y}}, std::pair{Vec2{size.x / 2 - 4, 0}, Vec2{8, size.y}}})
        noRaycast(addImage(w, "frame", marker, pos, sz, kGold));
    auto& tick =
        noRaycast(addImage(w, "tick", marker, {size.x / 2 - 18, size.y / 2 - 18}, {34, 34}, kGold, ShapeKind::Circle));
    addLabel(w, "Text", tick, {0, 0}, {34, 34}, "OK", 14, Color::black()).bold = true;
    marker.setActive(false);
    return marker;
}

}  // namespace game
