// cricket: the game.

#include "app/run.hpp"
#include "scenes/install.hpp"

int main(int argc, char** argv) { return app::runGame(argc, argv, {game::registerSettings, game::install}); }
