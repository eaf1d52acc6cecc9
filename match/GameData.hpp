#pragma once

// The match director of the game scene: creates and dresses the batsman, fills the
// scoreboard, turns a fresh hit into runs, flies the struck ball to its run point,
// detects the win of a top match and asks for the next delivery.

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/color.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/OverDisplay.hpp"

namespace game {

class Singleton;

class GameData : public engine::Component {
public:
    using Kit = std::vector<engine::Color>;
    using RunZone = std::array<engine::Vec2, 3>;

    GameData();

    // ---- scene settings ----
    engine::Ref<engine::GameObject> btn_hit;
    engine::Ref<engine::GameObject> panel_gameOverTopMatch;
    RunZone run1, run2, run3, run4, run6;
    engine::Vec2 behindRun;
    engine::Vec2 player_pos;
    engine::Ref<engine::Text> txt_score, txt_toWin, txt_coins, txt_lastWicketScore, txt_teamName;
    OverDisplay scoreText_list;
    engine::Ref<engine::Image> img_teamLogo;
    std::vector<engine::SpriteRef> teamLogos;  // by team number - 1
    engine::SpriteRef defautTeamLogo;
    engine::Ref<engine::GameObject> scr1, scr2, scr3, scr4, scr6;
    engine::AudioClipRef clip1, clip2;
    // One kit per team, in the order of the table of teams (at least five colours each).
    Kit DD, GL, KKR, KXIP, MI, RCB, RPS, SRH, CSK, RR, PRACTICE, IND, AUS, PAK, ENG, SA, WI, BAN, SRI, NZ, ZIM, AFG,
        SCO, UAE, IRE, NEP, NET, CAN, KEN;
    std::vector<std::string> team_names;  // by team number - 1

    // ---- working state ----
    int shot_speed = 0;
    std::vector<Kit> team_colors;

    // ---- shared statics ----
    static engine::Ref<engine::GameObject> Player;
    static int coins;

    void awake() override;
    void start() override;
    void update() override;
    int startOrder() const override { return -10; }  // before the bowling component reads Player

    void AddTeamColors();
    void SetTeam(engine::GameObject& player);
    void DestroyBall();
    void GetReadyForNextBall();
    void GameWon();

    // "need N runs in B" (with "need 0 runs in B" once the score is past the target).
    static std::string TargetText(const Singleton& s);

    // Coins. Every change of the balance is stored at once, so no restart, scene load,
    // crash or quit loses coins that were earned or spent.
    static void SaveCoins();
    static void AddCoins(int delta);
    // Adds a scoring event's runs to the counter and pays at most one coin (more than 5
    // runs gathered: one coin, 5 runs used).
    static void EarnFromRuns(int runs);

private:
    void CountRuns(bool scoop);
    const RunZone* ZoneFor(int runs) const;
    engine::GameObject* PopupFor(int runs) const;
    void HidePopups();
    void PlayClip(const engine::AudioClipRef& clip);
};

}  // namespace game
