#include "services/PopupManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"

namespace game {

engine::Ref<PopupManager> PopupManager::Instance;

PopupManager::PopupManager() {
    defineOperation("ClosePanel", [this] { ClosePanel(); });
}

void PopupManager::awake() { engine::registerInstance(*this, Instance); }

void PopupManager::start() { ClosePanel(); }

void PopupManager::ClosePanel() {
    engine::log::info("close panel");
    // Over a copy: a listener may change the event's listeners.
    auto listeners = closeEvent;
    for (auto& listener : listeners)
        if (listener) listener();
}

}  // namespace game
