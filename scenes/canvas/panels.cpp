#include "scenes/canvas/panels.hpp"

#include <utility>

#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"

namespace game {

engine::GameObject& addScreen(engine::World& w, std::string name, engine::GameObject& parent, const char* title,
                              bool active) {
    auto& o = addImage(w, std::move(name), parent, {0, 0}, {1280, 720}, kBackground);
    noRaycast(addImage(w, "stripe", o, {0, -80}, {1280, 260}, engine::Color::rgb(20, 90, 56)));
    if (title) addLabel(w, "title", o, {0, 230}, {900, 80}, title, 56, kGold).bold = true;
    o.setActive(active);
    return o;
}

}  // namespace game
