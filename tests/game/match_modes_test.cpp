// The three match modes through the automation port: practice under autoplay, a
// one-wicket challenge, and top matches (joined part-way, out of balls, won).

#include <gtest/gtest.h>
#include <regex>

#include "match_port.hpp"

using namespace game_test;

namespace {

// One contact as the log reports it. The kind matters to the coin count, where a scoop is treated
// apart.
struct Contact {
    std::string kind;
    int runs;
};

// "contact: helicopter 6" lines, in order.
std::vector<Contact> contacts(const std::vector<std::string>& lines) {
    // regex_match has to fit the whole line, so other lines that merely mention a contact are
    // passed over.
    static const std::regex re(R"(^contact: (\w+) (\d+)$)");
    std::vector<Contact> out;
    std::smatch m;
    for (auto& l : lines)
        if (std::regex_match(l, m, re)) out.push_back({m[1], std::stoi(m[2])});
    return out;
}

// Whole lines are compared here, unlike contains, which is also given mere parts of lines.
int count(const std::vector<std::string>& lines, const std::string& exact) {
    int n = 0;
    for (auto& l : lines) n += l == exact;
    return n;
}

// The over display shows ball k's result once it has one, and nothing beyond.
void expectOverDisplay(MatchGame& g, const Json& s) {
    int balls = s["noOfBalls"];
    auto list = s["score_list"];
    for (int k = 1; k <= 6; ++k) {
        std::string slot = "scoreText_list" + std::to_string(k);
        // Both limits are needed. A ball is counted when it is bowled and gets its result later,
        // so with 4 balls and 3 results only slots 1 to 3 show. With 0 balls nothing shows,
        // however long the list is.
        bool shown = k <= balls && k <= static_cast<int>(list.size());
        EXPECT_EQ(g.active(slot), shown) << slot << " with " << balls << " balls, list " << list.dump();
        if (shown) {
            EXPECT_EQ(g.text(slot), list[static_cast<std::size_t>(k - 1)].get<std::string>()) << slot;
        }
    }
}

TEST(MatchModes, PracticeUnderAutoplayScoresEarnsAndNeverEnds) {
    MatchGame g;
    g.ok("start practice");
    g.ok("autoplay on");
    std::vector<std::string> lines;
    for (int chunk = 0; chunk < 10; ++chunk) {  // 5 minutes in 30 s steps
        g.ok("run 30");
        // Each call hands over the lines logged since the last one, so they are gathered here for
        // the totals at the end.
        auto more = g.log();
        lines.insert(lines.end(), more.begin(), more.end());
        Json st = g.state();
        Json s = st["Singleton"];
        // The score label ends in a slash because the wickets have a label of their own.
        EXPECT_EQ(g.text("txt_score"), std::to_string(s["score"].get<int>()) + "/");
        EXPECT_EQ(g.text("txt_balls"),
                  std::to_string(s["noOfOvers"].get<int>()) + "." + std::to_string(s["noOfBalls"].get<int>()));
        EXPECT_EQ(g.text("txt_coins"), std::to_string(st["GameData.coins"].get<int>()));
        EXPECT_EQ(g.text("txt_teamName"), "MOX");
        expectOverDisplay(g, s);
    }
    // Stop pressing and let the misses come until the first wicket: practice goes on.
    g.ok("autoplay off");
    Json s;
    // Short steps stop the run soon after the first wicket, so that exactly one is in the totals
    // below. The limit is a minute.
    for (int i = 0; i < 600; ++i) {
        g.ok("run 0.1");
        s = g.singleton();
        if (s["wickets"].get<int>() >= 1) break;
    }
    // Fetches the lines of the stretch without autoplay, whose keeper balls belong in the count of
    // deliveries.
    auto more = g.log();
    lines.insert(lines.end(), more.begin(), more.end());
    ASSERT_EQ(s["wickets"], 1);

    auto hits = contacts(lines);
    // Enough contacts that the sums below mean something.
    ASSERT_GT(hits.size(), 50u);
    // Score, coins and counter are worked out again from the log alone, then compared with the
    // game's own values.
    int runs = 0, coins = 0, counter = 0;
    for (auto& c : hits) {
        runs += c.runs;
        if (c.kind == "scoop") continue;  // a scoop reaches behind the wicket and earns nothing
        counter += c.runs;
        // An if and not a loop, since one contact pays at most one coin. From 4, a six makes 10,
        // pays and leaves 5; a single then makes 6, pays and leaves 1.
        if (counter > 5) {
            ++coins;
            counter -= 5;
        }
    }
    Json st = g.state();
    s = st["Singleton"];
    // Scoops count towards the score although they are left out of the coins.
    EXPECT_EQ(s["score"], runs);
    EXPECT_EQ(st["GameData.coins"], coins);
    EXPECT_EQ(s["coins_counter"], counter);
    EXPECT_EQ(g.prefs()["coins"], coins) << "the balance is stored as it changes";
    // Every delivery was settled once: a contact, a keeper ball or a wicket.
    int delivered = s["noOfOvers"].get<int>() * 6 + s["noOfBalls"].get<int>();
    // The 1 is the single wicket. The log lines and the over counter must agree, so a delivery
    // settled twice or not at all shows up here.
    EXPECT_EQ(delivered, static_cast<int>(hits.size()) + count(lines, "keeper") + 1);
    // The line is expected once per contact. The balls missed after autoplay went off were not
    // pressed, so they add none.
    EXPECT_EQ(count(lines, "hit is False"), static_cast<int>(hits.size())) << "every autoplayed press met its ball";
    EXPECT_EQ(g.text("txt_wicket"), "1");
    EXPECT_EQ(s["game_over"], false);
    // A limit of 0 means no limit, which is why the game is not over with one wicket down.
    EXPECT_EQ(s["wicket_limit"], 0);
    expectOverDisplay(g, s);
    // Long enough for a panel that would come a second after the end of a game.
    g.ok("run 5");
    EXPECT_FALSE(g.active("panel_gameOverteamSupport"));
    EXPECT_FALSE(g.active("panel_gameOverTopMatch"));
    EXPECT_GT(g.singleton()["noOfOvers"].get<int>() * 6 + g.singleton()["noOfBalls"].get<int>(), delivered)
        << "bowling goes on after a wicket";
}

TEST(MatchModes, OneWicketChallengeEndsAtTheFirstWicket) {
    MatchGame g;
    g.ok("start challenge 6 1");
    g.frames(1);
    EXPECT_EQ(g.text("txt_teamName"), g.singleton()["curr_teamName"].get<std::string>());
    EXPECT_FALSE(g.text("txt_teamName").empty());
    // No presses: every ball passes the bat, to the keeper or onto the stumps.
    int waited = 0;
    // Checking after each frame stops the loop in the very frame the wicket falls. The 59 and 1
    // frames further down are counted from there.
    while (g.text("txt_wicket") != "1") {
        g.frames(1);
        ASSERT_LT(++waited, 60 * 120) << "no wicket in two minutes";
    }
    Json s = g.singleton();
    EXPECT_EQ(s["wickets"], 1);
    EXPECT_EQ(s["game_over"], true);
    // The hit button goes at once, while the panel waits for its second.
    EXPECT_FALSE(g.active("btn_hit"));
    EXPECT_EQ(s["score_list"].back(), "W");
    g.frames(59);
    EXPECT_FALSE(g.active("panel_gameOverteamSupport")) << "not before a second has passed";
    g.frames(1);
    EXPECT_TRUE(g.active("panel_gameOverteamSupport"));
    // Offline: home and restart instead of close; fewer than 100 coins: the pay option covered.
    EXPECT_TRUE(g.active("panel_gameOverteamSupport_btnHome"));
    EXPECT_TRUE(g.active("panel_gameOverteamSupport_btnRestart"));
    EXPECT_FALSE(g.active("panel_gameOverteamSupport_btnClose"));
    EXPECT_TRUE(g.active("panel_gameOverteamSupport/panel/PayCoins/Disable"));
    EXPECT_TRUE(contains(g.log(), "Stumps GameOver "));
    // No ball was hit, so no coin was earned: the stored balance comes from the end of the game
    // and not from a payment.
    EXPECT_TRUE(g.prefs().contains("coins"));
    int balls = g.singleton()["noOfBalls"];
    g.ok("run 5");
    EXPECT_EQ(g.singleton()["noOfBalls"], balls) << "no delivery after the end";
}

TEST(MatchModes, TopMatchJoinedWith57BallsLeftStartsAt10Point3) {
    // Match 2 has to be unlocked by the stored count, or the start command would refuse it.
    MatchGame g(Setup::withPrefs(Json{{"unlockedMatches", 2}}));
    Json row = g.singleton()["list"][1];
    // The numbers below are worked out from 57, so the test stops here if the catalogue's second
    // row holds another value.
    ASSERT_EQ(row["remaining_balls"], 57);
    g.ok("start top 2");
    g.frames(1);
    Json s = g.singleton();
    // An innings is 120 balls. With 57 left, 63 are gone, which is 10 overs and 3 balls.
    EXPECT_EQ(s["noOfOvers"], 10);
    EXPECT_EQ(s["noOfBalls"], 3);
    // The row stores the wickets in hand, while the game counts those that have fallen out of ten.
    EXPECT_EQ(s["wickets"], 10 - row["remaining_wickets"].get<int>());
    EXPECT_EQ(s["score_list"].size(), 3u) << "placeholders keep ball k at entry k - 1";
    EXPECT_EQ(g.text("txt_balls"), "10.3");
    int need = row["target_score"].get<int>() - row["curr_score"].get<int>();
    EXPECT_EQ(g.text("txt_toWin"), "need " + std::to_string(need) + " runs in 57");
    EXPECT_EQ(g.text("txt_score"), std::to_string(row["curr_score"].get<int>()) + "/");
    g.frames(60);  // the first ball is bowled a second after the start
    EXPECT_EQ(g.text("txt_balls"), "10.4");
    // The count drops as the ball is bowled, before its result is known.
    EXPECT_EQ(g.singleton()["balls_left"], 56);
    while (g.singleton()["score_list"].size() < 4u) g.frames(10);
    // The placeholders stand for balls bowled before the player joined, so their slots stay hidden
    // while the fourth shows a real result.
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(g.active("scoreText_list" + std::to_string(k)));
    EXPECT_TRUE(g.active("scoreText_list4"));
}

// The top match's game-over panel on screen as a win offers it (the next match) or as a
// loss does (the same match again).
void expectTopMatchOver(MatchGame& g, bool won) {
    SCOPED_TRACE(won ? "won" : "lost");
    EXPECT_TRUE(g.active("panel_gameOverTopMatch"));
    // Each pair is checked in both directions, so a panel showing both the win and the loss parts
    // fails too.
    EXPECT_EQ(g.active("panel_gameOverTopMatch/panel/Win"), won);
    EXPECT_EQ(g.active("panel_gameOverTopMatch/panel/Loose"), !won);
    EXPECT_EQ(g.active("panel_gameOverTopMatch/panel/btn_next"), won);
    EXPECT_EQ(g.active("panel_gameOverTopMatch/panel/btn_restart"), !won);
}

TEST(MatchModes, TopMatchWithNoBallsLeftIsLostTwoSecondsAfterTheStart) {
    // The sixth value of the first row is its remaining balls, 0, so the chase of 150 from 120 is
    // lost before it begins.
    MatchGame g(Setup::withCatalogue(catalogue({{1, 3, 5, 150, 120, 0, 4, 1}, {2, 2, 4, 160, 100, 30, 6, 0}})));
    g.ok("start top 1");
    g.frames(1);  // the scene loads and starts: two seconds are 120 frames from here
    g.frames(119);
    EXPECT_FALSE(g.active("panel_gameOverTopMatch"));
    g.frames(1);
    expectTopMatchOver(g, false);
    auto lines = g.log();
    EXPECT_TRUE(contains(lines, "BallBehaviour GameOver "));
    // A search for part of a line, so any log line with "hit" in it would count.
    EXPECT_FALSE(contains(lines, "hit")) << "nothing was bowled";
    Json s = g.singleton();
    EXPECT_EQ(s["balls_left"], 0);
    // None left means all 120 are counted as bowled, which reads as 20 overs.
    EXPECT_EQ(g.text("txt_balls"), "20.0");
    EXPECT_TRUE(g.prefs().contains("coins"));
    // A loss leaves the count at 1 and the second row locked.
    EXPECT_EQ(g.state()["TopMatches.unlockedMatches"], 1);
}

TEST(MatchModes, WinningHitShowsYouWonAtOnceAndTheWinPanelASecondLater) {
    // 99 against a target of 100, so a single run wins. Rows 2 and 3 start locked to show how far
    // the win reaches.
    MatchGame g(Setup::withCatalogue(
        catalogue({{1, 3, 5, 100, 99, 30, 5, 1}, {2, 2, 4, 160, 100, 30, 6, 0}, {3, 1, 9, 170, 120, 24, 5, 0}})));
    g.ok("start top 1");
    g.ok("autoplay on");
    std::vector<std::string> lines;
    int waited = 0;
    while (!contains(lines, "contact: ")) {
        g.frames(1);
        // The lines are replaced in each pass, not gathered. When the loop ends they are those of
        // the contact's frame alone, which is what lets the next check claim the same frame.
        lines = g.log();
        ASSERT_LT(++waited, 60 * 20) << "no contact in 20 s";
    }
    EXPECT_TRUE(contains(lines, "You Won")) << "in the same frame as the winning contact";
    Json st = g.state();
    EXPECT_EQ(st["Singleton"]["game_over"], true);
    // Not exactly 100, because the winning contact may bring more than one run.
    EXPECT_GE(st["Singleton"]["score"].get<int>(), 100);
    EXPECT_FALSE(g.active("btn_hit"));
    g.frames(59);
    EXPECT_FALSE(g.active("panel_gameOverTopMatch"));
    g.frames(1);
    expectTopMatchOver(g, true);
    st = g.state();
    // A win raises the count by one and opens the next row only. The new count is stored as well,
    // so it outlasts the session.
    EXPECT_EQ(st["TopMatches.unlockedMatches"], 2);
    EXPECT_EQ(st["Singleton"]["list"][1]["lock_status"], 1);
    EXPECT_EQ(st["Singleton"]["list"][2]["lock_status"], 0);
    Json prefs = g.prefs();
    EXPECT_EQ(prefs["unlockedMatches"], 2);
    EXPECT_EQ(prefs["coins"], st["GameData.coins"]);
}

TEST(MatchModes, ASeedAndAScriptReplayTheSameInnings) {
    // Each call builds its own game from the seed and sends the same commands, so nothing carries
    // over from one innings to the next.
    auto play = [](const std::string& seed) {
        game_test::Setup setup;
        setup.seed = seed;
        MatchGame g(setup);
        g.ok("start challenge 14 5");
        g.ok("autoplay on");
        g.ok("run 90");
        g.ok("autoplay off");  // the misses decide the wickets from here
        g.ok("run 60");
        Json st = g.state();
        Json s = st["Singleton"];
        // The ball list and the number of contacts are included because two different innings
        // could still end on the same score.
        return Json{{"score", s["score"]},
                    {"wickets", s["wickets"]},
                    {"overs", s["noOfOvers"]},
                    {"balls", s["noOfBalls"]},
                    {"list", s["score_list"]},
                    {"coins", st["GameData.coins"]},
                    {"contacts", contacts(g.log()).size()}};
    };
    Json first = play("31");
    EXPECT_EQ(play("31"), first);
    // Without this the equal pair would also pass if the seed had no effect.
    EXPECT_NE(play("32"), first);
}

TEST(MatchModes, StartRefusesWhatNoMenuOffers) {
    MatchGame g;
    // These cover a missing or unknown mode, team and wicket numbers that are not on offer,
    // positions outside the catalogue and an unknown autoplay word. Match 2 exists but is locked
    // here, since no unlock count is stored.
    for (const char* line :
         {"start", "start final", "start challenge 11 3", "start challenge 0 3", "start challenge 30 3",
          "start challenge 4 2", "start top 0", "start top 23", "start top 2", "autoplay maybe"}) {
        Json j = g.send(line);
        EXPECT_EQ(j["ok"], false) << line;
        // A reply without an error field reads as an empty text and fails, so each refusal has to
        // say why.
        EXPECT_FALSE(j.value("error", std::string()).empty()) << line;
    }
    // None of the refused lines may have left the menu on its way to failing.
    EXPECT_EQ(g.state()["scene"], "MenuScene");
}

}  // namespace
