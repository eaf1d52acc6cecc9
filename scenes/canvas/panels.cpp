/*
 * Assembles screens and cards from images, labels and drawings fetched through art::image. A
 * screen keeps its clicks, while cards and the stripe let them through.
 */
#include "scenes/canvas/panels.hpp"

#include <utility>

#include "scenes/art.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"

namespace game {

engine::SpriteRef backdrop() { return art::image("menu_backdrop", engine::ShapeKind::Rect, kBackground); }

engine::GameObject& addCard(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                            engine::Vec2 size, engine::Color tint, const std::string& art, engine::Color fallback) {
    auto& o = addImage(w, std::move(name), parent, pos, size, tint);
    imageOf(o).sprite = art::image(art, engine::ShapeKind::Rect, fallback);
    return noRaycast(o);
}

engine::GameObject& dressImage(engine::GameObject& o, const std::string& art) {
    // An object without an Image is returned unchanged, which imageOf could not allow.
    if (auto* img = o.getComponent<engine::Image>()) img->sprite = art::image(art, engine::ShapeKind::Rect);
    return o;
}

engine::GameObject& addScreen(engine::World& w, std::string name, engine::GameObject& parent, const char* title,
                              bool active) {
    auto& o = addImage(w, std::move(name), parent, {0, 0}, {1280, 720}, engine::Color::white());
    imageOf(o).sprite = backdrop();
    // The faint dark band runs from y = -210 to 50, below the title.
    noRaycast(addImage(w, "stripe", o, {0, -80}, {1280, 260}, engine::Color{0, 0, 0, 0.16f}));
    if (title) addLabel(w, "title", o, {0, 230}, {900, 80}, title, 56, kGold).bold = true;
    // Set last, once the backdrop, stripe and title are in place. A null title simply leaves the
    // label out.
    o.setActive(active);
    return o;
}

}  // namespace game
