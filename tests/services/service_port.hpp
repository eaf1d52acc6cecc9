#pragma once

// End-to-end support for the services: the game in headless driver mode, optionally with
// the reference service serving a feed of the test's own, reached through --config.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/driver_process.hpp"

namespace services_test {

using support_test::Json;

#if defined(CRICKET_BINARY) && defined(CRICKET_LEADERBOARD_BINARY)
#define CRICKET_SERVICES_E2E 1

class ServicePort : public ::testing::Test {
protected:
    support_test::TempDir dir{"cricket-services"};
    std::unique_ptr<support_test::DriverProcess> feedService;
    std::unique_ptr<support_test::DriverProcess> game;
    std::string feedUrl = "http://127.0.0.1:9/feed";  // nothing listens there

    // Serves `feed` at /feed of a fresh reference service; relative picture addresses
    // ("/promo/1.png") become absolute ones on that service.
    void serveFeed(const Json& feed) {
        writeFile("feed.json", feed.dump());
        feedService = std::make_unique<support_test::DriverProcess>(
            CRICKET_LEADERBOARD_BINARY,
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--feed", (dir.path() / "feed.json").string(),
                                     "--store", "sqlite:" + (dir.path() / "board.db").string(), "--promo-dir",
                                     CRICKET_SOURCE_DIR "/resources/promo"});
        std::string port = feedService->readLine(std::chrono::seconds(20));
        feedUrl = "http://127.0.0.1:" + port + "/feed";
    }

    // Starts the game with the feed address and `config` (more classes) and `network`.
    void startGame(Json config = Json::object(), const std::string& network = "online") {
        if (!std::filesystem::exists(dir.path() / "data" / "prefs.json")) writePrefs(Json::object());
        config["inGamePromotion"]["url_android"] = feedUrl;
        config["inGamePromotion"]["url_iOS"] = feedUrl;
        writeFile("config.json", config.dump());
        game = std::make_unique<support_test::DriverProcess>(
            CRICKET_BINARY,
            support_test::headlessArgs((dir.path() / "data").string(),
                                       {"--config", (dir.path() / "config.json").string(), "--network", network}));
    }

    // The preference store the game starts with: a registered player (the first-run name
    // panel would cover the menu) and `more`.
    void writePrefs(Json more) {
        Json prefs = {{"P_REGISTEREDUSER", 1}, {"m_pname", "tester"}};
        prefs.update(more);
        std::filesystem::create_directories(dir.path() / "data");
        writeFile("data/prefs.json", prefs.dump());
    }

    Json send(const std::string& command) {
        Json answer = game->send(command);
        EXPECT_TRUE(answer.value("ok", false)) << command << " -> " << answer.dump();
        return answer;
    }
    Json state() { return send("state"); }
    Json record() { return state()["DataGame"]; }

    // Frames until `done` holds, giving the network real time between them.
    bool frameUntil(const std::function<bool()>& done, double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            send("frames 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // Waits for the feed and its five downloads: they end with the display step's log.
    bool waitForFeedLoad() {
        return frameUntil([&] { return logContains("Error in downloading texture") || allPicturesLoaded(); });
    }
    bool allPicturesLoaded() {
        Json d = record();
        for (const char* k : {"inGameImage", "inGameImage1", "inGameImage2", "inGameImage3", "inGameImage4"})
            if (d[k].is_null()) return false;
        return true;
    }

    // Log lines are read once; every line read so far is kept here.
    std::vector<std::string> lines;
    bool logContains(const std::string& text) {
        Json answer = send("log");
        for (auto& l : answer["lines"]) lines.push_back(l["text"].get<std::string>());
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int logCount(const std::string& text) {
        logContains(text);
        int n = 0;
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

    // A practice match, then the pause panel's home button: the menu scene loads again.
    void playAndReturnToMenu() {
        send("start practice");
        send("frames 3");
        EXPECT_EQ(state()["scene"], "GameScene");
        send("tap Pause");
        send("tap panel_pause/GoToMainMenu");
        send("frames 3");
        EXPECT_EQ(state()["scene"], "MenuScene");
    }

    bool interstitialShowing() { return send("ads")["interstitial_showing"].get<bool>(); }

    Json analyticsCalls() { return send("analytics")["calls"]; }
    static int countCalls(const Json& calls, const std::string& op, const Json& args) {
        int n = 0;
        for (auto& c : calls)
            if (c["op"] == op && c["args"] == args) ++n;
        return n;
    }

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream out(dir.path() / name);
        out << text;
    }
};

// The five promotion entries as the reference service's own feed names them, with
// distinct store links so the entry on screen can be told by its link.
inline Json fiveEntryFeed() {
    Json f = Json::object();
    f["count"] = 5;
    f["on"] = 1;
    f["Banneringameon"] = 1;
    f["Banneroutgameon"] = 1;
    f["Intertialfrequency"] = 0;
    f["IntertialfrequencyGameOver"] = 0;
    f["NativeAdsExitOn"] = 1;
    f["TovexAdsIsOn"] = 0;
    f["RateUsCount"] = 0;
    for (int e = 0; e < 5; ++e) {
        std::string d = e == 0 ? "" : std::to_string(e);
        f["game_Name" + d] = "Game " + std::to_string(e);
        f["game_Image" + d] = "/promo/" + std::to_string(e) + ".png";
        f["game_Link_Android" + d] = "https://store.test/android/" + std::to_string(e);
        f["game_Link_iOS" + d] = "https://store.test/ios/" + std::to_string(e);
    }
    return f;
}

inline std::string androidLink(int entry) { return "https://store.test/android/" + std::to_string(entry); }

#endif

}  // namespace services_test
