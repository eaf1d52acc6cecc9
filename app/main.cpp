// cricket: the game. Built twice: `cricket` with the headless front end (it starts
// `cricket-window` when a window is asked for) and `cricket-window` with the SDL one.

#include "app/run.hpp"
#include "scenes/install.hpp"

#ifdef CRICKET_WINDOW_FRONT_END
#include "app/backend_factory.hpp"
#endif

int main(int argc, char** argv) {
#ifdef CRICKET_WINDOW_FRONT_END
    return app::runGame(argc, argv, {game::registerSettings, game::install}, app::windowFrontEnd());
#else
    return app::runGame(argc, argv, {game::registerSettings, game::install});
#endif
}
