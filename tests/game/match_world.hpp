#pragma once

// The game in-process: a World with the platform services on a scratch data directory,
// the game installed and the menu scene loaded. Time moves only by step().

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>

#include "engine/world.hpp"
#include "match/Singleton.hpp"
#include "platform/automation.hpp"
#include "platform/services.hpp"
#include "scenes/autoplay.hpp"
#include "scenes/install.hpp"

namespace game_test {

class MatchWorld {
public:
    explicit MatchWorld(std::uint64_t seed = 5) : world(seed) {
        dir_ = std::filesystem::temp_directory_path() / ("cricket-world-" + std::to_string(std::random_device{}()));
        platform::Options o;
        o.dataDir = dir_;
        o.logToStderr = false;
        o.forceNetwork = false;
        services = std::make_unique<platform::Services>(world, o);
        game::install(world);
        world.loadScene("MenuScene");
        step(2);
    }
    ~MatchWorld() {
        services.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    MatchWorld(const MatchWorld&) = delete;
    MatchWorld& operator=(const MatchWorld&) = delete;

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(1.0 / 60.0);
    }
    // Runs a port command and expects it to succeed.
    void command(const std::string& line) {
        auto answer = platform::Json::parse(services->port().execute(line));
        ASSERT_EQ(answer.value("ok", false), true) << line << " -> " << answer.dump();
    }
    game::Singleton& state() { return *game::Singleton::instance; }
    platform::Prefs& prefs() { return services->prefs(); }

    engine::World world;
    std::unique_ptr<platform::Services> services;

private:
    std::filesystem::path dir_;
};

}  // namespace game_test
