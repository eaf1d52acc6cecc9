/*
 * Connects the game to the engine and the platform. registerSettings lists the settings classes
 * for the config, while install maps keys, registers the template and the automation parts, and
 * hands the two scenes over as builder functions under their names.
 */
#include "scenes/install.hpp"

#include "match/LoadXml.hpp"
#include "platform/fields.hpp"
#include "scenes/back_key.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/leaderboard_screens.hpp"
#include "scenes/match_commands.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/service_objects.hpp"
#include "scenes/templates/empty1.hpp"

namespace game {

void registerSettings(platform::Config& config) {
    config.registerClass("LoadXml", [](platform::Fields& f) {
        // The field list is a static function that needs an object to bind to, so a throwaway one
        // is used and no running LoadXml is touched.
        LoadXml scratch;
        LoadXml::fields(f, scratch);
    });
    registerMenuSettings(config);
    registerLeaderboardSettings(config);
    registerServiceSettings(config);
}

void install(engine::World& world) {
    // The swing: the space bar or the up arrow does what a tap on the hit button does.
    world.input().mapKey("Frontfoot", engine::Key::Space);
    world.input().mapKey("Frontfoot", engine::Key::Up);
    world.registerTemplate("Empty1", makeEmpty1);
    addMenuState(world);
    addLeaderboardState();
    addServiceState(world);
    world.registerScene("MenuScene", buildMainMenuScene);
    world.registerScene("GameScene", buildGameScene);
    registerMatchCommands(world);
    installBackKey(world);
}

}  // namespace game
