#include "scenes/back_key.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/log.hpp"
#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "platform/services.hpp"

namespace game {

namespace {

bool endsWithBack(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == "back";
}

// A button that a tap at its centre would reach now: active, on screen, interactable
// and not covered by something else.
bool reachable(engine::World& world, engine::GameObject& o) {
    auto* b = o.getComponent<engine::Button>();
    if (!b || !b->enabled() || !b->interactable || !engine::isOnScreen(o)) return false;
    for (engine::GameObject* t = engine::raycast(world, engine::canvasRect(o).center); t; t = t->parent())
        if (t == &o) return true;
    return false;
}

}  // namespace

void BackKey::update() {
    if (!world().input().getButtonDown("Cancel")) return;
    if (platform::Services::exists()) {
        auto& dialogs = platform::Services::get().dialogs();
        if (dialogs.current()) {
            dialogs.dismiss();
            return;
        }
    }
    engine::GameObject* resume = nullptr;
    engine::GameObject* back = nullptr;
    engine::GameObject* pause = nullptr;
    for (auto& o : world().objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy() || !reachable(world(), *o)) continue;
        if (o->name() == "Resume") resume = o.get();
        else if (endsWithBack(o->name())) back = o.get();  // the last drawn wins
        else if (o->name() == "Pause") pause = o.get();
    }
    engine::GameObject* target = resume ? resume : back ? back : pause;
    if (!target) return;
    engine::log::info("back key: " + target->name());
    engine::click(world(), engine::canvasRect(*target).center);
}

void installBackKey(engine::World& world) {
    world.addSceneLoadedListener([&world](const std::string&) { world.create("BackKey").addComponent<BackKey>(); });
}

}  // namespace game
