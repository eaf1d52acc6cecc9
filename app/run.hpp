#pragma once

#include <functional>

#include "app/front_end.hpp"

namespace engine {
class World;
}
namespace platform {
class Config;
}

namespace app {

// What a game gives the app: its settings classes, registered before the --config file
// is read (so the file is checked against them), and its install, run once the platform
// services exist (scenes, port commands, state sections).
struct Game {
    std::function<void(platform::Config&)> registerSettings;
    std::function<void(engine::World&)> install;
};

// The whole program: flags, world, the settings classes and the config, the platform
// services, the game's install, the backend, then the port or the game loop. Returns
// the exit code. `cricket` passes the game; the port's own tests pass a small one.
int runGame(int argc, char** argv, const Game& game, const FrontEnd& frontEnd = headlessFrontEnd());

}  // namespace app
