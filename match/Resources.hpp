#pragma once

// Resources loaded by name: the templates (prefabs) the game's code asks for by name,
// such as the player template "Empty1". The scene content registers them at install.

#include <string>
#include <string_view>

#include "engine/world.hpp"

namespace game::resources {

void registerTemplate(std::string name, engine::Template tmpl);
// Null when no template of that name is registered.
const engine::Template* findTemplate(std::string_view name);

}  // namespace game::resources
