#pragma once

#include <functional>

namespace engine {
class World;
}

namespace app {

// The whole program: flags, world, platform services, the scenes `install` registers,
// the backend, then the port or the game loop. Returns the exit code.
// `cricket` passes the game's install; the port's own tests pass a small scene.
int runGame(int argc, char** argv, const std::function<void(engine::World&)>& install);

}  // namespace app
