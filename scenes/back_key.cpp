#include "scenes/back_key.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/log.hpp"
#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "menus/UIHandler.hpp"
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
// and not covered by something else. Whatever covers the screen (a panel, a board, a
// dialog of the game) leaves only its own buttons reachable, so the topmost thing is
// the one that answers.
bool reachable(engine::World& world, engine::GameObject& o) {
    auto* b = o.getComponent<engine::Button>();
    if (!b || !b->enabled() || !b->interactable || !engine::isOnScreen(o)) return false;
    for (engine::GameObject* t = engine::raycast(world, engine::canvasRect(o).center); t; t = t->parent())
        if (t == &o) return true;
    return false;
}

// What the key means, most urgent first.
enum Rank {
    kClose,     // closes what lies on top: a panel, a board, the exit dialog, the name box
    kHome,      // a result panel: back to the menu
    kScreen,    // the shown screen's own Back button
    kFallback,  // the intro and modes: the exit dialog; a running match: pause
    kNone,
};

Rank rankOf(const std::string& name) {
    static const std::array<const char*, 7> closers = {
        "Resume",        "CloseSettings", "CloseMoreCoins", "ExitCloseButton", "ExitWithOutImageCloseButton",
        "RegisterLater", "btnClose"};
    static const std::array<const char*, 4> homes = {"GoToMainMenu", "panel_gameOverteamSupport_btnHome", "btnHome",
                                                     "panel_gameOverteamSupport_btnClose"};
    for (const char* n : closers)
        if (name == n) return kClose;
    for (const char* n : homes)
        if (name == n) return kHome;
    // The modes screen's Back leads to the intro; there, as on the intro, the key offers
    // to leave the game instead.
    if (endsWithBack(name) && name != "btn_modes_back") return kScreen;
    if (name == "ExitClickButton" || name == "Pause") return kFallback;
    return kNone;
}

}  // namespace

void BackKey::update() {
    if (!world().input().getButtonDown("Cancel")) return;
    auto& services = platform::Services::get();
    if (services.fullScreenAd()) return;  // nothing under a full-screen ad hears the key
    auto& dialogs = services.dialogs();
    if (dialogs.current()) {
        dialogs.dismiss();
        return;
    }
    engine::GameObject* target = nullptr;
    Rank best = kNone;
    for (auto& o : world().objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        Rank rank = rankOf(o->name());
        if (rank == kNone || rank > best || !reachable(world(), *o)) continue;
        best = rank;
        target = o.get();  // of one rank, the last drawn wins
    }
    if (!target) return;
    engine::log::info("back key: " + target->name());
    // Online, the challenge's game-over panel offers only Close (to the board); the key
    // does what Home does there, as on every result panel.
    if (target->name() == "panel_gameOverteamSupport_btnClose") {
        if (auto* handler = world().findObjectOfType<UIHandler>()) handler->GoToMainMenu();
        return;
    }
    engine::click(world(), engine::canvasRect(*target).center);
}

void installBackKey(engine::World& world) {
    world.addSceneLoadedListener([&world](const std::string&) { world.create("BackKey").addComponent<BackKey>(); });
}

}  // namespace game
