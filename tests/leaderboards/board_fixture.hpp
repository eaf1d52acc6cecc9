/*
 * Runs the leaderboard screens and the registration panel in process and sends their requests to a
 * local server that records them. SetUp builds the services, gives the derived test its hook,
 * loads a small menu scene and then points each link at the server. A test then acts on a screen
 * through the accessors, calls settle() to let the replies arrive, and reads what was sent with
 * last() or what is drawn with texts(). World time moves only when the fixture or the test steps
 * it.
 */
#pragma once

// A headless world with the platform services, the leaderboard client, the three board
// screens and the registration panel, pointed at a recording server.

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "leaderboards/Personal_LeaderboardUIManager.hpp"
#include "leaderboards/RegesterUserScreen.hpp"
#include "platform/services.hpp"
#include "scenes/leaderboard_screens.hpp"
#include "services/DataGame.hpp"
#include "tests/leaderboards/recording_server.hpp"
#include "tests/support/driver_process.hpp"

namespace leaderboards_test {

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Options options;
        options.dataDir = dir.path() / "data";
        options.forceNetwork = true;
        options.logToStderr = false;
        services = std::make_unique<platform::Services>(world, options);
        beforeScene();
        // This scene holds just the boards and the registration panel; game::install is not
        // called, so a test here has no match scenes to go to.
        world.registerScene("MenuScene", [](engine::World& w) {
            game::buildLeaderboards(w);
            auto& names = w.create("NameCanvas");
            names.addComponent<engine::Canvas>();
            auto& panel = w.create("UserNamePanel", &names);
            panel.tag = "UserNamePanel";
            game::buildRegistrationPanel(w, panel);
        });
        world.loadScene("MenuScene");
        world.step(1.0 / 60);
        // The links can be set only now, because manager() and registration() dereference objects
        // that the scene creates.
        auto& m = manager();
        m.link_update_score = server.url("/update_score");
        m.link_get_leaderboard = server.url("/get_leaderboard");
        m.link_update_score_CWC = server.url("/update_score_cwc");
        m.link_get_leaderboard_CWC = server.url("/get_leaderboard_cwc");
        m.link_update_score_personal = server.url("/update_score_personal");
        m.link_get_leaderboard_personal = server.url("/get_leaderboard_personal");
        registration().link_register_user = server.url("/register");
        // Takes and drops the lines logged during the setup, so a test that takes the log sees
        // only its own.
        services->log().takeLines();
    }

    // Runs before the menu scene is built (a test may store registration values first).
    virtual void beforeScene() {}

    // These accessors do not check for null, so they must not be used in beforeScene(), where only
    // the services and prefs() are ready.
    game::LeaderBoardManager& manager() { return *game::LeaderBoardManager::Instance; }
    game::LeaderBoardUIManager& league() { return *game::LeaderBoardUIManager::Instance; }
    game::CWC_LeaderboardUIManager& worldCup() { return *game::CWC_LeaderboardUIManager::Instance; }
    game::Personal_LeaderboardUIManager& personal() { return *game::Personal_LeaderboardUIManager::Instance; }
    game::RegesterUserScreen& registration() { return *world.findObjectOfType<game::RegesterUserScreen>(); }
    platform::Prefs& prefs() { return services->prefs(); }

    // Steps frames until every request in flight has been answered and handled.
    void settle() {
        // The limit is in real time, since the server answers in real time whatever the world
        // clock says. The loop steps once before its first look, so a request that only starts on
        // the next frame is still caught.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            world.step(1.0 / 60);
            // FAIL() returns from settle() only; the calling test goes on with its next line.
            if (std::chrono::steady_clock::now() > deadline) FAIL() << "requests still in flight after 10 s";
            if (services->http().inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (services->http().inFlight() > 0);
        // One more frame, for work that the last reply left for the frame after it.
        world.step(1.0 / 60);
    }

    // The last request the server got on `path`.
    RecordedRequest last(const std::string& path) {
        // Searches a local copy from the back, so a repeated path gives its newest request. With
        // no match the test is marked failed and gets an empty record, so it can run on.
        auto all = server.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path) return *it;
        ADD_FAILURE() << "no request on " << path;
        return {};
    }

    // Members are destroyed in reverse order: the services go before the world they were built on,
    // and the directory goes last.
    support_test::TempDir dir{"lb-test"};
    RecordingServer server;
    engine::World world{7};
    std::unique_ptr<platform::Services> services;
};

// The texts of a column of labels.
inline std::vector<std::string> texts(const std::vector<engine::Ref<engine::Text>>& column) {
    // An empty reference still yields an entry, so the indices of the result match the rows of the
    // column.
    std::vector<std::string> out;
    for (auto& label : column) out.push_back(label ? label->text : "<gone>");
    return out;
}

}  // namespace leaderboards_test
