/*
 * Puts together a bare menu that has labels but no buttons. The Singleton object is made ahead of
 * the catalogue loader, and the visible canvas comes last. BuildGameState can also be called on
 * its own and returns the root it made.
 */
#include "scenes/menu_placeholder.hpp"

#include "match/LoadXml.hpp"
#include "match/Singleton.hpp"
#include "platform/fields.hpp"
#include "scenes/stored_values.hpp"
#include "scenes/ui_parts.hpp"

namespace game {

engine::GameObject& BuildGameState(engine::World& w) {
    auto& root = ui::canvas(w, "Singleton", 50);
    root.addComponent<Singleton>();
    auto& panel = ui::image(w, "UserNamePanel", root, {-500, -320}, {260, 56}, engine::Color{0.05f, 0.1f, 0.2f, 0.8f});
    panel.tag = "UserNamePanel";
    // Keeps the panel from taking pointer hits meant for what lies beneath it.
    panel.getComponent<engine::Image>()->raycastTarget = false;
    ui::label(w, "WelcomeText", panel, {0, 0}, {250, 50}, "Welcome", 24);
    return root;
}

void BuildMenuScene(engine::World& w) {
    w.create("StoredValues").addComponent<StoredValues>();
    BuildGameState(w);

    auto& loader = w.create("LoadXml").addComponent<LoadXml>();
    loader.directorsXML = std::string(CRICKET_RESOURCES_DIR) + "/catalogue.xml";
    // Applied after the default path is set, so that a configured value can replace it.
    platform::Config::instance().apply("LoadXml", [&loader](platform::Fields& f) { LoadXml::fields(f, loader); });

    auto& canvas = ui::canvas(w, "Canvas", 0);
    ui::image(w, "background", canvas, {0, 0}, {1280, 720}, engine::Color::rgb(30, 110, 60))
        .getComponent<engine::Image>()->raycastTarget = false;
    ui::label(w, "title", canvas, {0, 80}, {900, 100}, "Cricket", 80, engine::Color::white()).bold = true;
    ui::label(w, "placeholder", canvas, {0, -40}, {1000, 60}, "Menus coming soon", 32);
}

}  // namespace game
