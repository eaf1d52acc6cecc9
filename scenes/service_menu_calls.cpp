/*
 * Each call looks the UIHandler up in the world afresh and goes through it, keeping no pointer
 * between calls. Without a handler the results are null, null and false.
 */
#include "engine/world.hpp"
#include "menus/UIHandler.hpp"
#include "services/menu_controller.hpp"

namespace game {

DataGame* menuDataGame(engine::World& world) {
    auto* handler = world.findObjectOfType<UIHandler>();
    return handler ? handler->dataGame : nullptr;
}

engine::GameObject* menuPromotionImage(engine::World& world) {
    auto* handler = world.findObjectOfType<UIHandler>();
    return handler ? handler->InGamePromotionImage.get() : nullptr;
}

bool menuWatchVideoAdd(engine::World& world) {
    auto* handler = world.findObjectOfType<UIHandler>();
    if (!handler) return false;
    handler->WatchVideoAdd();
    return true;
}

}  // namespace game
