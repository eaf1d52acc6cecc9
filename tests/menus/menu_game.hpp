#pragma once

// The game as a subprocess on its automation port, with a data directory the test may
// seed (prefs.json, a catalogue) before the start.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/driver_process.hpp"

namespace menus_test {

using support_test::Json;

// A player who registered on an earlier run: the registration panel stays off screen, so
// the menu under it takes the taps.
inline Json registeredPrefs(Json extra = Json::object()) {
    Json prefs = {{"P_REGISTEREDUSER", 1}, {"m_pname", "tester"}};
    for (auto& [k, v] : extra.items()) prefs[k] = v;
    return prefs;
}

class Game {
public:
    // `prefs`: the preference store to start with (null: a fresh data directory).
    explicit Game(const Json& prefs = nullptr, std::vector<std::string> extra = {}) {
        if (!prefs.is_null()) std::ofstream(dir_.path() / "prefs.json") << prefs.dump();
        start(std::move(extra));
    }

    // Quits and starts the program again on the same data directory.
    void restart(std::vector<std::string> extra = {}) {
        send("quit");
        EXPECT_EQ(process_->closeAndWait(), 0);
        start(std::move(extra));
    }

    const support_test::TempDir& dir() const { return dir_; }

    // A command that must succeed.
    Json send(const std::string& line) {
        Json j = process_->send(line);
        EXPECT_TRUE(j.value("ok", false)) << line << " -> " << j.dump();
        return j;
    }
    // A command whose answer the test inspects, failure included.
    Json raw(const std::string& line) { return process_->send(line); }

    Json state() { return send("state"); }
    Json singleton() { return state()["Singleton"]; }
    bool active(const std::string& name) { return send("find " + name)["active"].get<bool>(); }
    std::string text(const std::string& name) { return send("text " + name)["text"].get<std::string>(); }
    std::string tap(const std::string& name) { return send("tap " + name).value("target", ""); }

    // Advances time in steps of `step` seconds until `done` holds; false after `limit`.
    bool runUntil(const std::function<bool()>& done, double limit = 60, double step = 0.25) {
        for (double t = 0; t < limit; t += step) {
            if (done()) return true;
            send("run " + std::to_string(step));
        }
        return done();
    }

    // The log lines written since the last call.
    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        Json answer = send("log");
        for (auto& l : answer["lines"]) out.push_back(l["text"].get<std::string>());
        return out;
    }
    bool logged(const std::string& text) {
        for (auto& l : logLines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

private:
    void start(std::vector<std::string> extra) {
        std::vector<std::string> args = support_test::headlessArgs(dir_.str(), {"--network", "offline"});
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<support_test::DriverProcess>(CRICKET_BINARY, args);
        send("frames 1");
    }

    support_test::TempDir dir_{"cricket-menus"};
    std::unique_ptr<support_test::DriverProcess> process_;
};

// A catalogue of `rows` easy chases (one run wanted from `balls` balls, all ten wickets
// in hand); row k has teams (k % 9) + 1 and ((k + 4) % 9) + 1 and ground "Ground k". Row 2
// carries lock status 2, which counts as locked.
inline std::filesystem::path writeCatalogue(const std::filesystem::path& dir, int rows, int balls = 60) {
    auto path = dir / "catalogue.xml";
    std::ofstream out(path);
    out << "<History>\n";
    for (int k = 1; k <= rows; ++k) {
        out << "<history><Id>" << k << "</Id><Team1>" << (k % 9) + 1 << "</Team1><Team2>" << ((k + 4) % 9) + 1
            << "</Team2><TargetScore>" << 100 + k << "</TargetScore><CurrScore>" << 99 + k
            << "</CurrScore><RemainingBalls>" << balls
            << "</RemainingBalls><RemainingWickets>10</RemainingWickets><LockStatus>" << (k == 2 ? 2 : 0)
            << "</LockStatus><Flag>" << (k % 6) + 1 << "</Flag><Details>Details " << k
            << "</Details><Date>01 Jan 2020</Date><Ground>Ground " << k << "</Ground><Result>-</Result></history>\n";
    }
    out << "</History>\n";
    return path;
}

// A --config file that points the catalogue loader at `catalogue`.
inline std::filesystem::path writeConfig(const std::filesystem::path& dir, const std::filesystem::path& catalogue) {
    auto path = dir / "config.json";
    std::ofstream(path) << Json{{"LoadXml", {{"directorsXML", catalogue.string()}}}}.dump();
    return path;
}

}  // namespace menus_test
