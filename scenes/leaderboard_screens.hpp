#pragma once

// Scene content of the online leaderboards: the leaderboard client, the three
// persistent board screens and the registration panel with its name box.

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace platform {
class Config;
}

namespace game {

// The settings classes "LeaderBoardManager" and "RegesterUserScreen" for --config, and
// the client's settings as a section of the port's `state`. Called once by
// game::install, before the config file is read.
void registerLeaderboardSettings(platform::Config& config);
// The `state` section "LeaderBoardManager".
void addLeaderboardState();

// Builds LeaderBoardManager and the league, world-cup and personal board screens into the
// scene being built. Each is a root of its own that persists; in a later menu scene the
// copies remove themselves.
void buildLeaderboards(engine::World& world);

// Fills the player-name panel with the registration panel (RegesterUserScreen), the name
// box (InputBox) inside it, and the welcome label with its edit button beside it.
void buildRegistrationPanel(engine::World& world, engine::GameObject& namePanel);

// The endpoint addresses the scene sets: the local service of scripts/play on its
// default port. --config points them elsewhere.
inline constexpr const char* kDefaultServiceBase = "http://127.0.0.1:8080";

}  // namespace game
