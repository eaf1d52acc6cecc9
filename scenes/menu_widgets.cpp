#include "scenes/menu_widgets.hpp"

#include <utility>

#include "scenes/art.hpp"
#include "scenes/teams.hpp"
#include "scenes/ui_parts.hpp"

namespace game::menu_ui {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

engine::SpriteRef backdrop() { return art::image("menu_backdrop", ShapeKind::Rect, kBackground); }

GameObject& screen(engine::World& w, const char* name, GameObject& parent, const char* title, bool active) {
    auto& o = ui::image(w, name, parent, {0, 0}, {1280, 720}, Color::white());
    imageOf(o).sprite = backdrop();
    ui::image(w, "stripe", o, {0, -80}, {1280, 260}, Color{0, 0, 0, 0.16f})
        .getComponent<engine::Image>()
        ->raycastTarget = false;
    if (title) ui::label(w, "title", o, {0, 230}, {900, 80}, title, 56, kGold).bold = true;
    o.setActive(active);
    return o;
}

engine::Image& imageOf(GameObject& o) { return *o.getComponent<engine::Image>(); }

void noRaycast(GameObject& o) { imageOf(o).raycastTarget = false; }

GameObject& iconButton(engine::World& w, const char* name, GameObject& parent, Vec2 pos, float size,
                       engine::SpriteRef icon) {
    auto& o = ui::image(w, name, parent, pos, {size, size}, Color{1, 1, 1, 0.01f}, ShapeKind::Circle);
    o.addComponent<engine::Button>();
    auto& picture = ui::image(w, "icon", o, {0, 0}, {size, size}, Color::white(), ShapeKind::Circle);
    imageOf(picture).sprite = std::move(icon);
    noRaycast(picture);
    return o;
}

void onClick(GameObject& o, std::function<void()> fn) {
    o.getComponent<engine::Button>()->onClick.push_back(std::move(fn));
}

engine::Text& hiddenLabel(engine::World& w, const char* name, GameObject& parent, std::string value) {
    auto& t = ui::label(w, name, parent, {0, 0}, {10, 10}, std::move(value), 10);
    t.gameObject().setActive(false);
    return t;
}

GameObject& teamBadge(engine::World& w, GameObject& button, int team, Vec2 logoPos, float logoSize) {
    auto& logo = ui::image(w, "logo", button, logoPos, {logoSize, logoSize}, Color::white(), ShapeKind::Circle);
    imageOf(logo).sprite = teamLogo(team);
    noRaycast(logo);
    return logo;
}

GameObject& selectedMarker(engine::World& w, GameObject& button, Vec2 size) {
    auto& marker = ui::image(w, "selected", button, {0, 0}, size, Color{0, 0, 0, 0});
    noRaycast(marker);
    for (auto [pos, sz] :
         {std::pair{Vec2{0, size.y / 2 - 4}, Vec2{size.x, 8}}, std::pair{Vec2{0, -size.y / 2 + 4}, Vec2{size.x, 8}},
          std::pair{Vec2{-size.x / 2 + 4, 0}, Vec2{8, size.y}}, std::pair{Vec2{size.x / 2 - 4, 0}, Vec2{8, size.y}}})
        noRaycast(ui::image(w, "frame", marker, pos, sz, kGold));
    auto& tick = ui::image(w, "tick", marker, {size.x / 2 - 18, size.y / 2 - 18}, {34, 34}, kGold, ShapeKind::Circle);
    noRaycast(tick);
    ui::label(w, "Text", tick, {0, 0}, {34, 34}, "OK", 14, Color::black()).bold = true;
    marker.setActive(false);
    return marker;
}

}  // namespace game::menu_ui
