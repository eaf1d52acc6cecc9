/*
 * Small builders from which the menu's screens and buttons are put together, on top of addImage
 * and addLabel. Pictures laid over a button have raycastTarget turned off, which leaves the tap to
 * the button. imageOf, noRaycast and onClick use the component without a test, so the object must
 * already have its Image or Button.
 */
#include "scenes/menu_widgets.hpp"

#include <utility>

#include "scenes/teams.hpp"
#include "scenes/ui_parts.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

// A null title gives a screen without a heading.
GameObject& addScreen(engine::World& w, const char* name, GameObject& parent, const char* title, bool active) {
    auto& o = addImage(w, name, parent, {0, 0}, {1280, 720}, kBackground);
    addImage(w, "stripe", o, {0, -80}, {1280, 260}, Color::rgb(20, 90, 56))
        .getComponent<engine::Image>()
        ->raycastTarget = false;
    if (title) addLabel(w, "title", o, {0, 230}, {900, 80}, title, 56, kGold).bold = true;
    o.setActive(active);
    return o;
}

engine::Image& imageOf(GameObject& o) { return *o.getComponent<engine::Image>(); }

void noRaycast(GameObject& o) { imageOf(o).raycastTarget = false; }

GameObject& addIconButton(engine::World& w, const char* name, GameObject& parent, Vec2 pos, float size,
                          engine::SpriteRef icon) {
    // Almost clear: this image is there to take the taps, while the icon on it is what the player
    // sees.
    auto& o = addImage(w, name, parent, pos, {size, size}, Color{1, 1, 1, 0.01f}, ShapeKind::Circle);
    o.addComponent<engine::Button>();
    auto& picture = addImage(w, "icon", o, {0, 0}, {size, size}, Color::white(), ShapeKind::Circle);
    imageOf(picture).sprite = std::move(icon);
    noRaycast(picture);
    return o;
}

void onClick(GameObject& o, std::function<void()> fn) {
    // Handlers add up; a second call keeps the first one.
    o.getComponent<engine::Button>()->onClick.push_back(std::move(fn));
}

engine::Text& addHiddenLabel(engine::World& w, const char* name, GameObject& parent, std::string value) {
    auto& t = addLabel(w, name, parent, {0, 0}, {10, 10}, std::move(value), 10);
    t.gameObject().setActive(false);
    return t;
}

// Teams count from 1: teamLogo(n) goes with teams()[n - 1].
GameObject& addTeamBadge(engine::World& w, GameObject& button, int team, Vec2 logoPos, float logoSize) {
    auto& logo = addImage(w, "logo", button, logoPos, {logoSize, logoSize}, Color::white(), ShapeKind::Circle);
    imageOf(logo).sprite = teamLogo(team);
    noRaycast(logo);
    return logo;
}

GameObject& addSelectedMarker(engine::World& w, GameObject& button, Vec2 size) {
    auto& marker = addImage(w, "selected", button, {0, 0}, size, Color{0, 0, 0, 0});
    noRaycast(marker);
    // Four bars, 8 thick, set 4 inside the edges. For a size of 250 by 170 the top bar is centred
    // at y 81 and covers 77 to 85, flush with the edge.
    for (auto [pos, sz] :
         {std::pair{Vec2{0, size.y / 2 - 4}, Vec2{size.x, 8}}, std::pair{Vec2{0, -size.y / 2 + 4}, Vec2{size.x, 8}},
          std::pair{Vec2{-size.x / 2 + 4, 0}, Vec2{8, size.y}}, std::pair{Vec2{size.x / 2 - 4, 0}, Vec2{8, size.y}}})
        noRaycast(addImage(w, "frame", marker, pos, sz, kGold));
    auto& tick = addImage(w, "tick", marker, {size.x / 2 - 18, size.y / 2 - 18}, {34, 34}, kGold, ShapeKind::Circle);
    noRaycast(tick);
    addLabel(w, "Text", tick, {0, 0}, {34, 34}, "OK", 14, Color::black()).bold = true;
    marker.setActive(false);
    return marker;
}

}  // namespace game
