#pragma once

// End-to-end support: the real leaderboard service on a free loopback port and the game
// in headless driver mode pointed at it through --config.

#ifdef CRICKET_BINARY

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/driver_process.hpp"

namespace leaderboards_test {

using support_test::Json;

class LeaderboardService {
public:
    explicit LeaderboardService(const std::filesystem::path& dir)
        : process_(CRICKET_LEADERBOARD_BIN,
                   {"--listen", "127.0.0.1:0", "--store", "sqlite:" + (dir / "leaderboard.db").string()}) {
        std::string line = process_.readLine(std::chrono::seconds(15));
        port_ = std::stoi(line);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    // A config file that points every endpoint of the game at this service.
    void writeConfig(const std::filesystem::path& file) const {
        Json config = {{"LeaderBoardManager",
                        {{"link_update_score", base() + "/update_score"},
                         {"link_get_leaderboard", base() + "/get_leaderboard"},
                         {"link_update_score_CWC", base() + "/update_score_cwc"},
                         {"link_get_leaderboard_CWC", base() + "/get_leaderboard_cwc"},
                         {"link_update_score_personal", base() + "/update_score_personal"},
                         {"link_get_leaderboard_personal", base() + "/get_leaderboard_personal"}}},
                       {"RegesterUserScreen", {{"link_register_user", base() + "/register"}}}};
        std::ofstream(file) << config.dump(2);
    }

private:
    support_test::DriverProcess process_;
    int port_ = 0;
};

class Game {
public:
    Game(const std::filesystem::path& dataDir, const std::filesystem::path& config, const std::string& network)
        : process_(CRICKET_BINARY,
                   support_test::headlessArgs(dataDir.string(), {"--config", config.string(), "--network", network})) {}

    // Sends a command that must succeed.
    Json ok(const std::string& line) {
        Json answer = process_.send(line);
        EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump() << "\n" << process_.stderrText();
        return answer;
    }
    Json send(const std::string& line) { return process_.send(line); }

    std::string text(const std::string& name) { return ok("text " + name).value("text", "<none>"); }
    bool active(const std::string& name) { return ok("find " + name).value("active", false); }
    bool onScreen(const std::string& name) { return ok("find " + name).value("on_screen", false); }
    Json prefs() { return ok("prefs")["prefs"]; }
    Json state() { return ok("state"); }

    // Advances the game a few frames at a time (replies arrive in real time) until
    // `done` holds; false after `seconds` of wall-clock time.
    bool waitFor(const std::function<bool()>& done, double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ok("frames 3");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // All log lines since the last call, one text.
    std::string logText() {
        std::string all;
        Json answer = ok("log");
        for (auto& line : answer["lines"]) all += line.value("text", "") + "\n";
        return all;
    }

    // Quits; the game must exit cleanly (the sanitizers report through the exit status).
    void quit() {
        process_.send("quit");
        int code = process_.wait();
        EXPECT_EQ(code, 0) << process_.stderrText();
    }

    support_test::DriverProcess& process() { return process_; }

private:
    support_test::DriverProcess process_;
};

}  // namespace leaderboards_test

#endif
