#pragma once

// The game as a subprocess on a fresh data directory, with helpers for the match
// commands: the state, labels, objects, the log and the preference store.

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/driver_process.hpp"

namespace game_test {

using support_test::Json;

struct Setup {
    Json prefs;                // written to prefs.json before the start (null: none)
    std::string catalogueXml;  // a catalogue to load instead of the shipped one (empty: shipped)
    std::string seed = "7";

    static Setup withPrefs(Json p) {
        Setup s;
        s.prefs = std::move(p);
        return s;
    }
    static Setup withCatalogue(std::string xml, Json p = nullptr) {
        Setup s;
        s.catalogueXml = std::move(xml);
        s.prefs = std::move(p);
        return s;
    }
};

class MatchGame {
public:
    explicit MatchGame(const Setup& setup = {}) {
        if (!setup.prefs.is_null()) std::ofstream(dir_.path() / "prefs.json") << setup.prefs.dump();
        std::vector<std::string> extra{"--network", "offline"};
        if (!setup.catalogueXml.empty()) {
            std::ofstream(dir_.path() / "catalogue.xml") << setup.catalogueXml;
            Json config{{"LoadXml", {{"directorsXML", (dir_.path() / "catalogue.xml").string()}}}};
            std::ofstream(dir_.path() / "config.json") << config.dump();
            extra.insert(extra.end(), {"--config", (dir_.path() / "config.json").string()});
        }
        auto args = support_test::headlessArgs(dir_.str(), extra);
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--seed") args[i + 1] = setup.seed;
        game_ = std::make_unique<support_test::DriverProcess>(CRICKET_BINARY, args);
        ok("frames 2");  // the menu scene starts: the game state and the catalogue
    }

    Json send(const std::string& line) { return game_->send(line); }
    Json ok(const std::string& line) {
        Json j = send(line);
        EXPECT_EQ(j.value("ok", false), true) << line << " -> " << j.dump();
        return j;
    }
    Json state() { return ok("state"); }
    Json singleton() { return state()["Singleton"]; }
    std::string text(const std::string& name) { return ok("text " + name).value("text", std::string("?")); }
    bool active(const std::string& name) { return ok("find " + name).value("active", false); }
    Json prefs() { return ok("prefs")["prefs"]; }
    // The log lines written since the last call.
    std::vector<std::string> log() {
        std::vector<std::string> out;
        Json answer = ok("log");
        for (auto& l : answer["lines"]) out.push_back(l.value("text", std::string()));
        return out;
    }
    void frames(int n) { ok("frames " + std::to_string(n)); }
    std::string stderrText() const { return game_->stderrText(); }

private:
    support_test::TempDir dir_{"cricket-match"};
    std::unique_ptr<support_test::DriverProcess> game_;
};

inline bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// A catalogue of the given rows; each row lists its elements in order
// Id, Team1, Team2, TargetScore, CurrScore, RemainingBalls, RemainingWickets, LockStatus.
struct Row {
    int id, team1, team2, target, current, balls, wickets, lock;
};
inline std::string catalogue(const std::vector<Row>& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<History>\n";
    for (const Row& r : rows)
        xml += "<history><Id>" + std::to_string(r.id) + "</Id><Team1>" + std::to_string(r.team1) + "</Team1><Team2>" +
               std::to_string(r.team2) + "</Team2><TargetScore>" + std::to_string(r.target) +
               "</TargetScore><CurrScore>" + std::to_string(r.current) + "</CurrScore><RemainingBalls>" +
               std::to_string(r.balls) + "</RemainingBalls><RemainingWickets>" + std::to_string(r.wickets) +
               "</RemainingWickets><LockStatus>" + std::to_string(r.lock) +
               "</LockStatus><Flag>1</Flag><Details>d</Details><Date>01 Apr 2016</Date><Ground>Test Oval</Ground>"
               "<Result>r</Result></history>\n";
    return xml + "</History>\n";
}

}  // namespace game_test
